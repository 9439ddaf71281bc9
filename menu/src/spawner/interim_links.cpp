// Off states of interfaces Spawn by Hash calls whose areas are not in the
// menu yet; each goes when its area lands.
#include "core/log.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
// Replaced when the wardrobe's search lands.
std::vector<NamedHash> searchPieces(const std::string&, size_t) { return {}; }
}  // namespace wardrobe

