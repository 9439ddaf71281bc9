// What Take Off Everything took off a story character (1 Jason, 2 Lucia),
// kept until Put Clothes Back of that character uses it.
#pragma once

#include <cstdint>
#include <vector>

#include "peds/metaped.h"

namespace wardrobe {

struct UndressRecord {
  std::vector<metaped::Worn> pieces;  // worn before the undressing, one per item, first seen first
  std::vector<uint32_t> after;        // the sorted items worn right after it
};
// The character's record, null without one.
const UndressRecord* undressRecord(int character);
// Tests: no records.
void resetUndressRecords();

}  // namespace wardrobe
