// The weapon catalogue and its pages.
#pragma once

#include <cstdint>

namespace weapons {
// The index of the Unique Variants page ("weapon_variants"); -1 when there is none.
int32_t variantsPage();
}  // namespace weapons
