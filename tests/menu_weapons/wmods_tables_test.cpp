// The weapon parts tables as shipped and their lookups: ranges, stock parts,
// colour order, slot choices, need and stat texts, setup summaries, the
// setup's text form and names made safe for the files.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "weapons/wmods.h"

namespace {
using namespace wmods;

constexpr uint32_t kDuke = 0x63701876, kAdbFra = 0xD20C3144;

// The weapon must be in the table: rowOf gives null for an unknown hash and the loop reads through
// it. The first slot of the kind wins. A missing kind records a failure and returns row 0, so the
// caller still gets a real row, though the test has already failed.
const SlotRow& slotOf(uint32_t weapon, uint16_t kind) {
  const WeaponRow* row = rowOf(weapon);
  for (uint16_t s = 0; s < row->slotCount; ++s)
    if (kSlotRows[row->firstSlot + s].kind == kind) return kSlotRows[row->firstSlot + s];
  ADD_FAILURE() << "no slot of kind " << kind;
  return kSlotRows[0];
}
// The name must match exactly. A miss returns 0 after recording the failure, and 0 is also the
// hash of the "None" choice, so the recorded failure is what tells the two apart.
uint32_t optionHash(const SlotRow& slot, const char* name) {
  for (uint16_t o = 0; o < slot.optionCount; ++o)
    if (std::string(kPartRows[slot.firstOption + o].name) == name) return kPartRows[slot.firstOption + o].hash;
  ADD_FAILURE() << "no option " << name;
  return 0;
}
}  // namespace

TEST(WmodsTables, RangesFollowEachOtherAndCoverEveryRow) {
  // The running total proves the ranges have no gap and no overlap: if row 0 starts at 0 with 20
  // slots, row 1 has to start at 20. The total at the end must equal the row count, so no slot is
  // left without a weapon.
  size_t nextSlot = 0;
  for (const WeaponRow& w : kWeaponRows) {
    EXPECT_EQ(w.firstSlot, nextSlot) << std::hex << w.hash;
    EXPECT_GE(w.slotCount, 1);
    EXPECT_LE(w.slotCount, 26);
    nextSlot += w.slotCount;
    std::set<uint32_t> hashes;
    for (uint16_t s = 0; s < w.slotCount; ++s) {
      const SlotRow& slot = kSlotRows[w.firstSlot + s];
      // Setups and builds name a slot by its hash alone, so a hash used twice under one weapon
      // would make their pairs ambiguous.
      EXPECT_TRUE(hashes.insert(slot.hash).second) << "two slots of one hash under " << std::hex << w.hash;
      EXPECT_NE(slot.hash, w.baseSlot);
    }
  }
  EXPECT_EQ(nextSlot, kSlotRowCount);
  size_t nextOption = 0;
  for (size_t i = 0; i < kSlotRowCount; ++i) {
    const SlotRow& slot = kSlotRows[i];
    ASSERT_LT(slot.kind, kSlotKindCount);
    EXPECT_EQ(slot.firstOption, nextOption) << i;
    nextOption += slot.optionCount;
    int stock = 0;
    // This adds the masked flag, not a count. The limit of 1 below means "at most one stock part"
    // only while kStock is the lowest bit; with a higher bit a single stock part would already
    // exceed it.
    for (uint16_t o = 0; o < slot.optionCount; ++o) stock += kPartRows[slot.firstOption + o].flags & kStock;
    if (slot.region) {
      // Comparing the two conditions with != demands exactly one of them: a region with both a
      // palette and options fails, and so does one with neither.
      EXPECT_TRUE((slot.palette >= 0) != (slot.optionCount > 0)) << "a region has a palette or options: " << i;
      EXPECT_EQ(stock, 0) << i;
    } else {
      EXPECT_LT(slot.palette, 0) << i;
      EXPECT_GE(slot.optionCount, 1) << i;
      EXPECT_LE(stock, 1) << i;
    }
    // A negative palette means none, so the sign is checked before the cast; -1 as size_t would be
    // a huge number and fail the limit.
    if (slot.palette >= 0) {
      EXPECT_LT((size_t)slot.palette, kPaletteCount);
    }
  }
  EXPECT_EQ(nextOption, kPartRowCount);
  size_t nextFinish = 0;
  for (const Palette& p : kPalettes) {
    EXPECT_EQ(p.firstFinish, nextFinish);
    nextFinish += p.finishCount;
  }
  EXPECT_EQ(nextFinish, kFinishRowCount);
  // Strictly rising means sorted and without duplicates, so a finish has at most one colour. The
  // label check in SlotChoices relies on that.
  for (size_t i = 1; i < kColourRowCount; ++i) EXPECT_LT(kColourRows[i - 1].finish, kColourRows[i].finish);
  for (size_t i = 0; i < kColourRowCount; ++i) EXPECT_LT(kColourRows[i].colour, kColourCount);
  // Builds: grouped by weapon, items following each other, sorted by slot,
  // each naming one of its weapon's slots and one of that slot's choices.
  size_t nextItem = 0;
  for (size_t b = 0; b < kBuildRowCount; ++b) {
    const BuildRow& build = kBuildRows[b];
    if (b) {
      EXPECT_LE(kBuildRows[b - 1].weapon, build.weapon);
    }
    EXPECT_EQ(build.firstItem, nextItem);
    nextItem += build.itemCount;
    // The weapon here is an index into kWeaponRows, not a hash. It is asserted, not just expected,
    // because the next line indexes with it.
    ASSERT_LT(build.weapon, kWeaponRowCount);
    const WeaponRow& w = kWeaponRows[build.weapon];
    for (uint16_t i = 0; i < build.itemCount; ++i) {
      const BuildItem& item = kBuildItems[build.firstItem + i];
      if (i) {
        // Strictly less also rules out a build naming the same slot twice.
        EXPECT_LT(kBuildItems[build.firstItem + i - 1].slot, item.slot);
      }
      bool found = false;
      for (uint16_t s = 0; s < w.slotCount && !found; ++s) {
        const SlotRow& slot = kSlotRows[w.firstSlot + s];
        if (slot.hash != item.slot) continue;
        // Going through slotChoices and not the part rows lets an item name a palette finish, or
        // hash 0 in a slot that offers "None".
        for (uint32_t h : slotChoices(slot).hashes) found = found || h == item.part;
      }
      EXPECT_TRUE(found) << "build " << b << " item " << i;
    }
  }
  EXPECT_EQ(nextItem, kBuildItemCount);
}

TEST(WmodsTables, TheGivenRowsStand) {
  EXPECT_EQ(kWeaponRows[0].hash, kAdbFra);
  EXPECT_EQ(kWeaponRows[84].hash, 0x817F229Bu);
  const WeaponRow* duke = rowOf(kDuke);
  // The assertion stops the test before a null row is read, and it pins the index: kAboutRows is
  // read at the same 13 below, so the two tables must keep the same order.
  ASSERT_EQ(duke, &kWeaponRows[13]);
  EXPECT_EQ(duke->baseSlot, 0x5EA59A44u);
  EXPECT_EQ(duke->standardBase, 0x3CA840BDu);
  EXPECT_EQ(rowOf(0x12345678), nullptr);
  EXPECT_FALSE(hasParts(0x12345678));
  const AboutRow& about = kAboutRows[13];
  EXPECT_STREQ(about.maker, "Duke");
  EXPECT_EQ(about.shopHandling, 80);
  EXPECT_EQ(about.magazine, 8);
  EXPECT_FLOAT_EQ(about.range, 250.0f);
  // One kind number has two names, and the second argument picks between them.
  EXPECT_EQ(slotKindName(5, true), "Parts");
  EXPECT_EQ(slotKindName(5, false), "Light / Laser");
  EXPECT_EQ(slotKindName(27, true), "Polymer Furniture 2");
  EXPECT_EQ(std::string(kRegionGroups[0]), "Primary Frame");
  EXPECT_EQ(std::string(kRegionGroups[8]), "Weapon Finishes");
}

TEST(WmodsTables, SlotChoices) {
  // A part slot with a stock part offers no "None".
  Choices barrel = slotChoices(slotOf(kDuke, 0));
  EXPECT_FALSE(barrel.hasEmpty);
  ASSERT_EQ(barrel.labels.size(), 2u);
  EXPECT_EQ(barrel.labels[0], "Standard");
  ASSERT_NE(barrel.parts[0], nullptr);
  EXPECT_TRUE(barrel.parts[0]->flags & kStock);
  // Without one it starts with "None".
  Choices muzzle = slotChoices(slotOf(kDuke, 7));
  EXPECT_TRUE(muzzle.hasEmpty);
  // hashes, labels and parts run in parallel, so index 0 is "None" in all three: hash 0, its label
  // and a null part.
  EXPECT_EQ(muzzle.hashes[0], 0u);
  EXPECT_EQ(muzzle.labels[0], "None");
  EXPECT_EQ(muzzle.parts[0], nullptr);
  EXPECT_EQ(muzzle.labels[1], "Aftermath Suppressor");
  // A region listing options: "Game's Own", then "Option 1" to "Option 12".
  Choices finish = slotChoices(slotOf(kDuke, 24));
  ASSERT_EQ(finish.labels.size(), 13u);
  EXPECT_EQ(finish.labels[0], "Game's Own");
  EXPECT_EQ(finish.labels[1], "Option 1");
  EXPECT_EQ(finish.labels[12], "Option 12");
  // Index 0 is "Game's Own", so index 5 is the choice labelled "Option 5".
  EXPECT_EQ(finish.hashes[5], 0x60DDAD06u);
  // A palette region: "Game's Own" first, finishes numbered one less than
  // their choice index, by colour where they have one.
  const SlotRow& details = slotOf(kDuke, 14);
  ASSERT_GE(details.palette, 0);
  Choices colours = slotChoices(details);
  const Palette& palette = kPalettes[details.palette];
  ASSERT_EQ(colours.labels.size(), palette.finishCount + 1u);
  EXPECT_EQ(colours.labels[0], "Game's Own");
  int colourLabels = 0, plainLabels = 0;
  for (uint16_t i = 0; i < palette.finishCount; ++i) {
    const FinishRow& f = kFinishRows[palette.firstFinish + i];
    EXPECT_EQ(colours.hashes[i + 1], f.hash);
    // Finishes have no part row, so a null part does not by itself mean the empty choice.
    EXPECT_EQ(colours.parts[i + 1], nullptr);
    // A finish with a name of its own shows just that name, without a number, and counts as
    // neither coloured nor plain.
    if (*f.name) {
      EXPECT_EQ(colours.labels[i + 1], f.name);
      continue;
    }
    // The number comes from the position in the palette, so a named finish still uses one up: if
    // the first is named, the second is "Color 2".
    const std::string number = "Color " + std::to_string(i + 1);
    const std::string& label = colours.labels[i + 1];
    bool coloured = false;
    for (size_t c = 0; c < kColourRowCount; ++c)
      if (kColourRows[c].finish == f.hash) {
        coloured = true;
        EXPECT_EQ(label, number + ": " + kColourNames[kColourRows[c].colour]);
      }
    if (!coloured) {
      EXPECT_EQ(label, number);
    }
    ++(coloured ? colourLabels : plainLabels);
  }
  // Both counts must be above zero, or the loop could pass without having met one of the two label
  // forms.
  EXPECT_GT(colourLabels, 0);
  EXPECT_GT(plainLabels, 0);
  EXPECT_EQ(colours.labels[3], "Color 3: Black");
}

TEST(WmodsTables, NeedsAndStats) {
  // The need is a bit mask: 0x0006 has bits 1 and 2 set and gives two names, 0x0C01 has bits 0, 10
  // and 11 and gives three.
  EXPECT_EQ(needsText(0x0006), "handguard, barrel");
  EXPECT_EQ(needsText(0), "");
  EXPECT_EQ(needsText(0x0C01), "frame, pistol grip, forend");
  // A zero stat is left out together with its comma, so no gap shows where Accuracy would stand.
  EXPECT_EQ(statsText(2, 0, -3), "Handling +2, Range -3");
  EXPECT_EQ(statsText(0, 0, 0), "");
  EXPECT_EQ(statsText(0, 5, 0), "Accuracy +5");
  std::string text = "x";
  appendStat(text, "Range", 0);
  EXPECT_EQ(text, "x");
}

TEST(WmodsTables, CountsText) {
  const SlotRow &barrel = slotOf(kDuke, 0), &grip = slotOf(kDuke, 2), &details = slotOf(kDuke, 14);
  const uint32_t aFinish = kFinishRows[kPalettes[details.palette].firstFinish].hash;
  // Only departures from stock count. "Standard Wood" and an empty barrel add nothing, nor does a
  // pair whose slot the weapon lacks. Base 0 and the weapon's standardBase are no variant, another
  // base is. A weapon outside the table reads "stock" whatever its setup holds.
  struct Case {
    wmods::Setup setup;
    const char* text;
  } cases[] = {
      {{kDuke, 0, {{barrel.hash, optionHash(barrel, "Heavy")}, {grip.hash, optionHash(grip, "Standard Wood")},
                   {details.hash, aFinish}}},
       "1 part, 1 finish"},
      {{kDuke, 0x0094BE96, {}}, "unique variant"},
      {{kDuke, 0x3CA840BD, {{grip.hash, optionHash(grip, "Standard Wood")}, {barrel.hash, 0}}}, "stock"},
      {{kDuke, 0, {{barrel.hash, optionHash(barrel, "Heavy")}, {grip.hash, optionHash(grip, "Modern Wood")},
                   {0x11111111, 0x22222222}}},
       "2 parts"},
      {{kDuke, 0x0094BE96, {{details.hash, aFinish}, {slotOf(kDuke, 24).hash, 0x60DDAD06}}},
       "unique variant, 2 finishes"},
      {{0x12345678, 0x0094BE96, {{barrel.hash, optionHash(barrel, "Heavy")}}}, "stock"},
  };
  for (const Case& c : cases) EXPECT_EQ(countsText(c.setup), c.text) << setupText(c.setup);
}

TEST(WmodsSetupText, RoundTripAndParseTable) {
  wmods::Setup setup{0xD20C3144, 0x6B9F99FB, {{0x866A777A, 0x3ADA1B5B}, {0x565486D5, 0}}};
  const std::string text = "D20C3144:6B9F99FB:866A777A=3ADA1B5B,565486D5=00000000";
  EXPECT_EQ(setupText(setup), text);
  wmods::Setup back;
  ASSERT_TRUE(parseSetup(text, back));
  EXPECT_EQ(back.weapon, setup.weapon);
  EXPECT_EQ(back.base, setup.base);
  EXPECT_EQ(back.pairs, setup.pairs);
  EXPECT_EQ(setupText(wmods::Setup{0xD20C3144, 0, {}}), "D20C3144:00000000:");
  using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
  // Numbers are read as hex up to the first character that doesn't fit: "12x" gives 0x12, "zz"
  // gives 0 and "7=" gives part 0. An entry without "=" is skipped. A text with weapon 0 is
  // refused, yet its base and pairs are still filled in, as the third case shows.
  struct Case {
    const char* text;
    bool ok;
    uint32_t weapon, base;
    Pairs pairs;
  } cases[] = {
      {"D20C3144:0:", true, 0xD20C3144, 0, {}},
      {"D20C3144", false, 0, 0, {}},
      {":6B9F99FB:1=2", false, 0, 0x6B9F99FB, {{1, 2}}},
      {"d20c3144: 6b9f99fb:zz=3ADA1B5B,nopair,7=", true, 0xD20C3144, 0x6B9F99FB, {{0, 0x3ADA1B5B}, {7, 0}}},
      {"12x:34:5=6:7=8", true, 0x12, 0x34, {{5, 6}}},
      {"", false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The setup starts with junk, so a parse that left old values behind would show, also when it
    // returns false.
    wmods::Setup s{1, 1, {{9, 9}}};
    EXPECT_EQ(parseSetup(c.text, s), c.ok) << c.text;
    EXPECT_EQ(s.weapon, c.weapon) << c.text;
    EXPECT_EQ(s.base, c.base) << c.text;
    EXPECT_EQ(s.pairs, c.pairs) << c.text;
  }
}

TEST(WmodsSetupText, CleanName) {
  EXPECT_EQ(cleanName(" My|Duke\n"), "My Duke");
  // Tab, CR, LF and "|" each become one space and only the ends are trimmed, so the CR and LF
  // between a and b leave two spaces.
  EXPECT_EQ(cleanName("\t a\r\nb |"), "a  b");
  EXPECT_EQ(cleanName(""), "");
}
