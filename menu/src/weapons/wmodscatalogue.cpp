// The parts tables' lookups: a weapon's row, a slot's choices and their
// labels, slot kind and need names, stats and a setup's summary.
#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "core/i18n.h"
#include "weapons/wmods.h"

namespace wmods {

// Each entry reads "group|name" and slotKindName cuts it at the bar. A slot row's kind is an index
// into this table, so moving an entry renames the slots that use it. The group half of a finish
// region must also match a text in kRegionGroups letter for letter.
const char* const kSlotKinds[kSlotKindCount] = {
    "Parts|Barrel", "Parts|Foregrip", "Parts|Grip", "Parts|Handguard", "Parts|Iron Sights",
    "Parts|Light / Laser", "Parts|Magazine", "Parts|Muzzle", "Parts|Optic", "Parts|Stock",
    "Camo & Pattern|Pattern", "Camo & Pattern|Option A", "Camo & Pattern|Option B", "Details|Coating",
    "Details|Color", "Accent Metal|Coating", "Accent Metal|Color", "Polymer Furniture|Coating",
    "Polymer Furniture|Color", "Primary Frame|Coating", "Primary Frame|Color", "Secondary Parts|Coating",
    "Secondary Parts|Color", "Wood Furniture|Stain", "Weapon Finishes|Finish", "Parts|Handle", "Parts|Trigger",
    "Polymer Furniture 2|Coating", "Polymer Furniture 2|Color", "Parts|Frame", "Parts|Magwell", "Parts|Slide",
    "Parts|Receiver", "Parts|Forend", "Parts|Pistol Grip", "Parts|Shell Holder", "Parts|Engraving",
    "Parts|Furniture"};

// Indexed by the colour number in a ColourRow, so the order has to agree with kColourRows.
const char* const kColourNames[kColourCount] = {
    "Amber", "Beige", "Black", "Blue", "Bronze", "Brown", "Burnt Orange", "Charcoal", "Copper",
    "Crimson", "Cyan", "Dark Brown", "Dark Gray", "Dark Green", "Forest Green", "Gold", "Gray", "Green",
    "Hot Pink", "Indigo", "Khaki", "Light Gray", "Lime", "Magenta", "Maroon", "Mint", "Navy",
    "Olive Drab", "Orange", "Pink", "Plum", "Purple", "Red", "Rose", "Royal Blue", "Sage",
    "Silver", "Sky Blue", "Slate", "Steel Blue", "Tan", "Teal", "Turquoise", "White", "Yellow"};

// The position is the bit number in the needs and gives masks of a PartRow: a mask of 0x5 has bits
// 0 and 2, which needsText turns into "frame, barrel".
const char* const kNeedNames[kNeedBitCount] = {"frame", "handguard", "barrel", "stock", "rail", "foregrip",
                                               "optic", "muzzle", "magazine", "grip", "pistol grip", "forend"};

// The order here is the order of the links on the Finishes page.
const char* const kRegionGroups[kRegionGroupCount] = {
    "Primary Frame", "Secondary Parts", "Accent Metal", "Details", "Polymer Furniture",
    "Polymer Furniture 2", "Wood Furniture", "Camo & Pattern", "Weapon Finishes"};

// Gives null for a weapon without a row, so test the result before use. The pointer leads into the
// table itself and is not to be freed.
const WeaponRow* rowOf(uint32_t weapon) {
  for (const WeaponRow& row : kWeaponRows)
    if (row.hash == weapon) return &row;
  return nullptr;
}

// The number counts from 1 and shows up just for a part without a name: the third such choice
// reads "Option 3".
std::string partName(const PartRow& part, int number) {
  if (part.name && *part.name) return i18n::trNameHash("weapon_part", part.hash, part.name);
  return util::format("Option %d", number);
}

std::string finishLabel(const FinishRow& finish, int number, const std::string& regionName) {
  if (finish.name && *finish.name) return i18n::trNameHash("weapon_part", finish.hash, finish.name);
  const ColourRow* end = kColourRows + kColourRowCount;
  // The binary search needs kColourRows sorted by finish hash in rising order. It stops at the
  // first row not below the hash, which may be the end or another finish, hence both tests below.
  const ColourRow* at = std::lower_bound(kColourRows, end, finish.hash,
                                         [](const ColourRow& r, uint32_t h) { return r.finish < h; });
  const std::string region = i18n::tr(regionName);
  // With region "Color", number 4 and colour 2 the English label is "Color 4: Black"; without a
  // usable colour row it is "Color 4".
  if (at != end && at->finish == finish.hash && at->colour < kColourCount)
    return util::format("%s %d: %s", region.c_str(), number, i18n::tr(kColourNames[at->colour]).c_str());
  return util::format("%s %d", region.c_str(), number);
}

// "Parts|Barrel" gives "Parts" when group is true and "Barrel" when it is false. The text comes
// back untranslated, so callers can compare it with table texts; an unknown kind gives an empty
// string.
std::string slotKindName(uint16_t kind, bool group) {
  if (kind >= kSlotKindCount) return "";
  const char* text = kSlotKinds[kind];
  const char* bar = std::strchr(text, '|');
  if (!bar) return text;
  return group ? std::string(text, bar) : std::string(bar + 1);
}

// The three lists grow together, so one index picks the hash, the label and the part of the same
// choice. Hash 0 is the empty choice, which setSlot takes as an order to clear the slot.
Choices slotChoices(const SlotRow& slot) {
  Choices c;
  auto addEmpty = [&](const char* label) {
    c.hashes.push_back(0);
    c.labels.push_back(i18n::tr(label));
    c.parts.push_back(nullptr);
    c.hasEmpty = true;
  };
  // A negative palette means that the choices are the slot's own part rows; otherwise it is an
  // index into kPalettes.
  if (slot.palette < 0) {
    bool stock = false;
    for (uint16_t i = 0; i < slot.optionCount; ++i)
      if (kPartRows[slot.firstOption + i].flags & kStock) stock = true;
    // A finish region gets an empty choice even if it has a stock part; a plain slot gets one just
    // when none of its options is stock.
    if (slot.region) addEmpty("Game's Own");
    else if (!stock) addEmpty("None");
    for (uint16_t i = 0; i < slot.optionCount; ++i) {
      const PartRow& part = kPartRows[slot.firstOption + i];
      c.hashes.push_back(part.hash);
      c.labels.push_back(partName(part, i + 1));
      c.parts.push_back(&part);
    }
    return c;
  }
  addEmpty("Game's Own");
  if ((size_t)slot.palette >= kPaletteCount) return c;
  const Palette& palette = kPalettes[slot.palette];
  const std::string region = slotKindName(slot.kind, false);
  for (uint16_t i = 0; i < palette.finishCount; ++i) {
    const FinishRow& finish = kFinishRows[palette.firstFinish + i];
    c.hashes.push_back(finish.hash);
    c.labels.push_back(finishLabel(finish, i + 1, region));
    // A finish has no PartRow, and the null keeps this list in step with the other two.
    c.parts.push_back(nullptr);
  }
  return c;
}

std::string needsText(uint16_t bits) {
  std::string text;
  for (size_t b = 0; b < kNeedBitCount; ++b) {
    if (!(bits & (1u << b))) continue;
    if (!text.empty()) text += ", ";
    text += i18n::tr(kNeedNames[b]);
  }
  return text;
}

void appendStat(std::string& text, const char* name, int value) {
  // A stat of zero is left out. The sign is printed for gains too, so 5 reads "+5" and -3 reads
  // "-3".
  if (!value) return;
  if (!text.empty()) text += ", ";
  text += util::format("%s %+d", i18n::tr(name).c_str(), value);
}

std::string countsText(const Setup& setup) {
  const WeaponRow* row = rowOf(setup.weapon);
  int parts = 0, finishes = 0;
  if (row) {
    for (const auto& [slotHash, part] : setup.pairs) {
      // A pair with part 0 stands for an emptied slot and counts as nothing.
      if (!part) continue;
      for (uint16_t s = 0; s < row->slotCount; ++s) {
        const SlotRow& slot = kSlotRows[row->firstSlot + s];
        if (slot.hash != slotHash) continue;
        bool stock = false;
        if (slot.palette < 0)
          for (uint16_t o = 0; o < slot.optionCount; ++o) {
            const PartRow& p = kPartRows[slot.firstOption + o];
            if (p.hash == part && (p.flags & kStock)) stock = true;
          }
        // Stock parts don't count as changes. The break below means that a pair is counted once at
        // most, and a pair whose slot this weapon lacks isn't counted.
        if (!stock) ++(slot.region ? finishes : parts);
        break;
      }
    }
  }
  std::vector<std::string> pieces;
  if (row && setup.base && setup.base != row->standardBase) pieces.push_back(i18n::tr("unique variant"));
  if (parts > 0) pieces.push_back(util::format(parts == 1 ? "%d part" : "%d parts", parts));
  if (finishes > 0) pieces.push_back(util::format(finishes == 1 ? "%d finish" : "%d finishes", finishes));
  if (pieces.empty()) return i18n::tr("stock");
  std::string text;
  for (const std::string& p : pieces) text += (text.empty() ? "" : ", ") + p;
  return text;
}

}  // namespace wmods
