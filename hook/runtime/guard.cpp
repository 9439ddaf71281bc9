// The fault guard around every call into game and plugin code.
#include "common/guard/guard.h"
#include "core.h"

namespace core {
uint32_t callGuarded(void (*fn)(void*), void* arg) { return guard::callGuarded(fn, arg); }
}  // namespace core
