// A save that did not reach the disk is never reported as done: with the
// warnings setting off (the default), each save path whose write fails, or
// whose file is kept in memory for the session, shows its failure notice and
// no success notice, and leaves the file on disk as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/notices.h"
#include "core/text.h"
#include "core/world.h"
#include "loadouts_fixture.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "testgame/inventory.h"
#include "vehicles/savedveh.h"
#include "weapons/loadouts.h"
#include "weapons/wmods.h"

namespace {
using loadoutsfx::dataFile;
using loadoutsfx::readFile;
using loadoutsfx::writeFile;
using wcatfx::onGame;
using wcatfx::set;
constexpr uint32_t kKz59 = 0x5DD5E66D, kDuke556 = 0x298D4E30;

// Adds up each notice's own count, since a repeated notice can be one entry with a higher count.
// Looking for a part of the text lets the expected strings leave out changing endings.
int noticesWith(const std::string& part) {
  int n = 0;
  for (const ui::Notice& notice : ui::noticeList())
    if (notice.text.find(part) != std::string::npos) n += notice.count;
  return n;
}
std::string raw(const std::wstring& path) {
  // A missing file gets a text of its own, so it can't be taken for an empty one. The reading goes
  // through the fixture's readFile and not util::readFile, where a failed read would mark the path
  // as kept in memory.
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? "<missing>" : readFile(path);
}

// seed: brings the store's file onto the disk and the store to where act can
// save; act: the player's action; done: its success notice (a part of it);
// failed: its failure notice.
struct SavePath {
  // One row of the table: the test runs it once for each Fault, with seed always run while writing
  // still works.
  const char* what;
  const wchar_t* file;
  std::function<void()> seed, act;
  const char* done;
  const char* failed;
};

// Loads before storing, so the store has read its file by the time it writes. Slots count from 0
// here and from 1 in the notices: index 0 is slot 1.
void seedLoadouts() {
  weapons::resetLoadoutsForTests();
  weapons::loadSavedLoadouts();
  weapons::Loadout a;
  a.weapons = {kKz59};
  weapons::storeLoadoutAs(0, a, "Seed Kit");
}
void seedWeapons() {
  wmods::resetSavedForTests();
  wmods::loadSaved();
  wmods::saveWeapon(0, tgguns::kDuke, "Seed Gun");
}
void seedBookmarks() {
  bookmarks::resetForTests();
  // Sets the list directly and saves it, which puts one bookmark at index 0 for the overwrite and
  // delete rows.
  bookmarks::saved() = {{"Roof", game::makeVector3(1, 2, 3), 0}};
  bookmarks::save();
}
// One place where the player stands, the last one gone to.
void seedLocations(bool fixed) {
  // The place is written at the player's own position, rounded to two decimals.
  const game::Vector3 me = game::entityCoords(wcatfx::me());
  writeFile(dataFile(L"locations.txt"),
            util::format("tg_here|%.2f|%.2f|%.2f|R|D|C||Place Here\n", me.x, me.y, me.z));
  // A fix for another place: it only makes sure the file exists beforehand, so there is something
  // to compare with after a failed save.
  writeFile(dataFile(L"locations_fixes.txt"), "tg_elsewhere|1.00|2.00|3.00\n");
  locations::load();
  locations::lastPlace() = 0;
  // Clear Fix needs a fix to clear, and it has to be made now, before any fault is set up.
  if (fixed) locations::fixLast();
}

std::vector<SavePath> savePaths() {
  return {
      {"Save Current Loadout", L"loadouts_saved.ini", seedLoadouts,
       [] { weapons::saveCurrentLoadout(1, "Carried Kit"); }, "Saved \"Carried Kit\" in slot 2",
       "Couldn't save loadouts_saved.ini"},
      {"Store Loadout As", L"loadouts_saved.ini", seedLoadouts,
       [] {
         // Index 2, so the notice says slot 3; the seeded kit in slot 1 is left alone.
         weapons::Loadout b;
         b.weapons = {kDuke556};
         weapons::storeLoadoutAs(2, b, "Stored Kit");
       },
       "Saved \"Stored Kit\" in slot 3", "Couldn't save loadouts_saved.ini"},
      {"Delete Loadout", L"loadouts_saved.ini", seedLoadouts,
       [] {
         weapons::openSlot() = 0;
         // A delete takes two presses, so the call is made twice and the success notice is still
         // expected only once.
         weapons::deleteOpenSlot();
         weapons::deleteOpenSlot();
       },
       "Deleted \"Seed Kit\"", "Couldn't save loadouts_saved.ini"},
      {"Save Weapon", L"weapons_saved.ini", seedWeapons, [] { wmods::saveWeapon(1, tgguns::kDuke, "Second Gun"); },
       "Saved \"Second Gun\" in slot 2", "Couldn't save weapons_saved.ini"},
      {"Delete Saved Weapon", L"weapons_saved.ini", seedWeapons,
       [] {
         // The presses carry their own times, one second apart.
         wmods::pressDelete(0, 10.0);
         wmods::pressDelete(0, 11.0);
       },
       "Deleted \"Seed Gun\"", "Couldn't save weapons_saved.ini"},
      {"Save Current Location", L"bookmarks.txt", seedBookmarks, [] { bookmarks::saveCurrent("Here"); },
       "Saved \"Here\"", "Couldn't save bookmarks.txt"},
      {"Save Camera Location", L"bookmarks.txt", seedBookmarks,
       [] { bookmarks::saveCamera("Camera Spot", game::makeVector3(4, 5, 6)); }, "Saved \"Camera Spot\"",
       "Couldn't save bookmarks.txt"},
      {"Overwrite Bookmark", L"bookmarks.txt", seedBookmarks,
       [] {
         bookmarks::selected() = 0;
         bookmarks::overwrite();
       },
       "Updated \"Roof\"", "Couldn't save bookmarks.txt"},
      {"Delete Bookmark", L"bookmarks.txt", seedBookmarks,
       [] {
         bookmarks::selected() = 0;
         bookmarks::remove();
         bookmarks::remove();
       },
       "Deleted \"Roof\"", "Couldn't save bookmarks.txt"},
      {"Fix Last Location", L"locations_fixes.txt", [] { seedLocations(false); }, [] { locations::fixLast(); },
       "Place Here fixed (", "Couldn't save locations_fixes.txt"},
      {"Clear Fix", L"locations_fixes.txt", [] { seedLocations(true); }, [] { locations::clearFix(); },
       "Fix cleared", "Couldn't save locations_fixes.txt"},
      {"Add Saved Vehicle Slots", L"vehicles_saved.ini",
       [] {
         // The file starts at 10 slots and adding brings it to 20, the number in the notice. This
         // path says "Couldn't write" where the others say "Couldn't save".
         writeFile(dataFile(L"vehicles_saved.ini"), "count=10\n");
         savedveh::resetForTests();
       },
       [] { savedveh::addSlots(); }, "20 Saved Vehicle slots", "Couldn't write vehicles_saved.ini"},
  };
}

// WriteFails lets the store try and refuses the move; KeptInMemory has the path marked by a failed
// read, so the disk must stay untouched even though the file could be written again.
enum class Fault { None, WriteFails, KeptInMemory };

struct Unsaved : loadoutsfx::Fixture {
  void SetUp() override {
    loadoutsfx::Fixture::SetUp();
    clean();
    set("player-weapon", "5DD5E66D");
    set("inv-guns", "1");
  }
  void TearDown() override {
    // Comes before clean, whose flush needs the real write calls. These settings are shared by the
    // whole program and would carry over into other tests.
    util::writeCalls() = util::WriteCalls{};
    util::setReadRetries(10, 100);
    clean();
    ui::warningNotifications = true;
    loadoutsfx::Fixture::TearDown();
  }
  static void clean() {
    // Pending writes go out first; one finishing after the removal would bring the file back. The
    // in-memory marks go as well, or the next seed could not reach the disk.
    util::flushWrites();
    util::forgetInMemoryPaths();
    for (const wchar_t* f : {L"loadouts_saved.ini", L"weapons_saved.ini", L"bookmarks.txt", L"locations.txt",
                             L"locations_fixes.txt", L"vehicles_saved.ini"})
      loadoutsfx::removeFile(dataFile(f));
    // The stores are emptied after their files are gone, so no run sees entries from the one
    // before.
    onGame([] {
      weapons::resetLoadoutsForTests();
      wmods::resetSavedForTests();
      bookmarks::resetForTests();
      locations::clear();
      savedveh::resetForTests();
    });
  }
};
}  // namespace

TEST_F(Unsaved, NoSaveThatMissedTheDiskIsReportedAsDone) {
  for (const SavePath& p : savePaths())
    for (Fault fault : {Fault::None, Fault::WriteFails, Fault::KeptInMemory}) {
      const char* faultName = fault == Fault::None ? "written" : fault == Fault::WriteFails ? "write fails" : "in memory";
      SCOPED_TRACE(std::string(p.what) + ", " + faultName);
      clean();
      ui::warningNotifications = false;
      const std::wstring path = dataFile(p.file);
      onGame(p.seed);
      // Taken after the seed and before the fault, as the content the file must still have if the
      // save fails.
      const std::string before = raw(path);
      ASSERT_NE(before, "<missing>") << "the seed writes the file";
      const std::string name = util::toUtf8(p.file);
      const std::string notKept = "Couldn't read " + name + ": changes won't be saved this session";
      // Only the move is replaced, and only now: the seed needed it to work.
      if (fault == Fault::WriteFails) util::writeCalls().move = util::refusedMove;
      if (fault == Fault::KeptInMemory) {
        // Held by another program through the read: the session keeps it in memory.
        HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // One try and no wait, so the read fails at once and not after the usual retries.
        util::setReadRetries(1, 0);
        EXPECT_EQ(util::readFile(path).state, util::ReadState::Unreadable);
        // Closed before the action, so from here on only the mark on the path keeps the change off
        // the disk.
        CloseHandle(held);
        ASSERT_TRUE(util::inMemoryOnly(path));
        EXPECT_EQ(noticesWith(notKept), 1) << "shown at the read";
      }
      // Drops the notices of the seed and the read, so the counts below belong to the action
      // alone.
      ui::clearNotices();
      onGame(p.act);
      // Put back before the checks, so no fault reaches the next run's clean and seed.
      util::writeCalls() = util::WriteCalls{};
      if (fault == Fault::None) {
        EXPECT_EQ(noticesWith(p.done), 1);
        EXPECT_EQ(noticesWith(p.failed), 0);
        EXPECT_NE(raw(path), before) << "the change reached the disk";
        continue;
      }
      EXPECT_EQ(noticesWith(p.done), 0) << "no success after a failed write";
      EXPECT_EQ(noticesWith(p.failed), 1) << "shown with the warnings off";
      EXPECT_EQ(raw(path), before) << "the file on disk as it was";
      if (fault == Fault::KeptInMemory) {
        // The notice from the read was cleared above, so this one was shown anew when the player
        // changed something.
        EXPECT_EQ(noticesWith(notKept), 1) << "again at the first change";
      }
    }
}
