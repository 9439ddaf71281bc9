/*
 * Holds fixed tables of preset hashes and answers whether a preset is in one of the first two by
 * scanning it; neither lookup reads the per-model table.
 */
#include "testgame/trackertables.h"

namespace tgtrackers {
const uint32_t kTrackerPresets[5] = {0x0B5A1C33, 0x2F00AA11, 0x6D44E190, 0xA3C0F2E8, 0xE91B7705};
const uint32_t kTrackerFreePresets[7] = {0x1122AA01, 0x3344BB02, 0x5566CC03, 0x7788DD04,
                                         0x99AAEE05, 0xBBCCFF06, 0xDDEE0107};
// A model may have several rows, and each preset here also appears in kTrackerFreePresets.
const ModelPreset kByModel[5] = {
    {0x4EE74355, 0x3344BB02}, {0x4EE74355, 0x7788DD04},  // emerus
    {0x77CEE03A, 0x5566CC03}, {0x77CEE03A, 0xBBCCFF06},  // model key 0x2222 (no catalogue name)
    {0xEDD516C6, 0xDDEE0107},                            // buffalo
};
bool isTrackerPreset(uint32_t preset) {
  for (uint32_t p : kTrackerPresets)
    if (p == preset) return true;
  return false;
}
bool isTrackerFree(uint32_t preset) {
  for (uint32_t p : kTrackerFreePresets)
    if (p == preset) return true;
  return false;
}
}  // namespace tgtrackers
