/*
 * Holds the fixed preset tables and hands each out as a pointer to static storage, with its
 * length, taken from sizeof, written through count, which must not be null.
 */
#include "vehicles/trackertables.h"

namespace trackers {
namespace {
// Keep this and the next table ascending when adding presets, as they are searched by binary
// search.
const uint32_t kTrackerPresets[] = {0x0B5A1C33, 0x2F00AA11, 0x6D44E190, 0xA3C0F2E8, 0xE91B7705};
const uint32_t kTrackerFreePresets[] = {0x1122AA01, 0x3344BB02, 0x5566CC03, 0x7788DD04,
                                        0x99AAEE05, 0xBBCCFF06, 0xDDEE0107};
// Searched row by row, so a model may have several rows.
const ModelPreset kByModel[] = {
    {0x4EE74355, 0x3344BB02}, {0x4EE74355, 0x7788DD04},  // emerus
    {0x77CEE03A, 0x5566CC03}, {0x77CEE03A, 0xBBCCFF06},  // 0x0000000000002222
    {0xEDD516C6, 0xDDEE0107},                            // buffalo
};
}  // namespace

const uint32_t* trackerPresets(size_t* count) {
  *count = sizeof kTrackerPresets / sizeof kTrackerPresets[0];
  return kTrackerPresets;
}
const uint32_t* trackerFreePresets(size_t* count) {
  *count = sizeof kTrackerFreePresets / sizeof kTrackerFreePresets[0];
  return kTrackerFreePresets;
}
const ModelPreset* trackerFreeByModel(size_t* count) {
  *count = sizeof kByModel / sizeof kByModel[0];
  return kByModel;
}
}  // namespace trackers
