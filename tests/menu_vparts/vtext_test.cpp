// Vehicle version texts and hash lists: plain text work, built for the host
// too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vehicles/presets.h"

namespace {
using presets::Version;
using V = std::vector<uint32_t>;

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
  EXPECT_FALSE(presets::sameItems({1, 1, 2}, {1, 2, 2}));
  EXPECT_FALSE(presets::sameItems({1, 2}, {1, 2, 2}));
  EXPECT_TRUE(presets::keepsBody(0x526BC3A0));
  EXPECT_TRUE(presets::keepsBody(0x6459677B));
  EXPECT_TRUE(presets::keepsBody(0x691E2C3B));
  EXPECT_FALSE(presets::keepsBody(0x526BC3A1));
  EXPECT_FALSE(presets::keepsBody(0));
}
}  // namespace
