// The files the menu keeps, store by store: a file held by another program
// (a sync client) while a store loads it is never written over; a long text
// never cuts a record; a save keeps what it did not load.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/notices.h"
#include "core/text.h"
#include "harness.h"
#include "menu_fixture.h"
#include "peds/models.h"
#include "peds/npc.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "services/settings.h"
#include "spawner/spooner.h"
#include "ui/banner.h"
#include "ui/theme.h"
#include "ui/drawsettings.h"
#include "vehicles/presets.h"
#include "vehicles/savedveh.h"
#include "vehicles/spawner_pages.h"
#include "wardrobe/outfits.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/wardrobe.h"
#include "weapons/loadouts.h"
#include "weapons/wmods.h"

namespace {

// The text "<missing>" stands for a file that isn't there. Restore tells by it whether to delete a
// file or write its old text back, so the two have to use the same words.
std::string raw(const std::wstring& path) { return harness::fileText(path, "<missing>"); }
// Written in binary, so a "\n" stays one byte and a text taken by raw goes back exactly as it was.
// The ASSERT leaves this helper only: the caller goes on after a failed open.
void writeRaw(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// A file held open with no sharing, as a sync client holds it; let go after
// releaseMs, or by let().
struct Held {
  // Closed by one side only: by the thread when there is one, otherwise by let().
  HANDLE h = INVALID_HANDLE_VALUE;
  HANDLE thread = nullptr;
  DWORD releaseMs = 0;
  // A share mode of 0 makes every other open of the file fail with Windows error 32 while the
  // handle lives. The file has to exist already (OPEN_EXISTING); callers check h for
  // INVALID_HANDLE_VALUE. A negative ms starts no thread, so the file stays held until let() or
  // the destructor.
  Held(const std::wstring& path, int ms) {
    h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (ms < 0) return;
    releaseMs = (DWORD)ms;
    // The thread works on this object through its address, so a Held must not be copied or moved
    // while the thread runs, and must outlive it. let() sees to the second by waiting.
    thread = CreateThread(
        nullptr, 0,
        [](LPVOID self) -> DWORD {
          Held* held = static_cast<Held*>(self);
          Sleep(held->releaseMs);
          CloseHandle(held->h);
          return 0;
        },
        this, 0, nullptr);
  }
  // With a thread running this waits out the rest of its time instead of cutting it short, so the
  // file is free once let() returns. Both handles are cleared, so the destructor does nothing more
  // after an earlier call.
  void let() {
    if (thread) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
      thread = nullptr;
    } else if (h != INVALID_HANDLE_VALUE) {
      // Reached when no thread was asked for, and also when CreateThread failed: the file is then
      // held until here.
      CloseHandle(h);
    }
    h = INVALID_HANDLE_VALUE;
  }
  ~Held() { let(); }
};

// Adds up each matching notice's count instead of counting entries, so one entry with a count of 2
// gives 2, the same as two entries with a count of 1.
int noticesWith(const std::string& part) {
  int n = 0;
  for (const ui::Notice& notice : ui::noticeList())
    if (notice.text.find(part) != std::string::npos) n += notice.count;
  return n;
}

// Files a case writes, put back as they were afterwards.
struct Restore {
  std::vector<std::pair<std::wstring, std::string>> saved;
  // Takes the file's text at the moment of the call, so it has to come before the case writes
  // anything. Keeping the same path twice does no harm as long as both calls come before the first
  // write.
  void keep(const std::wstring& path) { saved.push_back({path, raw(path)}); }
  // The order matters: pending writes go out first, or one could land on top of a restored file.
  // Then the paths marked as kept in memory only are forgotten, so that a file refused in this
  // case can be written in the next one.
  ~Restore() {
    util::flushWrites();
    util::forgetInMemoryPaths();
    for (const auto& [path, text] : saved) {
      if (text == "<missing>")
        DeleteFileW(path.c_str());
      else
        writeRaw(path, text);
    }
  }
};

// The one pair gives the record something after its name and weapon; the long text case counts it
// again after reading back.
wmods::Setup setupOf(uint32_t weapon) {
  wmods::Setup s;
  s.weapon = weapon;
  s.pairs = {{0x11111111u, 0x22222222u}};
  return s;
}

// One store that reads its file and writes it whole: seed writes two records
// through the store, reset forgets its memory, load reads the file, change
// makes one change and writes it. kept: texts of the seed's records; added:
// the change's text.
struct Store {
  const char* file;
  // The cases run these through menufx::onGame. reset is empty for a store whose load is expected
  // to go to the file anyway. change must leave the seed's records alone, or the search for the
  // kept texts would fail for the wrong reason.
  std::function<void()> seed, reset, load, change;
  std::vector<std::string> kept;
  std::string added;
};

// Each entry's kept and added texts are searched for in the file as plain text, so they have to
// match the store's own format to the character, decimals included.
std::vector<Store> stores() {
  using weapons::Loadout;
  std::vector<Store> all;
  // The seed fills slots 0 and 1 and the change slot 2, so all three names have to be in the file
  // together after a good save.
  all.push_back({"loadouts_saved.ini",
                 [] {
                   Loadout a;
                   a.weapons = {0xA1B2C3D4u};
                   weapons::storeLoadoutAs(0, a, "Alpha Kit");
                   a.weapons = {0x11112222u};
                   weapons::storeLoadoutAs(1, a, "Beta Kit");
                 },
                 [] { weapons::resetLoadoutsForTests(); }, [] { weapons::loadSavedLoadouts(); },
                 [] {
                   Loadout c;
                   c.weapons = {0x33334444u};
                   weapons::storeLoadoutAs(2, c, "Gamma Kit");
                 },
                 {"Alpha Kit", "Beta Kit"}, "Gamma Kit"});
  // The records are plain words, not real outfits: a save has to carry the lines over as they are.
  // The seed has no count line, so count.jason=20 shows that the change was written.
  all.push_back({"outfits.ini",
                 [] {
                   util::Ini ini;
                   util::iniSet(ini, "jason_1", "first outfit text");
                   util::iniSet(ini, "lucia_2", "second outfit text");
                   wardrobe::writeOutfitsIni(ini);
                 },
                 [] {}, [] { wardrobe::outfitSlotCountInFile("jason"); },
                 [] { wardrobe::addOutfitSlots("jason"); }, {"jason_1=first outfit text", "lucia_2=second outfit text"},
                 "count.jason=20"});
  // Only the "count=" key is looked for, not its number; the seed doesn't write that key.
  all.push_back({"vehicles_saved.ini",
                 [] {
                   util::Ini ini;
                   util::iniSet(ini, "slot.1", "first vehicle record");
                   util::iniSet(ini, "slot.2", "second vehicle record");
                   util::writeIni(ini, util::dataFolder() + L"vehicles_saved.ini", "");
                 },
                 [] { savedveh::resetForTests(); }, [] { savedveh::slotCount(); }, [] { savedveh::addSlots(); },
                 {"slot.1=first vehicle record", "slot.2=second vehicle record"}, "count="});
  all.push_back({"saved_npcs.ini",
                 [] {
                   util::Ini ini;
                   util::iniSet(ini, "npc.1", "0x1234|first npc");
                   util::iniSet(ini, "npc.2", "0x5678|second npc");
                   util::writeIni(ini, wardrobe::savedNpcsIniPath(), "");
                 },
                 [] { wardrobe::resetSavedNpcs(); }, [] { wardrobe::savedNpcSlotCount(); },
                 [] { wardrobe::addSavedNpcSlots(); }, {"npc.1=0x1234|first npc", "npc.2=0x5678|second npc"},
                 "count=30"});
  all.push_back({"weapons_saved.ini",
                 [] {
                   wmods::resetSavedForTests();
                   wmods::loadSaved();
                   // The array counts from 0 and the file from 1: index 0 is saved as slot.1,
                   // index 1 as slot.2, and the change's index 4 as slot.5.
                   wmods::savedWeapons()[0] = {"First Gun", setupOf(0x1B06D571u)};
                   wmods::savedWeapons()[1] = {"Second Gun", setupOf(0x22D8FE39u)};
                   wmods::writeSaved();
                 },
                 [] { wmods::resetSavedForTests(); }, [] { wmods::loadSaved(); },
                 [] {
                   wmods::savedWeapons()[4] = {"Third Gun", setupOf(0x5EF9FEC4u)};
                   wmods::writeSaved();
                 },
                 {"slot.1=First Gun|", "slot.2=Second Gun|"}, "slot.5=Third Gun|"});
  all.push_back({"bookmarks.txt",
                 [] {
                   bookmarks::resetForTests();
                   bookmarks::saved() = {{"Roof", game::makeVector3(1, 2, 3), 0}, {"Pier", game::makeVector3(4, 5, 6), 0}};
                   bookmarks::save();
                 },
                 [] { bookmarks::resetForTests(); }, [] { bookmarks::load(); },
                 [] {
                   bookmarks::saved().push_back({"Dock", game::makeVector3(7, 8, 9), 0});
                   bookmarks::save();
                 },
                 {"Roof|1.000|2.000|3.000", "Pier|4.000|5.000|6.000"}, "Dock|7.000|8.000|9.000"});
  // This store needs two files: locations.txt gives the places, and the fixes file gives corrected
  // positions by id. Only the fixes file is held. tg_c has a place but no fix until the change
  // gives it one, written with two decimals (51 becomes 51.00).
  all.push_back({"locations_fixes.txt",
                 [] {
                   writeRaw(util::dataFolder() + L"locations.txt",
                            "tg_a|10|20|0|R|D|C||Place A\ntg_b|30|40|0|R|D|C||Place B\ntg_c|50|60|0|R|D|C||Place C\n");
                   writeRaw(util::dataFolder() + L"locations_fixes.txt", "tg_a|11.00|21.00|1.00\ntg_b|31.00|41.00|2.00\n");
                 },
                 [] { locations::clear(); }, [] { locations::load(); },
                 [] {
                   for (locations::Loc& p : locations::editPlaces())
                     if (p.id == "tg_c") p.checked = true, p.fixedX = 51, p.fixedY = 61, p.fixedZ = 3;
                   locations::saveFixes();
                 },
                 {"tg_a|11.00|21.00|1.00", "tg_b|31.00|41.00|2.00"}, "tg_c|51.00|61.00|3.00"});
  // The seed's two keys go through a load and a save before the case starts, so the first check on
  // the kept texts already shows that a plain save carries them over.
  all.push_back({"settings.ini",
                 [] {
                   writeRaw(settings::iniPath(), "kept_by_another=7\nalso_kept=yes\n");
                   settings::load();
                   settings::save();
                 },
                 [] {}, [] { settings::load(); },
                 [] {
                   // 0.3125 is 5/16, which a float holds exactly, so the saved text has no
                   // rounding to allow for. The value is a global that reset doesn't touch: the
                   // cases put it back themselves.
                   ui::menuX = 0.3125f;
                   settings::save();
                 },
                 {"kept_by_another=7", "also_kept=yes"}, "menu_x=0.3125"});
  return all;
}

std::wstring pathOf(const Store& s) { return util::dataFolder() + util::toWide(s.file); }

// A case starts from the store's records on disk, with the files it touches
// kept for after; then the store loads while the file is held (let go after
// heldMs, -1: only at the end of the load) and makes one change.
void seedOnDisk(const Store& s, Restore& restore) {
  // All three are kept before the seed runs, whichever store it is, since the locations seed also
  // writes locations.txt.
  restore.keep(pathOf(s));
  restore.keep(util::dataFolder() + L"locations.txt");
  restore.keep(settings::iniPath());
  // A path still marked as memory only would keep the seed from reaching the disk.
  util::forgetInMemoryPaths();
  menufx::onGame([&] {
    s.seed();
    // Flushed before the reset and before the file is held, so the load that follows finds the
    // whole seed on disk and nothing of it in memory.
    util::flushWrites();
    s.reset();
  });
}
void loadHeldThenChange(const Store& s, int heldMs) {
  {
    // Held lives in this inner block only, so by its end the file has been let go, whatever heldMs
    // was.
    Held held(pathOf(s), heldMs);
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
    menufx::onGame([&] { s.load(); });
  }
  menufx::onGame([&] {
    // The file is free by now. If it stays unchanged after a refused load, that is the store
    // holding back its write and not the lock stopping it.
    s.change();
    util::flushWrites();
  });
}

}  // namespace

TEST(Stores, AFileHeldAtLoadIsNeverWrittenOver) {
  menufx::setUp();
  ui::warningNotifications = true;
  for (const Store& s : stores()) {
    SCOPED_TRACE(s.file);
    const std::wstring path = pathOf(s);
    Restore restore;
    // The settings store's change moves the menu, so its position is put back by hand at the end
    // of each round.
    const float menuX = ui::menuX;
    seedOnDisk(s, restore);
    // Lowered only after the seed, so that the load gives up on the held file quickly; set back at
    // the end of the round for the cases that follow.
    util::setReadRetries(3, 10);
    const std::string before = raw(path);
    // Without this check a seed that never reached the disk would let the comparison below pass on
    // an empty or missing file.
    for (const std::string& k : s.kept) ASSERT_NE(before.find(k), std::string::npos) << k << " in\n" << before;
    ui::clearNotices();
    const uint64_t mark = harness::mark();
    // Held through the whole load: the change stays in memory, the file as it was.
    loadHeldThenChange(s, -1);
    EXPECT_EQ(raw(path), before);
    // Told at the read and again at the change that stayed in memory.
    EXPECT_EQ(noticesWith(std::string("Couldn't read ") + s.file + ": changes won't be saved this session"), 2);
    // Error 32 is the sharing violation that Held causes. One line is expected however many times
    // the read was tried.
    EXPECT_EQ(menufx::countMenuLines(mark, "could not read " + util::toUtf8(path) + " (Windows error 32)"), 1);
    // The refused change is still in the store's memory: it is dropped before Restore puts the
    // file back at the end of the round.
    menufx::onGame([&] { s.reset(); });
    ui::menuX = menuX;
    util::setReadRetries(10, 100);
  }
}

TEST(Stores, ALockLetGoWithinTheRetriesKeepsEveryRecord) {
  menufx::setUp();
  ui::warningNotifications = true;
  for (const Store& s : stores()) {
    SCOPED_TRACE(s.file);
    const std::wstring path = pathOf(s);
    Restore restore;
    const float menuX = ui::menuX;
    seedOnDisk(s, restore);
    ui::clearNotices();
    // The 300 ms have to end within the read's retries, so shortening the retries means shortening
    // this hold too.
    loadHeldThenChange(s, 300);
    const std::string after = raw(path);
    for (const std::string& k : s.kept) EXPECT_NE(after.find(k), std::string::npos) << k << " in\n" << after;
    EXPECT_NE(after.find(s.added), std::string::npos) << s.added << " in\n" << after;
    // A lock that ends in time is not worth a notice: the player hears nothing.
    EXPECT_EQ(noticesWith("Couldn't read"), 0);
    menufx::onGame([&] { s.reset(); });
    ui::menuX = menuX;
  }
}

// Every writer of a saved line: a record with a long text, then a normal one,
// written and read back: both whole.
TEST(Stores, ALongTextNeverCutsARecord) {
  menufx::setUp();
  // 5 + 1100 + 4 = 1109 characters, more than a 1024-byte line buffer holds. The " end" at the
  // tail makes a cut show in the comparison.
  const std::string longName = "Long " + std::string(1100, 'n') + " end";
  struct Writer {
    const char* file;
    // An ASSERT inside one of these leaves that lambda only; the loop still goes on to the next
    // step.
    std::function<void()> write, readBack;
  };
  const std::vector<Writer> writers = {
      {"bookmarks.txt",
       [&] {
         bookmarks::resetForTests();
         bookmarks::saved() = {{longName, game::makeVector3(1, 2, 3), 0}, {"Pier", game::makeVector3(4, 5, 6), 0}};
         ASSERT_TRUE(bookmarks::save());
       },
       [&] {
         // Reset before the load, here and in the other readers that have a reset, so the values
         // compared come from the file and not from what write left in memory.
         bookmarks::resetForTests();
         bookmarks::load();
         // A long record broken in two could come back as an extra bookmark, so the number is
         // checked before the names.
         ASSERT_EQ(bookmarks::saved().size(), 2u);
         EXPECT_EQ(bookmarks::saved()[0].name, longName);
         EXPECT_EQ(bookmarks::saved()[1].name, "Pier");
         EXPECT_FLOAT_EQ(bookmarks::saved()[1].position.x, 4.0f);
         EXPECT_FLOAT_EQ(bookmarks::saved()[1].position.z, 6.0f);
       }},
      {"locations_fixes.txt",
       [&] {
         // Here the long text is the place's id, the key that ties a fix to its place: a cut id
         // would leave the fix without a place.
         writeRaw(util::dataFolder() + L"locations.txt",
                  longName + "|10|20|0|R|D|C||Place A\ntg_b|30|40|0|R|D|C||Place B\n");
         // Emptied first, so the fixes read back can only come from this save.
         writeRaw(util::dataFolder() + L"locations_fixes.txt", "");
         locations::load();
         // Each fix is one off the place's own position (10 becomes 11, 30 becomes 31), so a place
         // that lost its fix can't pass by chance.
         for (locations::Loc& p : locations::editPlaces()) p.checked = true, p.fixedX = p.x + 1, p.fixedY = p.y + 1;
         ASSERT_TRUE(locations::saveFixes());
       },
       [&] {
         locations::load();
         ASSERT_EQ(locations::places().size(), 2u);
         for (const locations::Loc& p : locations::places()) {
           // Prints the id's length, which is enough to tell the two places apart without 1109
           // characters in the output.
           EXPECT_TRUE(p.checked) << p.id.size();
           EXPECT_FLOAT_EQ(p.fixedX, p.x + 1);
         }
       }},
      {"weapons_saved.ini",
       [&] {
         wmods::resetSavedForTests();
         wmods::loadSaved();
         wmods::savedWeapons()[0] = {longName, setupOf(0x1B06D571u)};
         wmods::savedWeapons()[1] = {"Second Gun", setupOf(0x22D8FE39u)};
         ASSERT_TRUE(wmods::writeSaved());
       },
       [&] {
         wmods::resetSavedForTests();
         wmods::loadSaved();
         EXPECT_EQ(wmods::savedWeapons()[0].name, longName);
         // The pair comes after the long name in the setup, so it shows that the rest of the
         // record survived as well.
         EXPECT_EQ(wmods::savedWeapons()[0].setup.pairs.size(), 1u);
         EXPECT_EQ(wmods::savedWeapons()[1].name, "Second Gun");
         EXPECT_EQ(wmods::savedWeapons()[1].setup.weapon, 0x22D8FE39u);
       }},
      {"loadouts_saved.ini",
       [&] {
         weapons::resetLoadoutsForTests();
         weapons::Loadout a;
         a.weapons = {0xA1B2C3D4u};
         weapons::storeLoadoutAs(0, a, longName);
         weapons::storeLoadoutAs(1, a, "Beta Kit");
       },
       [&] {
         weapons::resetLoadoutsForTests();
         weapons::loadSavedLoadouts();
         EXPECT_EQ(weapons::savedSlot(0).name, longName);
         EXPECT_EQ(weapons::savedSlot(1).name, "Beta Kit");
       }},
      {"vehicles_saved.ini",
       [&] {
         savedveh::resetForTests();
         savedveh::SavedVehicle r;
         r.name = longName;
         r.model = "tg_car";
         r.modelKey = 0x1234;
         // The long name and the 200 parts both stretch this record; the short second one shows
         // that the next record still starts in the right place.
         for (uint32_t i = 0; i < 200; ++i) r.parts.push_back(0x10000000u + i);
         ASSERT_TRUE(savedveh::writeSlot(1, r));
         r.name = "Second Car";
         r.parts = {7};
         ASSERT_TRUE(savedveh::writeSlot(2, r));
       },
       [&] {
         savedveh::resetForTests();
         EXPECT_EQ(savedveh::loadSlot(1).name, longName);
         EXPECT_EQ(savedveh::loadSlot(1).parts.size(), 200u);
         EXPECT_EQ(savedveh::loadSlot(2).name, "Second Car");
       }},
      {"vehicles_captured.txt",
       [&] {
         // Captures are added to what the file already holds, and exactly two lines are expected
         // below. The old file's text was kept before write runs.
         DeleteFileW((util::dataFolder() + L"vehicles_captured.txt").c_str());
         vehicles::Capture c;
         c.model = "tg_car";
         c.key = 0x1234;
         for (uint32_t i = 0; i < 100; ++i) c.presets.push_back(0x20000000u + i);
         for (uint32_t i = 0; i < 200; ++i) c.items.push_back(0x30000000u + i);
         vehicles::saveCapture(c, "Many Parts");
         vehicles::Capture plain;
         plain.model = "tg_car";
         plain.key = 0x1234;
         plain.presets = {0x40000000u};
         vehicles::saveCapture(plain, "Plain");
       },
       [&] {
         std::vector<std::string> lines;
         for (const std::string& l : util::readLines(util::dataFolder() + L"vehicles_captured.txt"))
           if (!l.empty()) lines.push_back(l);
         ASSERT_EQ(lines.size(), 2u);
         const std::vector<std::string> first = util::split(lines[0], '|'), second = util::split(lines[1], '|');
         // Four fields separated by '|', the last of them holding the name, the presets and the
         // items. A cut or split line would give another number of fields or fewer parts.
         ASSERT_EQ(first.size(), 4u);
         ASSERT_EQ(second.size(), 4u);
         const presets::Version a = presets::parseVersion(first[3]), b = presets::parseVersion(second[3]);
         EXPECT_EQ(a.name, "Many Parts");
         EXPECT_EQ(a.presets.size(), 100u);
         EXPECT_EQ(a.items.size(), 200u);
         EXPECT_EQ(b.name, "Plain");
         EXPECT_EQ(b.presets, (std::vector<uint32_t>{0x40000000u}));
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.file);
    Restore restore;
    restore.keep(util::dataFolder() + util::toWide(w.file));
    restore.keep(util::dataFolder() + L"locations.txt");
    menufx::onGame([&] {
      w.write();
      util::flushWrites();
    });
    menufx::onGame([&] { w.readBack(); });
  }
  // Restore has put the files back by now, but the stores still hold the test's records; a later
  // save would write those out.
  menufx::onGame([] {
    bookmarks::resetForTests();
    wmods::resetSavedForTests();
    weapons::resetLoadoutsForTests();
    savedveh::resetForTests();
    locations::clear();
  });
}

// Fix Last Location keeps the fixes of places not loaded (an addon's, one
// taken out of locations.txt); a bookmark named "#1 roof" survives a load.
TEST(Stores, ASaveKeepsWhatItDidNotLoad) {
  menufx::setUp();
  Restore restore;
  restore.keep(util::dataFolder() + L"locations.txt");
  restore.keep(util::dataFolder() + L"locations_fixes.txt");
  restore.keep(util::dataFolder() + L"bookmarks.txt");
  // Only tg_a and tg_b are places here. addon_place and gone_place have a fix but no place, so the
  // save has to take their lines from the fixes file itself.
  writeRaw(util::dataFolder() + L"locations.txt", "tg_a|10|20|0|R|D|C||Place A\ntg_b|30|40|0|R|D|C||Place B\n");
  writeRaw(util::dataFolder() + L"locations_fixes.txt",
           "# fixes\ntg_a|11.00|21.00|1.00\naddon_place|5.00|6.00|7.00\ngone_place|8.00|9.00|10.00\n");
  std::string fixes;
  menufx::onGame([&] {
    locations::load();
    for (locations::Loc& p : locations::editPlaces())
      if (p.id == "tg_b") p.checked = true, p.fixedX = 31, p.fixedY = 41, p.fixedZ = 2;
    // Saved twice on purpose: the first save adds tg_b's fix, the second has to drop tg_a's. A
    // place that is loaded and not checked loses its line, while an id with no loaded place keeps
    // it.
    ASSERT_TRUE(locations::saveFixes());
    // Cleared: tg_a's fix goes, the others' stay.
    for (locations::Loc& p : locations::editPlaces())
      if (p.id == "tg_a") p.checked = false;
    ASSERT_TRUE(locations::saveFixes());
    locations::clear();
  });
  fixes = raw(util::dataFolder() + L"locations_fixes.txt");
  EXPECT_EQ(fixes.find("tg_a|"), std::string::npos) << fixes;
  // Each text ends in a newline, so the line must be whole and not run into the next.
  for (const char* line : {"tg_b|31.00|41.00|2.00\n", "addon_place|5.00|6.00|7.00\n", "gone_place|8.00|9.00|10.00\n"})
    EXPECT_NE(fixes.find(line), std::string::npos) << line << " in\n" << fixes;

  std::vector<std::string> names;
  menufx::onGame([&] {
    bookmarks::resetForTests();
    // The name comes first on its line, where a '#' would make the line read as a comment, and '|'
    // separates the fields. cleanName takes both out: "#1 roof" becomes "1 roof", and "  ## | top"
    // becomes "top".
    bookmarks::saved() = {{bookmarks::cleanName("#1 roof"), game::makeVector3(1, 2, 3), 0},
                          {bookmarks::cleanName("  ## | top"), game::makeVector3(4, 5, 6), 0}};
    ASSERT_TRUE(bookmarks::save());
    bookmarks::resetForTests();
    bookmarks::load();
    for (const bookmarks::Bookmark& b : bookmarks::saved()) names.push_back(b.name);
    bookmarks::resetForTests();
  });
  EXPECT_EQ(names, (std::vector<std::string>{"1 roof", "top"}));
}

// Files the menu only reads, held by another program through the whole read:
// the player hears that the file could not be read and what stands in for it,
// never that changes are lost; the next read (the file let go) reads it.
TEST(Stores, AFileTheMenuOnlyReadsHeldAtLoadIsToldWithWhatStandsInForIt) {
  menufx::setUp();
  // Off on purpose: the notice about a file that couldn't be read has to show all the same.
  ui::warningNotifications = false;
  struct Reader {
    const char* file;  // in the data folder
    std::function<void()> read;
    const char* instead;
  };
  // models::load stands here twice because it reads both lists. Only one of the two files is held
  // at a time, and the notice is matched by that file's name.
  const Reader readers[] = {
      {"vehicles.txt", [] { models::load(); }, "the built-in list is used"},
      {"peds.txt", [] { models::load(); }, "the built-in list is used"},
      {"objects.txt", [] { spooner::loadCatalogue(); }, "the Spooner lists no objects"},
      {"scenarios.txt", [] { npc::loadScenarios(); }, "no scenarios are listed"},
      {"locations.txt", [] { locations::load(); }, "no places are listed"},
      {"locales\\de-DE.ini", [] { i18n::readLocaleFile(L"de-DE.ini"); }, "English is used"},
      {"themes\\held_theme.ini", [] { ui::scanThemes(); }, "the default look is used"},
      {"pricedown\\metrics.txt",
       [] {
         // Part of every read, so that the second call also starts from letters that aren't
         // loaded.
         ui::resetLettersForTest();
         ui::pricedownHeadings = true;
         ui::lettersReady();
       },
       "headings use the overlay font"},
  };
  // writeRaw doesn't make folders, so these must be there first. The call just fails when the
  // folder exists, and its result isn't needed.
  CreateDirectoryW((util::dataFolder() + L"themes").c_str(), nullptr);
  CreateDirectoryW((util::dataFolder() + L"locales").c_str(), nullptr);
  CreateDirectoryW((util::dataFolder() + L"pricedown").c_str(), nullptr);
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.file);
    const std::wstring path = util::dataFolder() + util::toWide(r.file);
    Restore restore;
    restore.keep(path);
    // Held can only open a file that exists. keep has already noted it as missing, so Restore
    // deletes this one afterwards.
    if (raw(path) == "<missing>") writeRaw(path, "name=Held\n");
    util::forgetInMemoryPaths();
    util::setReadRetries(2, 5);
    ui::clearNotices();
    const uint64_t mark = harness::mark();
    {
      Held held(path, -1);
      ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
      menufx::onGame([&] { r.read(); });
      // Read a second time under the same lock: the notice and the log line are each expected once
      // for both reads together.
      menufx::onGame([&] { r.read(); });
    }
    // Takes the part after the last backslash, as the notice gives it: "locales\de-DE.ini" becomes
    // "de-DE.ini". With no backslash rfind gives npos, and npos + 1 wraps round to 0, so
    // "peds.txt" stays whole.
    const std::string file = r.file, name = file.substr(file.rfind('\\') + 1);
    EXPECT_EQ(noticesWith("Couldn't read " + name + ": " + r.instead), 1) << "once, with the warnings off";
    EXPECT_EQ(noticesWith("changes won't be saved"), 0);
    EXPECT_EQ(menufx::countMenuLines(mark, "could not read " + util::toUtf8(path) + " (Windows error 32)"), 1);
    // Unlike the stores above, a file that is only read must not be marked as memory only: there
    // are no changes to hold back, and the mark would outlast the lock.
    EXPECT_FALSE(util::inMemoryOnly(path));
    EXPECT_FALSE(util::readLines(path).empty()) << "read again once let go";
    util::setReadRetries(10, 100);
  }
  ui::warningNotifications = true;
  menufx::onGame([] {
    models::load();
    spooner::loadCatalogue();
    npc::loadScenarios();
    locations::clear();
    ui::scanThemes();
    ui::resetLettersForTest();
  });
}
