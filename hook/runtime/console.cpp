// Developer console (filled in by the console service).
#include "console.h"

namespace console {
void registerScript() {}
}  // namespace console
