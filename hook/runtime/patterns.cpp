// Engine byte patterns (filled in by the engine pattern service).
#include "patterns.h"

namespace patterns {
void resolveAll() {}
}  // namespace patterns
