// ScriptHook VI plugin host (filled in by the ScriptHook VI host).
#include "shvi.h"

namespace shvi {
void load(HMODULE, const char*) {}
void unload(HMODULE) {}
}  // namespace shvi
