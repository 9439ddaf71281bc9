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
#include "core/ini.h"
#include "core/notices.h"
#include "core/text.h"
#include "harness.h"
#include "menu_fixture.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "services/settings.h"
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

std::string raw(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "<missing>";
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}
void writeRaw(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// A file held open with no sharing, as a sync client holds it; let go after
// releaseMs, or by let().
struct Held {
  HANDLE h = INVALID_HANDLE_VALUE;
  HANDLE thread = nullptr;
  DWORD releaseMs = 0;
  Held(const std::wstring& path, int ms) {
    h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (ms < 0) return;
    releaseMs = (DWORD)ms;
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
  void let() {
    if (thread) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
      thread = nullptr;
    } else if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
    }
    h = INVALID_HANDLE_VALUE;
  }
  ~Held() { let(); }
};

int noticesWith(const std::string& part) {
  int n = 0;
  for (const ui::Notice& notice : ui::noticeList())
    if (notice.text.find(part) != std::string::npos) n += notice.count;
  return n;
}

// Files a case writes, put back as they were afterwards.
struct Restore {
  std::vector<std::pair<std::wstring, std::string>> saved;
  void keep(const std::wstring& path) { saved.push_back({path, raw(path)}); }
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
  std::function<void()> seed, reset, load, change;
  std::vector<std::string> kept;
  std::string added;
};

std::vector<Store> stores() {
  using weapons::Loadout;
  std::vector<Store> all;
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
  all.push_back({"settings.ini",
                 [] {
                   writeRaw(settings::iniPath(), "kept_by_another=7\nalso_kept=yes\n");
                   settings::load();
                   settings::save();
                 },
                 [] {}, [] { settings::load(); },
                 [] {
                   ui::menuX = 0.3125f;
                   settings::save();
                 },
                 {"kept_by_another=7", "also_kept=yes"}, "menu_x=0.3125"});
  return all;
}

std::wstring pathOf(const Store& s) { return util::dataFolder() + util::toWide(s.file); }

}  // namespace

TEST(Stores, AFileHeldAtLoadIsNeverWrittenOver) {
  menufx::setUp();
  ui::warningNotifications = true;
  for (const Store& s : stores()) {
    SCOPED_TRACE(s.file);
    const std::wstring path = pathOf(s);
    Restore restore;
    restore.keep(path);
    restore.keep(util::dataFolder() + L"locations.txt");
    restore.keep(settings::iniPath());
    const float menuX = ui::menuX;
    util::forgetInMemoryPaths();
    util::setReadRetries(3, 10);
    menufx::onGame([&] {
      s.seed();
      util::flushWrites();
      s.reset();
    });
    const std::string before = raw(path);
    for (const std::string& k : s.kept) ASSERT_NE(before.find(k), std::string::npos) << k << " in\n" << before;
    ui::clearNotices();
    const uint64_t mark = harness::mark();
    {
      Held held(path, -1);
      ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
      menufx::onGame([&] { s.load(); });
    }
    // Let go: the change stays in memory, the file as it was.
    menufx::onGame([&] {
      s.change();
      util::flushWrites();
    });
    EXPECT_EQ(raw(path), before);
    EXPECT_EQ(noticesWith(std::string("Couldn't read ") + s.file + ": changes won't be saved this session"), 1);
    EXPECT_EQ(menufx::countMenuLines(mark, "could not read " + util::toUtf8(path) + " (Windows error 32)"), 1);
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
    restore.keep(path);
    restore.keep(util::dataFolder() + L"locations.txt");
    restore.keep(settings::iniPath());
    const float menuX = ui::menuX;
    util::forgetInMemoryPaths();
    menufx::onGame([&] {
      s.seed();
      util::flushWrites();
      s.reset();
    });
    ui::clearNotices();
    {
      Held held(path, 300);
      ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
      menufx::onGame([&] { s.load(); });
    }
    menufx::onGame([&] {
      s.change();
      util::flushWrites();
    });
    const std::string after = raw(path);
    for (const std::string& k : s.kept) EXPECT_NE(after.find(k), std::string::npos) << k << " in\n" << after;
    EXPECT_NE(after.find(s.added), std::string::npos) << s.added << " in\n" << after;
    EXPECT_EQ(noticesWith("Couldn't read"), 0);
    menufx::onGame([&] { s.reset(); });
    ui::menuX = menuX;
  }
}
