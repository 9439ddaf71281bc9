// wear_look.ini over its edge cases, its exact form, the round trip through
// the file and a write that fails; the lists of pieces. No game needed.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "core/hash.h"
#include "core/ini.h"
#include "core/text.h"
#include "hook_double.h"
#include "peds/wearlook.h"

namespace {
// Builds the ini in memory, so a test can give any text without writing a file.
util::Ini iniOf(const char* text) {
  util::Ini ini;
  util::iniParseLines(ini, util::splitLines(text));
  return ini;
}
// The state read from the text (the file itself is gone and counts as read).
void loadText(const char* text) {
  wearlook::resetState();
  DeleteFileW(wearlook::filePath().c_str());
  // The state is loaded once until it is reset. Loading now, with no file there, means a later
  // load won't replace what readState takes from the text.
  wearlook::load();
  wearlook::readState(iniOf(text));
}
std::string fileText() {
  // Opened as binary so that line ends arrive as they were written; text mode on Windows would
  // turn CR LF into LF and hide a difference.
  std::ifstream f(wearlook::filePath().c_str(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
metaped::Worn piece(uint32_t item, uint32_t category, uint64_t key = 0, uint32_t extra = 0, int variant = -1,
                    int slot = -1) {
  metaped::Worn w;
  w.item = item;
  w.category = category;
  w.key = key;
  w.keyExtra = extra;
  w.variant = variant;
  w.keySlot = slot;
  // The text form has no field for the component, so this value must never show in a written list.
  w.component = 0x12345678;
  return w;
}
}  // namespace

// Index 0 is Lucia and 1 is Jason. Each text is read into a fresh state, so any value it leaves
// out shows its default.
TEST(WearLookFile, EdgeCasesOfLoading) {
  loadText("lucia_on=1\nlucia_model=\n");
  // Being on needs a model: without one there is no look to put back, whatever lucia_on says.
  EXPECT_FALSE(wearlook::wornLook(0).on);
  loadText("lucia_on=1\nlucia_model=0x00000000000000AB\n");
  EXPECT_TRUE(wearlook::wornLook(0).on);
  EXPECT_EQ(wearlook::wornLook(0).model, 0xABull);

  // The guard's default follows the model.
  loadText("jason_model=1234ABCD5678EF00\n");
  // With no guard line, having a model turns the guard on, and only for the character who has it.
  EXPECT_TRUE(wearlook::wayBack(1).guard);
  EXPECT_FALSE(wearlook::wayBack(0).guard);
  // An empty model, a 0 and no line at all all count as no model.
  for (const char* empty : {"jason_model=\n", "jason_model=0\n", ""}) {
    SCOPED_TRACE(empty);
    loadText(empty);
    EXPECT_FALSE(wearlook::wayBack(1).guard);
  }
  loadText("jason_model=1234\njason_guard=0\n");
  // A guard line that is there wins over the default taken from the model.
  EXPECT_FALSE(wearlook::wayBack(1).guard);

  // A donor list counts only with its model and look.
  loadText("lucia_donor=11111111,22222222\nlucia_donor_model=00000000000000AB\n");
  // The look is missing here, so the whole donor is dropped: the list is empty, the model 0 and
  // the look -1, even though a list and a model were given.
  EXPECT_TRUE(wearlook::wayBack(0).donorItems.empty());
  EXPECT_EQ(wearlook::wayBack(0).donorModel, 0u);
  EXPECT_EQ(wearlook::wayBack(0).donorLook, -1);
  loadText("lucia_donor=11111111,22222222\nlucia_donor_model=AB\nlucia_donor_look=3\n");
  EXPECT_EQ(wearlook::wayBack(0).donorItems, (std::vector<uint32_t>{0x11111111, 0x22222222}));
  EXPECT_EQ(wearlook::wayBack(0).donorModel, 0xABull);
  EXPECT_EQ(wearlook::wayBack(0).donorLook, 3);
  loadText("lucia_donor=\nlucia_donor_model=AB\nlucia_donor_look=3\n");
  // The same the other way round: a model and a look without any items are dropped as well.
  EXPECT_EQ(wearlook::wayBack(0).donorModel, 0u);
  EXPECT_EQ(wearlook::wayBack(0).donorLook, -1);

  // The options.
  struct Option {
    const char* text;
    bool keep, match;
    int mode;
  } options[] = {
      {"", true, true, 0},          {"keep=\nmatch=\n", true, true, 0}, {"keep=0\nmatch=0\nmode=1\n", false, false, 1},
      {"mode=2\n", true, true, 0}, {"mode=0x1\nkeep=7\n", true, true, 1}, {"mode=-1\nkeep=x\n", true, true, 0},
  };
  // For the switches a number other than 0 is on, so 7 is on, while an empty value or a word
  // leaves the default, also on. Mode takes 0 or 1 alone, with 0x1 read as 1; 2 and -1 fall back
  // to 0.
  for (const Option& o : options) {
    SCOPED_TRACE(o.text);
    loadText(o.text);
    EXPECT_EQ(*wearlook::keepItOnOption(), o.keep);
    EXPECT_EQ(*wearlook::matchBodyOption(), o.match);
    EXPECT_EQ(*wearlook::modeOption(), o.mode);
  }

  // Two lines with the same key: the later one.
  loadText("lucia_look=2\nlucia_look=5\n");
  EXPECT_EQ(wearlook::wornLook(0).look, 5);
  // Leaves nothing of the last text in memory for the next test.
  wearlook::resetState();
}

// Each entry is read as hex up to the first character that isn't a hex digit, so 7fffffffzz gives
// 7FFFFFFF, and nine digits, too many for 32 bits, stop at FFFFFFFF. Entries that come out as 0
// are left out, words among them; blanks around an entry don't matter, and duplicates stay.
TEST(WearLookFile, ItemLists) {
  struct Case {
    const char* value;
    std::vector<uint32_t> items;
  } cases[] = {
      {"", {}},
      {",0,zzz", {}},
      {" ,\t0 , nothex", {}},
      {"0000ABCD,0000ABCD, 12\t,0x1F", {0xABCD, 0xABCD, 0x12, 0x1F}},
      {"123456789,7fffffffzz", {0xFFFFFFFF, 0x7FFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    util::Ini ini;
    util::iniSet(ini, "k", c.value);
    EXPECT_EQ(wearlook::readItemList(ini, "k"), c.items);
  }
  EXPECT_EQ(wearlook::itemListText({}), "");
  // Written with eight digits each, so 0xAB becomes 000000AB.
  EXPECT_EQ(wearlook::itemListText({0xAB, 0x1234ABCD}), "000000AB,1234ABCD");
}

// A piece is item:category:key:extra:variant. Item and category are required, and an item of 0
// drops the piece. The last three count only together: with the variant missing, key and extra are
// ignored too and the variant is -1. Anything after the fifth field is ignored.
TEST(WearLookFile, PieceLists) {
  struct Case {
    const char* value;
    size_t count;
    uint32_t item, category;
    uint64_t key;
    uint32_t extra;
    // The slot isn't in the text. It follows from the key: 0 when there is one, -1 when the key is
    // 0, even if extra and variant were read.
    int variant, slot;
  } cases[] = {
      {"", 0},
      {"1234ABCD", 0},
      {"00000000:00000010", 0},
      {"0:10:AB0000001234ABCD:FF000011:1", 0},
      {"1234ABCD:00000010", 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
      {"1234ABCD:10:AB0000001234ABCD", 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
      {"1234ABCD:10:AB0000001234ABCD:FF000011", 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
      {" 1234ABCD:10:AB0000001234ABCD:FF000011:1 ", 1, 0x1234ABCD, 0x10, 0xAB0000001234ABCDull, 0xFF000011, 1, 0},
      {"1234ABCD:10:AB0000001234ABCD:FF000011:-2:more", 1, 0x1234ABCD, 0x10, 0xAB0000001234ABCDull, 0xFF000011, -2, 0},
      {"1234ABCD:10:0:FF000011:1", 1, 0x1234ABCD, 0x10, 0, 0xFF000011, 1, -1},
      {"one,1234ABCD:10,,0:0", 1, 0x1234ABCD, 0x10, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    util::Ini ini;
    util::iniSet(ini, "k", c.value);
    const std::vector<metaped::Worn> read = wearlook::readPieceList(ini, "k");
    // The size has to be right before the first piece is looked at, as an empty list has none.
    ASSERT_EQ(read.size(), c.count);
    // Rows that expect no piece leave the other fields out, so there is nothing more to compare.
    if (!c.count) continue;
    EXPECT_EQ(read[0].item, c.item);
    EXPECT_EQ(read[0].category, c.category);
    EXPECT_EQ(read[0].key, c.key);
    EXPECT_EQ(read[0].keyExtra, c.extra);
    EXPECT_EQ(read[0].variant, c.variant);
    EXPECT_EQ(read[0].keySlot, c.slot);
    EXPECT_EQ(read[0].component, 0u);
  }
  // A piece in key slot 8 comes back in slot 0; one without a slot loses its key.
  const std::vector<metaped::Worn> pieces{piece(0xA1, 0xB1, 0x55000000000000A1ull, 0xFF0F0411, 1, 8),
                                          piece(0xA2, 0xB2, 0x66000000000000A2ull, 0x22, 3, -1)};
  // The second piece has a key but no slot, so its text ends after the category. Its extra and its
  // variant 3 go with the key, which is why the variant comes back as -1 below.
  EXPECT_EQ(wearlook::pieceListText(pieces), "000000A1:000000B1:55000000000000A1:FF0F0411:1,000000A2:000000B2");
  util::Ini ini;
  util::iniSet(ini, "k", wearlook::pieceListText(pieces));
  const std::vector<metaped::Worn> back = wearlook::readPieceList(ini, "k");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].item, 0xA1u);
  EXPECT_EQ(back[0].category, 0xB1u);
  EXPECT_EQ(back[0].key, 0x55000000000000A1ull);
  EXPECT_EQ(back[0].keyExtra, 0xFF0F0411u);
  EXPECT_EQ(back[0].variant, 1);
  EXPECT_EQ(back[0].keySlot, 0);
  EXPECT_EQ(back[1].key, 0u);
  EXPECT_EQ(back[1].keySlot, -1);
  EXPECT_EQ(back[1].variant, -1);
}

// The text is pinned down first with the defaults, then with every field filled, so a renamed,
// moved or forgotten key fails one of the two. Someone's saved look depends on these names.
TEST(WearLookFile, ExactFormAndRoundTrip) {
  wearlook::resetState();
  DeleteFileW(wearlook::filePath().c_str());
  wearlook::load();  // no file: the defaults
  EXPECT_TRUE(*wearlook::keepItOnOption());
  EXPECT_EQ(wearlook::wayBack(1).donorLook, -1);
  wearlook::save();
  // A model of 0 and an empty list are written as an empty value, not as 0 or left out, so every
  // key is always in the file.
  EXPECT_EQ(fileText(),
            "# Lumicade: Wear Their Look (Model Changer). Jason and Lucia each wear a character's look and stay "
            "themselves.\n"
            "lucia_model=\nlucia_look=0\nlucia_on=0\njason_model=\njason_look=0\njason_on=0\nkeep=1\nmatch=1\nmode=0\n"
            "lucia_guard=0\nlucia_donor=\nlucia_donor_model=\nlucia_donor_look=-1\nlucia_base=\nlucia_before=\n"
            "lucia_restored=0\nlucia_paused=0\nlucia_self=\nlucia_chosen=\nlucia_settled=\nlucia_add=\nlucia_off=\n"
            "jason_guard=0\njason_donor=\njason_donor_model=\njason_donor_look=-1\njason_base=\njason_before=\n"
            "jason_restored=0\njason_paused=0\njason_self=\njason_chosen=\njason_settled=\njason_add=\njason_off=\n");

  // Every saved field, through the file and back.
  wearlook::wornLook(0) = {0x1111222233334444ull, 3, true};
  // Model and on mark differ on purpose: a look that is chosen but not worn must come back that
  // way.
  wearlook::wornLook(1) = {0xABCull, 1, false};
  *wearlook::keepItOnOption() = false;
  *wearlook::modeOption() = 1;
  wearlook::WayBackState& w = wearlook::wayBack(1);
  w.guard = true;
  w.donorItems = {0x1, 0x2};
  w.donorModel = 0xABC;
  w.donorLook = 1;
  w.baseItems = {0x3};
  // Slot 4 has no place in the text, so this piece comes back in slot 0.
  w.beforeLook = {piece(0x10, 0x20, 0x7700000000000010ull, 0x30, 0, 4)};
  w.restored = true;
  w.paused = true;
  w.lastSeenClean = {piece(0x11, 0x21)};
  w.ownItems = {0x4, 0x5};
  w.settledItems = {0x6};
  w.sightings = 9;  // not saved
  wearlook::lookChanges(1).keptOn = {piece(0x12, 0x22)};
  wearlook::lookChanges(1).keptOff = {0x7};
  // Taken before saving, so the file is compared with what the state gave at that moment.
  const std::string written = util::iniText(wearlook::stateIni(), wearlook::kFileHeader);
  wearlook::save();
  EXPECT_EQ(fileText(), written);

  // Clears the memory, so that every value checked below must have come through the file.
  wearlook::resetState();
  wearlook::load();
  EXPECT_EQ(wearlook::wornLook(0).model, 0x1111222233334444ull);
  EXPECT_EQ(wearlook::wornLook(0).look, 3);
  EXPECT_TRUE(wearlook::wornLook(0).on);
  EXPECT_EQ(wearlook::wornLook(1).model, 0xABCull);
  EXPECT_FALSE(wearlook::wornLook(1).on);
  EXPECT_FALSE(*wearlook::keepItOnOption());
  // Never set in this test, so it shows that turning Keep It On off doesn't touch the option next
  // to it.
  EXPECT_TRUE(*wearlook::matchBodyOption());
  EXPECT_EQ(*wearlook::modeOption(), 1);
  const wearlook::WayBackState& r = wearlook::wayBack(1);
  EXPECT_TRUE(r.guard);
  EXPECT_EQ(r.donorItems, (std::vector<uint32_t>{0x1, 0x2}));
  EXPECT_EQ(r.donorModel, 0xABCull);
  EXPECT_EQ(r.donorLook, 1);
  EXPECT_EQ(r.baseItems, std::vector<uint32_t>{0x3});
  ASSERT_EQ(r.beforeLook.size(), 1u);
  EXPECT_EQ(r.beforeLook[0].key, 0x7700000000000010ull);
  EXPECT_EQ(r.beforeLook[0].keySlot, 0);
  EXPECT_TRUE(r.restored);
  EXPECT_TRUE(r.paused);
  ASSERT_EQ(r.lastSeenClean.size(), 1u);
  EXPECT_EQ(r.lastSeenClean[0].item, 0x11u);
  EXPECT_EQ(r.ownItems, (std::vector<uint32_t>{0x4, 0x5}));
  EXPECT_EQ(r.settledItems, std::vector<uint32_t>{0x6});
  // The 9 set above stayed behind: the count starts again at 0 with each load.
  EXPECT_EQ(r.sightings, 0);
  ASSERT_EQ(wearlook::lookChanges(1).keptOn.size(), 1u);
  EXPECT_EQ(wearlook::lookChanges(1).keptOn[0].category, 0x22u);
  EXPECT_EQ(wearlook::lookChanges(1).keptOff, std::vector<uint32_t>{0x7});
  // Writing the loaded state again gives the same text although slot 4 has become 0, since the
  // slot isn't written. Loading and saving therefore doesn't change the file any further.
  EXPECT_EQ(util::iniText(wearlook::stateIni(), wearlook::kFileHeader), written);

  // Loaded once: a changed file is not read again.
  wearlook::wornLook(0).look = 9;
  wearlook::load();
  // The file still says 1 for Jason and 3 for Lucia; a second reading would have brought the 3
  // back over the 9.
  EXPECT_EQ(wearlook::wornLook(0).look, 9);
  wearlook::resetState();
  DeleteFileW(wearlook::filePath().c_str());
}

// A write that fails is logged; what is in memory stays.
TEST(WearLookFile, FailedWriteIsLogged) {
  wearlook::resetState();
  const std::wstring path = wearlook::filePath();
  DeleteFileW(path.c_str());
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));  // the file can't be put in its place
  // Loaded while the folder is in the way: there is nothing to read, and the state counts as
  // loaded, so the look set next isn't replaced.
  wearlook::load();
  wearlook::wornLook(1) = {0x42, 2, true};
  // Emptied after the load, so the lines looked through below come from save alone.
  hookdouble::reset();
  wearlook::save();
  const std::vector<std::string> lines = hookdouble::logLines();
  // The folder goes before the checks, as a later test on the same path would be unable to write
  // its file.
  RemoveDirectoryW(path.c_str());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[Lumicade] wear look: couldn't write wear_look.ini"), lines.end());
  EXPECT_EQ(wearlook::wornLook(1).model, 0x42u);
  EXPECT_TRUE(wearlook::wornLook(1).on);
  wearlook::resetState();
}

TEST(WearLookPieces, UniqueSameAndDescribed) {
  const uint32_t hats = util::joaat("hats"), heads = util::joaat("heads");
  const std::vector<metaped::Worn> a{piece(3, hats), piece(1, heads), piece(3, hats), piece(2, hats)};
  // The first of each item stays and the order is kept: 3, 1, 3, 2 becomes 3, 1, 2. With true only
  // body layers are left, so the head stays and the hats go.
  EXPECT_EQ(wearlook::uniqueItems(a, false), (std::vector<uint32_t>{3, 1, 2}));
  EXPECT_EQ(wearlook::uniqueItems(a, true), std::vector<uint32_t>{1});
  const std::vector<metaped::Worn> b{piece(2, 0), piece(1, 0), piece(3, 0)};
  // Order, duplicates and categories don't count, just which items occur: a holds 3 twice, b holds
  // it once and has no categories.
  EXPECT_TRUE(wearlook::sameItems(a, b));
  EXPECT_FALSE(wearlook::sameItems(a, {piece(1, 0), piece(2, 0)}));
  EXPECT_TRUE(wearlook::sameItems({}, {}));
  EXPECT_EQ(wearlook::describePieces({}), "none");
  // Each piece is its category's name and its item in eight hex digits; no pieces at all read
  // "none", so a log line never ends in a blank.
  EXPECT_EQ(wearlook::describePieces({piece(0xAB, hats), piece(0x1234, heads)}), "hats:000000AB heads:00001234");
}
