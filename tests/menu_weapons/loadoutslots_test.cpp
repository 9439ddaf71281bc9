// Saved loadouts: reading loadouts_saved.ini, the one-time move of
// loadouts.txt, the written text, names, saving, deleting with a second press
// on the same slot, more slots and a write that fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/notices.h"
#include "loadouts_fixture.h"
#include "testgame/arsenal.h"
#include "weapons/loadouts.h"
#include "weapons/weapons.h"

namespace {
using loadoutsfx::dataFile;
using loadoutsfx::readFile;
using loadoutsfx::writeFile;
using wcatfx::onGame;
using wcatfx::set;
// The files written below spell the same hashes as hex text: 5DD5E66D is kKz59, 298D4E30 kDuke556,
// 5875B5DC kK17 and 63701876 kDuke1922.
constexpr uint32_t kKz59 = 0x5DD5E66D, kDuke556 = 0x298D4E30, kK17 = 0x5875B5DC, kDuke1922 = 0x63701876;

struct Slots : loadoutsfx::Fixture {
  std::wstring saved() const { return dataFile(L"loadouts_saved.ini"); }
  std::wstring old() const { return dataFile(L"loadouts.txt"); }
  // Acts as a new run of the program: the slots in memory are forgotten, then the files are read
  // again. Whatever is still there afterwards came from disk.
  void reload() {
    weapons::resetLoadoutsForTests();
    onGame([] { weapons::loadSavedLoadouts(); });
  }
  // Also true for a folder of that name.
  bool exists(const std::wstring& p) const { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }
};
std::string lastNotice() {
  const std::vector<std::string> all = loadoutsfx::notices();
  return all.empty() ? "" : all.back();
}
}  // namespace

// In the file slots count from 1, while savedSlot counts from 0, so slot.8 is read back as
// savedSlot(7).
TEST_F(Slots, TheFileIsReadWithItsBadLinesLeftOut) {
  // The count goes up to a full ten and stays within 10 and 200. A filled slot beyond it raises
  // it: count=7 with slot.23 in use gives 30, so the loadout isn't hidden. An unreadable or
  // missing count gives 10.
  const struct {
    const char* text;
    int count;
  } counts[] = {{"count=7\nslot.23=Far|0|5DD5E66D|\n", 30}, {"count=500\n", 200}, {"count=x\n", 10},
                {"count=3\n", 10},  {"slot.200=Last|0|5DD5E66D|\n", 200},       {"", 10}};
  for (const auto& c : counts) {
    writeFile(saved(), c.text);
    reload();
    EXPECT_EQ(weapons::slotCount(), c.count) << c.text;
  }
  // Left out are a slot without a name, one without weapons, numbers outside 1 to 200 and a line
  // with too few fields. Inside a good line just the bad piece is skipped, such as zz among the
  // weapons or setups, and extra fields are ignored. Of two lines for slot.4 the later one counts.
  writeFile(saved(),
            "# a comment\n"
            "count=10\n"
            "slot.5=|5DD5E66D|5DD5E66D|\n"
            "slot.6=Name|0||\n"
            "slot.0=Zero|0|5DD5E66D|\n"
            "slot.201=High|0|5DD5E66D|\n"
            "slot.1=Two|5DD5E66D| 5DD5E66D, 298D4E30,zz|\n"
            "slot.4=First|0|5DD5E66D|\n"
            "slot.4=Second|0|298D4E30|\n"
            "slot.8=Set|0|63701876|zz;63701876:0094BE96:;|more|fields\n"
            "slot.9=Short|0\n"
            "other=1\n");
  reload();
  EXPECT_EQ(weapons::slotCount(), 10);
  const weapons::Loadout& two = weapons::savedSlot(0);
  EXPECT_EQ(two.name, "Two");
  EXPECT_EQ(two.weapons, (std::vector<uint32_t>{kKz59, kDuke556}));
  EXPECT_EQ(two.inHand, kKz59);
  EXPECT_EQ(weapons::savedSlot(3).name, "Second");
  EXPECT_EQ(weapons::savedSlot(3).weapons, (std::vector<uint32_t>{kDuke556}));
  ASSERT_EQ(weapons::savedSlot(7).setups.size(), 1u);
  EXPECT_EQ(weapons::savedSlot(7).setups[0].base, 0x0094BE96u);
  for (int empty : {4, 5, 8}) EXPECT_TRUE(weapons::savedSlot(empty).weapons.empty()) << empty;
  // Slots 1, 4 and 8 hold loadouts, which leaves seven of ten free. The first free one is index 1,
  // the file's slot 2.
  EXPECT_EQ(weapons::freeSlotsText(), "7 / 10");
  EXPECT_EQ(weapons::firstFreeSlot(), 1);
}

TEST_F(Slots, NoFileGivesTenEmptySlotsAndWritesNothing) {
  reload();
  EXPECT_EQ(weapons::slotCount(), 10);
  EXPECT_EQ(weapons::freeSlotsText(), "10 / 10");
  EXPECT_EQ(weapons::firstFreeSlot(), 0);
  // Reading must not create the file, because its presence is what stops loadouts.txt from being
  // moved in.
  EXPECT_FALSE(exists(saved()));
}

TEST_F(Slots, TheOlderFileIsMovedInOnce) {
  // The four lines at the top have no usable weapon, no name or no separator. They take no slot,
  // so "Old 1" still lands in the first one. The third field of the older format is dropped.
  std::string text = "# old loadouts\n\nEmpty|zz\n|5DD5E66D\nNoField\n";
  for (int i = 1; i <= 12; ++i) text += "Old " + std::to_string(i) + "|5DD5E66D,5875B5DC|ignored\n";
  writeFile(old(), text);
  reload();
  // Twelve loadouts don't fit the usual ten slots, so the page grows to the next full ten.
  EXPECT_EQ(weapons::slotCount(), 20);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(weapons::savedSlot(i).name, "Old " + std::to_string(i + 1));
  EXPECT_TRUE(weapons::savedSlot(12).weapons.empty());
  EXPECT_EQ(weapons::savedSlot(0).weapons, (std::vector<uint32_t>{kKz59, kK17}));
  EXPECT_EQ(wcatfx::logLines("weapons: 12 loadouts of loadouts.txt moved into Saved Loadouts' slots"), 1);
  const std::string written = readFile(saved());
  EXPECT_NE(written.find("count=20\nslot.1=Old 1|00000000|5DD5E66D,5875B5DC|\n"), std::string::npos) << written;
  EXPECT_EQ(readFile(old()), text) << "left where it is";
  // The next run reads only the saved file.
  writeFile(old(), "New|298D4E30\n");
  reload();
  EXPECT_EQ(weapons::savedSlot(0).name, "Old 1");
  EXPECT_EQ(wcatfx::logLines("moved into Saved Loadouts' slots"), 1);
}

TEST_F(Slots, TheWrittenTextListsTheFilledSlotsInOrder) {
  reload();
  weapons::Loadout a;
  a.weapons = {kKz59, kDuke556};
  a.inHand = kKz59;
  weapons::Loadout b;
  b.weapons = {kDuke1922};
  wmods::Setup s;
  s.weapon = kDuke1922;
  s.base = 0x0094BE96;
  // A part of 0 stands for an emptied slot. It is written as =00000000 and must come back, since
  // leaving it out would mean that nothing was said about that slot.
  s.pairs = {{0x5EA59A44, 0}, {0xF7503AE7, 0x258BDBA3}};
  b.setups = {s, s};
  // The third slot is saved before the first, so the expected text shows that the file follows
  // slot numbers and not the order of saving.
  onGame([&] {
    weapons::storeLoadoutAs(2, a, "Assault");
    // A bar separates fields and a line break ends a slot, so either one inside a name would spoil
    // the line when it is read back.
    weapons::storeLoadoutAs(0, b, " a|b\n ");
  });
  EXPECT_EQ(lastNotice(), "Saved \"a b\" in slot 1");
  EXPECT_EQ(readFile(saved()),
            "# Lumicade saved loadouts (Weapons > Loadouts): slot.N = name|weapon in hand|weapons|setups (hex).\n"
            "# A setup is WEAPON:BASE PART:slot=part,... (an empty slot =0). count = how many slots the page shows "
            "(10-200).\n"
            "count=10\n"
            "slot.1=a b|00000000|63701876|63701876:0094BE96:5EA59A44=00000000,F7503AE7=258BDBA3;"
            "63701876:0094BE96:5EA59A44=00000000,F7503AE7=258BDBA3\n"
            "slot.3=Assault|5DD5E66D|5DD5E66D,298D4E30|\n");
  // What was written has to survive its own reader, including two identical setups for one weapon,
  // which are not merged.
  reload();
  EXPECT_EQ(weapons::savedSlot(0).setups.size(), 2u);
  EXPECT_EQ(weapons::savedSlot(0).setups[1].pairs, s.pairs);
  EXPECT_EQ(weapons::savedSlot(2).inHand, kKz59);
}

// Each bar, carriage return and line feed becomes one blank, and blanks at the ends are cut. In
// the second case \r\n turns into two blanks that stay inside the name, giving "x  y".
TEST(LoadoutNames, LineBreaksAndBarsBecomeBlanksAndBlanksTheFallback) {
  const struct {
    const char* typed;
    const char* expect;
  } cases[] = {{"a|b", "a b"}, {"  x\r\ny  ", "x  y"}, {"   ", "Loadout 3"}, {"|\n", "Loadout 3"}, {"", "Loadout 3"},
               {"Plain", "Plain"}};
  for (const auto& c : cases) EXPECT_EQ(weapons::cleanLoadoutName(c.typed, "Loadout 3"), c.expect) << c.typed;
}

TEST_F(Slots, SavingWhatIsCarriedAndRenaming) {
  reload();
  // With nothing carried there is nothing to store, so the call ends before any file is written.
  onGame([] { weapons::saveCurrentLoadout(0, "Nothing"); });
  EXPECT_EQ(lastNotice(), "You aren't carrying any weapons to save");
  EXPECT_FALSE(exists(saved()));
  for (const char* w : {"5DD5E66D", "5875B5DC", "A96D4140"}) set("player-weapon", w);
  // A blank name falls back to the slot's number as shown to the player: index 1 is "Loadout 2".
  onGame([] { weapons::saveCurrentLoadout(1, "  "); });
  EXPECT_EQ(lastNotice(), "Saved \"Loadout 2\" in slot 2: 3 weapons, 0 with parts or finishes");
  EXPECT_EQ(weapons::savedSlot(1).weapons.size(), 3u);
  // Nothing carried again: the slot keeps its loadout.
  tgarsenal::reset();
  // The same message was given earlier in this test. Without clearing, it couldn't be told apart
  // from the new one.
  ui::clearNotices();
  onGame([] { weapons::saveCurrentLoadout(1, "Over"); });
  EXPECT_EQ(lastNotice(), "You aren't carrying any weapons to save");
  EXPECT_EQ(weapons::savedSlot(1).name, "Loadout 2");
  // Renaming and deleting take no slot argument; they act on the one held in openSlot().
  weapons::openSlot() = 1;
  onGame([] { weapons::renameOpenSlot(" \n"); });
  EXPECT_EQ(weapons::savedSlot(1).name, "Loadout 2") << "a blank rename keeps the name";
  onGame([] { weapons::renameOpenSlot("New|Name"); });
  EXPECT_EQ(weapons::savedSlot(1).name, "New Name");
  EXPECT_NE(readFile(saved()).find("slot.2=New Name|"), std::string::npos);
  weapons::openSlot() = 4;  // empty: nothing
  onGame([] { weapons::renameOpenSlot("Ghost"); });
  EXPECT_TRUE(weapons::savedSlot(4).name.empty());
}

// The confirmation belongs to a slot. The press on slot 1 asks, moving to slot 2 and pressing asks
// again, and the next press there deletes. Slot 1's earlier press must not count for slot 2.
TEST_F(Slots, DeleteWantsASecondPressOnTheSameSlot) {
  writeFile(saved(), "slot.1=One|0|5DD5E66D|\nslot.2=Two|0|298D4E30|\n");
  reload();
  weapons::openSlot() = 0;
  onGame([] { weapons::deleteOpenSlot(); });
  EXPECT_EQ(lastNotice(), "Press Delete again to confirm");
  weapons::openSlot() = 1;
  onGame([] { weapons::deleteOpenSlot(); });
  EXPECT_EQ(lastNotice(), "Press Delete again to confirm") << "another slot only asks again";
  EXPECT_EQ(weapons::savedSlot(1).name, "Two");
  onGame([] { weapons::deleteOpenSlot(); });
  EXPECT_EQ(lastNotice(), "Deleted \"Two\"");
  EXPECT_TRUE(weapons::savedSlot(1).weapons.empty());
  // After a delete no slot is open, so a further rename or delete has no target.
  EXPECT_EQ(weapons::openSlot(), -1);
  EXPECT_EQ(weapons::savedSlot(0).name, "One");
  const std::string written = readFile(saved());
  EXPECT_NE(written.find("slot.1=One|"), std::string::npos);
  // An emptied slot has no line at all in the file.
  EXPECT_EQ(written.find("slot.2="), std::string::npos);
}

TEST_F(Slots, MoreSlotsUpToTwoHundred) {
  writeFile(saved(), "count=180\n");
  reload();
  // Three presses from 180 end at 200, the same limit the reader applies, and the new count is
  // written to the file.
  for (int i = 0; i < 3; ++i) onGame([] { weapons::addMoreSlots(); });
  EXPECT_EQ(weapons::slotCount(), 200);
  EXPECT_NE(readFile(saved()).find("count=200\n"), std::string::npos);
}

TEST_F(Slots, AWriteThatFailsIsNamedAndTheSlotKept) {
  reload();
  // A folder can't be opened for writing as a file, so the save fails without any special hook in
  // the code under test.
  ASSERT_TRUE(CreateDirectoryW(saved().c_str(), nullptr));  // the file's name taken by a folder
  weapons::Loadout a;
  a.weapons = {kKz59};
  onGame([&] { weapons::storeLoadoutAs(4, a, "Kept"); });
  const std::vector<std::string> all = loadoutsfx::notices();
  // The whole list is searched, so the failure may come before or after other notices.
  EXPECT_NE(std::find(all.begin(), all.end(), "Couldn't save loadouts_saved.ini"), all.end());
  EXPECT_EQ(weapons::savedSlot(4).name, "Kept");
  EXPECT_EQ(weapons::freeSlotsText(), "9 / 10");
  loadoutsfx::removeFile(saved());
  // A write puts out all the filled slots and not just what changed, so the loadout kept in memory
  // reaches the disk with this one.
  onGame([] { weapons::addMoreSlots(); });  // the next write carries it
  EXPECT_NE(readFile(saved()).find("slot.5=Kept|"), std::string::npos);
}
