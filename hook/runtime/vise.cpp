// VISE plugin host (filled in by the VISE host).
#include "vise.h"

namespace vise {
void load(HMODULE, const char*) {}
void unload(HMODULE) {}
}  // namespace vise
