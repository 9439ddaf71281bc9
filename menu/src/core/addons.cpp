#include "core/addons.h"

namespace addons {
void postEntitySpawned(int, uint64_t, const game::Entity&) {}
void postModelChanged(uint64_t, uint64_t) {}
// Replaced when the addon host lands: no addon lines.
std::vector<std::string> dataLines(int) { return {}; }
}  // namespace addons
