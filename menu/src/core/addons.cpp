#include "core/addons.h"

namespace addons {
void postEntitySpawned(int, uint64_t, const game::Entity&) {}
}  // namespace addons
