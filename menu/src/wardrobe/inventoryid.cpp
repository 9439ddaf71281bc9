/*
 * Asks the game for a ped's inventory id, answering 0xFFFFFFFF without asking when the ped doesn't
 * exist.
 */
#include "core/world.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
constexpr uint64_t kInventoryIdFromPed = 0x5C09919CEC2DCB5Dull;  // _INVENTORY_GET_INVENTORY_ID_FROM_PED
}

uint32_t inventoryIdOf(const game::Entity& ped) {
  if (!game::entityExists(ped)) return 0xFFFFFFFFu;
  return (uint32_t)game::invokeNative(kInventoryIdFromPed, ped);
}
}  // namespace wardrobe
