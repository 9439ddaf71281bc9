// Plugin code hooks (filled in by the code hook service).
#include "hooks.h"

namespace hooks {
void removeModule(HMODULE) {}
}  // namespace hooks
