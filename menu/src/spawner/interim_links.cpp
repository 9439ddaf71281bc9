// Off states of interfaces Spawn by Hash calls whose areas are not in the
// menu yet; each goes when its area lands.
#include "core/log.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
// Replaced when the wardrobe's search and single-piece dressing land.
std::vector<NamedHash> searchPieces(const std::string&, size_t) { return {}; }
void wearItem(const game::Entity&, uint32_t item) {
  util::log("wardrobe: not in this build: wear %08X", (unsigned)item);
}
void takeOffItem(const game::Entity&, uint32_t item) {
  util::log("wardrobe: not in this build: take off %08X", (unsigned)item);
}
}  // namespace wardrobe

