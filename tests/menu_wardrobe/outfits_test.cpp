// outfits.ini: slot counts, a slot read back, the writer's keys and header,
// the move of older "model." keys, the story outfit test, saving a slot (and
// a write that fails) and the character's own clothes kept once.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/ini.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
// Pieces and categories are held as 32-bit hashes, so expected values are written as names and
// hashed here with the same util::joaat.
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
constexpr uint64_t kModel = 0x1111;
// The header text in full. SaveASlot wants it at offset 0 of the file and
// TheWriterKeepsTheWardrobesKeys compares the whole file, so a change to the writer's header, even
// in punctuation, has to be made here too.
constexpr const char* kHeader =
    "# Lumicade saved outfits: jason_N / lucia_N: the item ids each story character wears (Wardrobe > Outfits);\n"
    "# slot.N = model|outfit: an outfit of any ped, with its model (0.10.0; see docs/DEVELOPING.md);\n"
    "# =item:category[:key] every piece worn when it was saved (0.11.0, put back 1:1); count.* how many slots\n";

// Ped records, the story wardrobe and the character override outlive a test, so they are put back
// around each one, along with the file's read-only attribute.
struct Outfits : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetStoryWardrobe();
    // Before dataFile: a read-only outfits.ini left by an interrupted run could not be opened for
    // writing.
    readOnly(false);
    dataFile(L"outfits.ini", "");
  }
  void TearDown() override {
    // Repeated here because a failed ASSERT returns from the test at once; the one in SaveASlot
    // does so while the file is still read-only.
    readOnly(false);
    // characterOverride() hands out a reference to shared state. StoryOutfitTest leaves 2 or 1 in
    // it, and 0 takes the override off for the next test.
    wardrobe::characterOverride() = 0;
    Fixture::TearDown();
  }
  // The result is not checked: with no outfits.ini the call fails and changes nothing, which suits
  // SetUp. FILE_ATTRIBUTE_NORMAL replaces the whole attribute set, not just the read-only bit.
  static void readOnly(bool on) {
    SetFileAttributesW((util::dataFolder() + L"outfits.ini").c_str(),
                       on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
  }
};

// Opened in binary mode, so line ends are compared as they are on disk. A file that isn't there
// gives "(missing)", which keeps it apart from an empty one.
std::string fileText() {
  FILE* f = _wfopen((util::dataFolder() + L"outfits.ini").c_str(), L"rb");
  if (!f) return "(missing)";
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  fclose(f);
  return out;
}
// Pushes the pairs straight into the list instead of parsing text, so order, a trailing space as
// in "jason_2 " and other odd keys reach the code under test unchanged.
util::Ini iniOf(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  util::Ini ini;
  for (const auto& p : pairs) ini.pairs.push_back(p);
  return ini;
}

TEST_F(Outfits, SlotCounts) {
  struct Case {
    const char* value;
    int slots;
  };
  // The count is held between 15 and 200: "3" is raised to 15, "500" is cut to 200, and "x" or a
  // missing key gives 15. 40 lies inside the range and comes back as it is.
  const Case cases[] = {{nullptr, 15}, {"3", 15}, {"15", 15}, {"40", 40}, {"200", 200}, {"500", 200}, {"x", 15}};
  for (const Case& c : cases) {
    util::Ini ini;
    if (c.value) util::iniSet(ini, "count.slots", c.value);
    // Set in every case, to show that counts are kept apart by name: jason stays at 60 whatever
    // count.slots holds, and lucia, without a key, gets 15.
    util::iniSet(ini, "count.jason", "60");
    EXPECT_EQ(wardrobe::outfitSlotCount(ini, "slots"), c.slots) << (c.value ? c.value : "missing");
    EXPECT_EQ(wardrobe::outfitSlotCount(ini, "jason"), 60);
    EXPECT_EQ(wardrobe::outfitSlotCount(ini, "lucia"), 15);
  }
  dataFile(L"outfits.ini", "count.lucia=25\n");
  EXPECT_EQ(wardrobe::outfitSlotCountInFile("lucia"), 25);
}

TEST_F(Outfits, ReadASlot) {
  struct Case {
    const char* value;
    uint64_t model;
    int look;
  };
  // The text before the "|" names the model. With 0x or 0X and hex digits it is read as a number,
  // spaces around it ignored; otherwise its name hash is taken. So "0x" alone is hashed as a name.
  // A look of -1 means the slot holds no look.
  const Case cases[] = {
      {"0x00000000DEADBEEF|look:2", 0xDEADBEEFull, 2},
      {" 0XFBF1DAE41545B75D |look:1,=0A0B0C0D:01020304", 0xFBF1DAE41545B75Dull, 1},
      {"a_m_y_test|look:0", util::nameHash("a_m_y_test"), 0},
      {"0x|look:3", util::nameHash("0x"), 3},  // no digits: a name
      {"|look:4", 0, 4},
      {"a_m_y_test", 0, -1},  // no "|": empty
      {"", 0, -1},
  };
  for (const Case& c : cases) {
    const util::Ini ini = iniOf({{"slot.7", c.value}});
    const wardrobe::OutfitSlot s = wardrobe::readOutfitSlot(ini, 7);
    EXPECT_EQ(s.model, c.model) << c.value;
    EXPECT_EQ(s.outfit.look, c.look) << c.value;
  }
  // An entry with "=" is item:category in hex and goes to outfit.exact, here item 0A0B0C0D.
  // modelText keeps the model as written, less the spaces around it.
  const wardrobe::OutfitSlot s = wardrobe::readOutfitSlot(iniOf({{"slot.1", " a_b |look:1,=0A0B0C0D:01020304"}}), 1);
  EXPECT_EQ(s.modelText, "a_b");
  ASSERT_EQ(s.outfit.exact.size(), 1u);
  EXPECT_EQ(s.outfit.exact[0].item, 0x0A0B0C0Du);
}

TEST_F(Outfits, TheWriterKeepsTheWardrobesKeys) {
  // What is kept is decided by how the key starts: jason_, lucia_, slot., count. or model. So
  // "slot." passes without a number, while "slot 5", "jason" and "other" are dropped.
  const util::Ini ini = iniOf({{"jason_1", "0A0B0C0D"},
                               {"lucia_original", "live:0A0B0C0D"},
                               {"slot.3", "a_b|look:1"},
                               {"slot.4", ""},  // deleted
                               {"slot 5", "x"},
                               {"jason_2 ", "x"},
                               {"count.slots", "20"},
                               {"model.a_b_1", "look:0"},
                               {"jason", "x"},
                               {"other", "x"},
                               {"slot.", "x"},
                               {"jason_story", "0F7F0001"}});
  EXPECT_TRUE(wardrobe::writeOutfitsIni(ini));
  // Compares the complete text, which also pins the order: the header, then the kept pairs in the
  // order they came in, one key=value to a line.
  EXPECT_EQ(fileText(), std::string(kHeader) +
                            "jason_1=0A0B0C0D\nlucia_original=live:0A0B0C0D\nslot.3=a_b|look:1\ncount.slots=20\n"
                            "model.a_b_1=look:0\nslot.=x\njason_story=0F7F0001\n");
}

TEST_F(Outfits, OlderModelKeysMoveToFreeSlots) {
  // An older key is model.<name>_<number>. The name runs to the last underscore, so
  // model.a_m_y_one_3 gives a_m_y_one and the 3 is dropped. Slot 1 is taken, so the two good keys
  // go to slots 2 and 3; a key with no underscore or no name before it stays.
  util::Ini ini = iniOf({{"slot.1", "x|look:0"},
                         {"model.a_m_y_one_3", "look:1"},
                         {"model.nobar", "look:2"},
                         {"model._7", "look:3"},
                         {"model.b_f_two_1", "look:4"}});
  EXPECT_TRUE(wardrobe::moveModelOutfits(ini));
  EXPECT_EQ(util::iniGet(ini, "slot.2", ""), "a_m_y_one|look:1");
  EXPECT_EQ(util::iniGet(ini, "slot.3", ""), "b_f_two|look:4");
  // The "?" would come back if the key were gone. The move empties the key and leaves it in the
  // list.
  EXPECT_EQ(util::iniGet(ini, "model.a_m_y_one_3", "?"), "");
  EXPECT_EQ(util::iniGet(ini, "model.nobar", ""), "look:2");
  EXPECT_EQ(util::iniGet(ini, "model._7", ""), "look:3");
  EXPECT_EQ(logCount("wardrobe: outfit model.a_m_y_one_3 moved to slot 2"), 1);
  EXPECT_FALSE(wardrobe::moveModelOutfits(ini)) << "nothing left to move: emptied keys are deleted ones";
  // No free slot: the move stops and the key stays.
  util::Ini full;
  // Without count.slots there are 15 slots, so filling 1 to 15 leaves none free.
  for (int i = 1; i <= 15; ++i) util::iniSet(full, util::format("slot.%d", i), "x|look:0");
  util::iniSet(full, "model.c_m_three_2", "look:5");
  EXPECT_FALSE(wardrobe::moveModelOutfits(full));
  EXPECT_EQ(util::iniGet(full, "model.c_m_three_2", ""), "look:5");
  EXPECT_EQ(logCount("wardrobe: no free outfit slot for model.c_m_three_2 (kept as it is)"), 1);
}

TEST_F(Outfits, SlotSummaries) {
  wardrobe::OutfitSlot s;
  EXPECT_EQ(wardrobe::outfitSlotSummary(s), "Empty: save one first.");
  s.model = kModel;
  EXPECT_EQ(wardrobe::outfitSlotSummary(s), "Empty: save one first.") << "nothing in it";
  std::string name;
  worldtest::onGame([&] {
    s.outfit = wardrobe::parseOutfit("look:2,0000000011112222:00000000");
    name = wardrobe::outfitSlotSummary(s);
  });
  EXPECT_NE(name.find(": look 2 and 1 more"), std::string::npos) << name;
  // With no look in the text the summary counts the pieces, here two. In the next case the look
  // isn't mentioned: one "=" piece turns it into ": 1 pieces, saved 1:1", with the plural kept for
  // one.
  s.outfit = wardrobe::parseOutfit("0000000011112222:00000000,0000000011113333:00000000");
  EXPECT_NE(wardrobe::outfitSlotSummary(s).find(": 2 pieces"), std::string::npos);
  s.outfit = wardrobe::parseOutfit("look:1,=0A0B0C0D:01020304");
  EXPECT_NE(wardrobe::outfitSlotSummary(s).find(": 1 pieces, saved 1:1"), std::string::npos);
}

TEST_F(Outfits, StoryOutfitTest) {
  const uint32_t held = 0x5EEDF00D;
  // Three ways to write a piece: a bare item id, "live:" and "=item:category". The lookup has to
  // find the item in each of them. jason_201 lies past the 200 slots a count can reach, so its
  // piece doesn't count as saved.
  const util::Ini ini = iniOf({{"jason_3", util::format("0A0B0C0D,live:%08X", held)},
                               {"lucia_original", "=0BADF00D:01020304"},
                               {"jason_201", "0C0FFEE0"}});
  struct Case {
    int32_t character;
    uint32_t hash;
    bool story;
  };
  const Case cases[] = {
      {1, held, false},          // a live piece of Jason's third outfit
      {2, held, true},           // not one of Lucia's
      {2, 0x0BADF00D, false},    // a piece of Lucia's own clothes
      {1, 0x0BADF00D, true},
      {1, 0x0A0B0C0D, false},
      {1, 0x0C0FFEE0, true},     // past the 200th outfit
      {1, 0, false},
      {1, h("tg_shirts_a"), false},  // a catalogue piece of another category
  };
  for (const Case& c : cases) {
    wardrobe::characterOverride() = c.character;
    // Starts as the opposite of what is expected, so a call that didn't run can't pass the case.
    bool story = !c.story;
    worldtest::onGame([&] { story = wardrobe::isStoryOutfit(c.hash, ini); });
    EXPECT_EQ(story, c.story) << std::hex << c.hash << " character " << c.character;
  }
}

TEST_F(Outfits, SaveASlot) {
  const game::Entity ped = pedOf(kModel);
  bool saved = false;
  std::string why;
  worldtest::onGame([&] { saved = wardrobe::saveOutfit(ped, 1, &why); });
  ASSERT_TRUE(saved) << why;
  const std::string text = fileText();
  EXPECT_EQ(text.find(kHeader), 0u);
  // The leading newline makes sure the key starts a line. The model is written as 0x and 16
  // digits, so 0x1111 becomes 0x0000000000001111.
  const size_t at = text.find("\nslot.1=0x0000000000001111|");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(logCount("wardrobe: saved outfit 1: "), 1);
  util::Ini ini;
  util::readIni(ini, wardrobe::outfitsIniPath());
  const wardrobe::OutfitSlot slot = wardrobe::readOutfitSlot(ini, 1);
  EXPECT_EQ(slot.model, kModel);
  // One exact entry for each piece worn, which is what lets the outfit be put back 1:1.
  EXPECT_EQ(slot.outfit.exact.size(), tgclothing::worn(w(ped)).size());
  // A file that can't be written: false with the reason, and its text as it
  // was. Held open without delete sharing as well: Wine lets a move replace a
  // read-only file.
  readOnly(true);
  HANDLE held = CreateFileW(wardrobe::outfitsIniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Cleared so that the reason checked below can only come from the second save.
  why.clear();
  worldtest::onGame([&] { saved = wardrobe::saveOutfit(ped, 2, &why); });
  CloseHandle(held);
  readOnly(false);
  EXPECT_FALSE(saved);
  EXPECT_EQ(why, "Couldn't write outfits.ini");
  EXPECT_EQ(fileText(), text);
  EXPECT_EQ(logCount("wardrobe: saved outfit 2: "), 0);
}

TEST_F(Outfits, NothingToSave) {
  const game::Entity ped = pedOf(0x1112);
  std::string label;
  worldtest::onGame([&] { label = wardrobe::pedLabel(ped); });
  struct Case {
    std::vector<tgclothing::Piece> pieces;
    std::string why;
  };
  const Case cases[] = {
      {{{0x0BADF00D, h("shirts")}},
       label + "'s own clothes can't be saved piece by piece: put on its look in Character Looks first, then save"},
      {{}, label + " isn't wearing anything to save"},
  };
  for (const Case& c : cases) {
    // Replaces everything the ped wears, so one ped serves both refusals: a piece that belongs to
    // its own clothes, then nothing at all.
    tgclothing::setPieces(w(ped), c.pieces);
    bool saved = true;
    std::string why;
    worldtest::onGame([&] { saved = wardrobe::saveOutfit(ped, 1, &why); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(why, c.why);
  }
  // A refusal comes before the write: neither case left a file behind.
  EXPECT_EQ(fileText(), "(missing)");
}

TEST_F(Outfits, OwnClothesKeptOnce) {
  setting("inv-wardrobes", "1");
  // Without a successful readCharacterWardrobe() there is nothing to record, so no file is made.
  worldtest::onGame([] { wardrobe::recordOwnClothes(); });
  EXPECT_EQ(fileText(), "(missing)") << "the wardrobe was never read";
  bool read = false;
  worldtest::onGame([&] {
    read = wardrobe::readCharacterWardrobe();
    wardrobe::recordOwnClothes();
  });
  ASSERT_TRUE(read);
  util::Ini ini;
  util::readIni(ini, wardrobe::outfitsIniPath());
  const std::string first = util::iniGet(ini, "jason_original", "");
  EXPECT_NE(first, "");
  // Only the character being played is recorded, here Jason.
  EXPECT_EQ(util::iniGet(ini, "lucia_original", ""), "");
  // Never replaced.
  dataFile(L"outfits.ini", "jason_original=0A0B0C0D\n");
  // The file set up here has no header, so the comparison below would notice a rewrite even if the
  // value stayed the same.
  worldtest::onGame([] { wardrobe::recordOwnClothes(); });
  EXPECT_EQ(fileText(), "jason_original=0A0B0C0D\n");
}
}  // namespace
