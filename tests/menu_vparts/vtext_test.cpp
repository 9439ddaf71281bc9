// Vehicle version texts and hash lists: plain text work, built for the host
// too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vehicles/presets.h"

namespace {
using presets::Version;
using V = std::vector<uint32_t>;

// Each separator in a name turns into one space, so the semicolon and the space after Police give
// two. An empty name leaves the key out, while a name of blanks only writes a bare "name=". A
// preset of 0 and empty lists are left out as well.
TEST(VersionText, WritesTheFieldsInOrderWithACleanedName) {
  struct Case {
    Version v;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{"Police; A=B|C", 0, {}, {}}, "name=Police  A B C"},
      {{"   ", 0x1A, {}, {}}, "name=;preset=0x0000001A"},
      {{"", 0x526BC3A0, {0x1, 0xABCDEF12}, {0x5CB36189}},
       "preset=0x526BC3A0;presets=0x00000001,0xABCDEF12;items=0x5CB36189"},
      {{"Taxi", 0, {}, {0x2, 0x3}}, "name=Taxi;items=0x00000002,0x00000003"},
  };
  for (const Case& c : cases) EXPECT_EQ(presets::versionText(c.v), c.text);
}

TEST(VersionText, ReadsBackWhatItWritesAndForgivesBrokenFields) {
  const Version v = presets::parseVersion(presets::versionText({"A;B=C|D", 0x526BC3A0, {0x10, 0x20}, {0x30}}));
  EXPECT_EQ(v.name, "A B C D");
  EXPECT_EQ(v.preset, 0x526BC3A0u);
  EXPECT_EQ(v.presets, (V{0x10, 0x20}));
  EXPECT_EQ(v.items, (V{0x30}));
  // A blank name writes the bare key and reads back empty.
  EXPECT_EQ(presets::parseVersion(presets::versionText({"  ", 0, {}, {}})).name, "");

  // The preset's base follows its prefix: 1234 is decimal, 0x10 is hex and 010 is octal, so 8. A
  // value too long for 32 bits keeps its low half, so 0x1234567890 reads as 0x34567890.
  struct Case {
    const char* text;
    std::string name;
    uint32_t preset;
    V presets, items;
  } cases[] = {
      {"preset=1234", "", 1234, {}, {}},
      {"preset=0x10", "", 0x10, {}, {}},
      {"preset=010", "", 8, {}, {}},
      {"preset=0x1234567890", "", 0x34567890, {}, {}},
      {" PRESET = 0x2A ;NaMe =  Cop Car ", "Cop Car", 0x2A, {}, {}},
      {"items=0x1A, ,0,0x2B", "", 0, {}, {0x1A, 0x2B}},
      {"items=0x1;items=0x2,0x3", "", 0, {}, {0x1, 0x2, 0x3}},
      {";;junk;=5;other=7;preset=zz;presets=0x5,x,0x6", "", 0, {0x5, 0x6}, {}},
      {"name=a=b", "a=b", 0, {}, {}},
  };
  // Keys match in any case with blanks around them, and a name is split at its first equals sign
  // only. Zero or unreadable list entries are dropped, and a repeated items field adds to the list
  // instead of replacing it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Version got = presets::parseVersion(c.text);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.preset, c.preset);
    EXPECT_EQ(got.presets, c.presets);
    EXPECT_EQ(got.items, c.items);
  }
}

TEST(VersionText, HexListsAndSameItems) {
  EXPECT_EQ(presets::hexList({}), " none");
  EXPECT_EQ(presets::hexList({0x1A, 0xD4F4F125}), " 0000001A D4F4F125");
  EXPECT_TRUE(presets::sameItems({3, 1, 2}, {1, 2, 3}));
  EXPECT_TRUE(presets::sameItems({}, {}));
  // Same length and same distinct values, but the counts differ: duplicates matter, order doesn't.
  EXPECT_FALSE(presets::sameItems({1, 1, 2}, {1, 2, 2}));
  EXPECT_FALSE(presets::sameItems({1, 2}, {1, 2, 2}));
  EXPECT_TRUE(presets::keepsBody(0x526BC3A0));
  EXPECT_TRUE(presets::keepsBody(0x6459677B));
  EXPECT_TRUE(presets::keepsBody(0x691E2C3B));
  EXPECT_FALSE(presets::keepsBody(0x526BC3A1));
  EXPECT_FALSE(presets::keepsBody(0));
}
}  // namespace

// The parts files' lines and the word search.
#include "vehicles/partsfile.h"

namespace {
using modshop::PartsTables;

// The lines go into the same tables one after another, so their order decides what happens to
// repeated ids.
PartsTables tablesOf(std::initializer_list<const char*> lines) {
  PartsTables t;
  for (const char* l : lines) modshop::readPartsLine(l, t);
  return t;
}

TEST(PartsFile, HexFieldsReadAsAThirtyTwoBitStrtoul) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {{"1A", 0x1A},           {"  0x2b", 0x2B},      {"zz", 0},        {"", 0},
               {"12g4", 0x12},         {"FFFFFFFF", 0xFFFFFFFF}, {"100000000", 0xFFFFFFFF},
               {"123456789ABCDEF0123", 0xFFFFFFFF}, {"-1", 0xFFFFFFFF}, {"-2", 0xFFFFFFFE}, {"0x", 0}};
  // Unlike the preset field, a value over 32 bits stops at 0xFFFFFFFF, also on a host whose long
  // has 64 bits. A minus sign wraps, so -2 gives 0xFFFFFFFE, and reading stops at the first
  // character that isn't hex: 12g4 gives 0x12.
  for (const Case& c : cases) EXPECT_EQ(modshop::hexField(c.text), c.value) << c.text;
}

TEST(PartsFile, LinesAreJudgedByTheirLetterAndFieldCount) {
  const PartsTables t = tablesOf({
      "P|1A|Carbon Wing", "P|1A|Race Wing", "P|2B", "P|3C|", "p|4D|lower", "#|5E|comment", " P|6F|blank",
      "P|7A|Extra|fields|ignored", "X|8B|other", "P", "", "S|100|Body|Spoiler", "S|100|Lights|Second",
      "S|200|body|Lower Case", "S|300|Body", "K|emerus|AA|Kit A|1A, 0, zz, 2B", "K|emerus|BB|Kit B",
      "K|emerus|AA|Kit A again|", "K|Buffalo|CC|Capital|1", "K|x|DD",
  });
  // "P|2B" has no name field and is dropped, while "P|3C|" has an empty one and is kept.
  ASSERT_EQ(t.names.size(), 3u);
  // For names the last line with an id wins; for slots, below, the first one does.
  EXPECT_EQ(t.names.at(0x1A), "Race Wing");
  EXPECT_EQ(t.names.at(0x3C), "");
  EXPECT_EQ(t.names.at(0x7A), "Extra");
  ASSERT_EQ(t.slots.size(), 2u);
  EXPECT_EQ(t.slots[0].category, "Body");
  EXPECT_EQ(t.slots[0].name, "Spoiler");
  // Categories match by exact case, so "body" falls to kAdvanced.
  EXPECT_EQ(modshop::categoryIndex(t.slots[t.slotIndex.at(0x200)].category), modshop::kAdvanced);
  EXPECT_EQ(modshop::categoryIndex("Body"), modshop::kBody);
  EXPECT_EQ(modshop::categoryIndex("Police & Emergency"), modshop::kPolice);
  const std::vector<modshop::Kit>& kits = t.kits.at("emerus");
  // A repeated kit id is neither merged nor replaced: both AA lines stay, in file order.
  ASSERT_EQ(kits.size(), 3u);
  EXPECT_EQ(kits[0].kit, 0xAAu);
  EXPECT_EQ(kits[0].parts, (std::vector<uint32_t>{0x1A, 0x2B}));
  EXPECT_TRUE(kits[1].parts.empty());
  EXPECT_EQ(kits[2].name, "Kit A again");
  EXPECT_EQ(t.kits.count("buffalo"), 0u);
  EXPECT_EQ(t.kits.count("Buffalo"), 1u);
  EXPECT_EQ(t.kits.count("x"), 0u);
}

TEST(PartsFile, TheSearchFindsEveryWordInAnyCaseSortedAndCut) {
  const std::unordered_map<uint32_t, std::string> names = {
      {1, "Carbon Wing"}, {2, "Wing, carbon fibre"}, {3, "Carbon Hood"}, {4, "Race Wing"}, {5, "CARBONWING"}};
  auto hashes = [](const std::vector<modshop::NamedHash>& hits) {
    std::vector<uint32_t> out;
    for (const auto& h : hits) out.push_back(h.hash);
    return out;
  };
  // Words match inside longer ones, so CARBONWING is found. It sorts first because capitals come
  // before small letters in byte order.
  EXPECT_EQ(hashes(modshop::searchNames(names, "  carbon   Wing ", 10)), (std::vector<uint32_t>{5, 1, 2}));
  // The cut comes after the sort; the map has no fixed order, so cutting first could keep any two
  // hits.
  EXPECT_EQ(hashes(modshop::searchNames(names, "WING carbon", 2)), (std::vector<uint32_t>{5, 1}));
  EXPECT_TRUE(modshop::searchNames(names, "carbon", 0).empty());
  EXPECT_TRUE(modshop::searchNames(names, "    ", 10).empty());
  EXPECT_TRUE(modshop::searchNames(names, "titanium", 10).empty());
  EXPECT_EQ(modshop::searchNames(names, "hood", 10).at(0).name, "Carbon Hood");
}
}  // namespace
