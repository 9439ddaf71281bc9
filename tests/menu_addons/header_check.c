/* The addon header alone as C, and beside torvalen.h in either order
 * (HOOK_FIRST); built as C and, through header_check.cpp, as C++. */
#ifdef HOOK_FIRST
#include "torvalen.h"
#include "lumicade_addon.h"
#else
#include "lumicade_addon.h"
#ifdef WITH_HOOK
#include "torvalen.h"
#endif
#endif

/* One entity value passed where each header expects its own. */
int header_check_entity(const Entity *e, const AddonApi *api) {
  return (int)(e->a + e->b) + (int)api->size;
}
