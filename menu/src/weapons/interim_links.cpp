// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include "weapons/weapons.h"

namespace weapons {
// Replaced when the weapon catalogue lands: no variants page to link to.
int32_t variantsPage() { return -1; }
}  // namespace weapons
