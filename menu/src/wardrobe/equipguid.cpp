// Equipping an inventory item by its GUID through the game's native.
#include <cstring>

#include "wardrobe/wardrobe.h"

namespace wardrobe {

int32_t equipItemByGuid(uint32_t inventoryId, const uint8_t guid[16], bool equip, uint32_t value) {
  alignas(16) uint8_t block[32] = {};
  memcpy(block, guid, 16);
  return (int32_t)game::invokeNative(0x7AD89F2F8CBCEE1Dull,  // _INVENTORY_EQUIP_ITEM_WITH_GUID
                                     inventoryId, (const void*)block, equip, value);
}

}  // namespace wardrobe
