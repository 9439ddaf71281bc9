// Saves the disk refused: the change is kept as the file's text and reaches
// the disk at the next write or flush once the disk takes it again; the player
// is told once per file (with the warnings off, the default) and shown no
// success for a save that missed the disk.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "body/bodyshape.h"
#include "body/failsafe.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/notices.h"
#include "core/text.h"
#include "peds/animals.h"
#include "peds/wearlook.h"
#include "places/visuals.h"
#include "player/firstperson.h"
#include "player/noclip.h"
#include "services/favorites.h"
#include "services/keybinds.h"
#include "services/remember.h"
#include "services/settings.h"
#include "services_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "spawner/spooner.h"
#include "ui/drawsettings.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "vehicles/autodrive.h"
#include "vehicles/speedometer.h"

namespace {
using svcfx::Services;

std::wstring dataFile(const wchar_t* name) { return util::dataFolder() + name; }
// Reads the bytes on the disk, past util::readIni, which answers with a kept text the disk hasn't
// taken. The tests need both views: this one for what landed, readIni for what the modules see.
std::string raw(const std::wstring& path) {
  // Sharing read, write and delete keeps this handle from blocking a write or a replacement of the
  // file at the same moment.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  // A missing file gets a text of its own, so it can't pass for an empty one, and two reads of it
  // still compare equal.
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
  CloseHandle(h);
  return out;
}
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// Adds up count rather than entries, so a message that was repeated within one notice still counts
// as told more than once.
int noticesWith(const std::string& part) {
  int n = 0;
  for (const ui::Notice& notice : ui::noticeList())
    if (has(notice.text, part)) n += notice.count;
  return n;
}
// Swaps just the move among the writer's calls and puts the default back when off. The calls are
// global, so a test that left this on would have the next one's writes refused as well.
void refuse(bool on) { util::writeCalls().move = on ? util::refusedMove : util::WriteCalls{}.move; }
// Gives the writer up to 20000 short sleeps, some 20 seconds or more, to stop. ASSERT_FALSE
// returns from this helper alone, so the calling test goes on after a failure.
void waitWriterIdle() {
  for (int i = 0; i < 20000 && util::writerRunning(); ++i) Sleep(1);
  ASSERT_FALSE(util::writerRunning()) << "the writer keeps trying a refused text";
}

// Starts a run from reset modules with no leftover files. The loops below call TearDown and SetUp
// themselves, so both have to work several times within one test.
struct Refused : Services {
  bool god = false;
  void SetUp() override {
    Services::SetUp();
    clean();
    ui::warningNotifications = false;
  }
  void TearDown() override {
    // The disk has to work again before clean flushes, or a kept text could not be written out and
    // would stay behind for the next run.
    refuse(false);
    clean();
    ui::warningNotifications = true;
    Services::TearDown();
  }
  static void clean() {
    // Flushed before the files are deleted, as a write still queued could bring one back
    // afterwards.
    util::flushWrites();
    for (const wchar_t* f : {L"restore_point.ini", L"sandbox_state.ini", L"wear_look.ini", L"bodyshape.ini"})
      DeleteFileW(dataFile(f).c_str());
    // The values in memory go back as well: one left from the last case could make the next case's
    // change no change at all.
    failsafe::resetState();
    favorites::resetFavorites();
    ui::resetHotkeySettings();
    sandbox::resetForTests();
    spooner::resetForTests();
    noclip::resetForTests();
    firstperson::resetForTests();
    visuals::resetForTests();
    animals::resetForTests();
    speedometer::settings() = speedometer::Settings{};
    autodrive::resetForTests();
    wearlook::resetState();
    bodyshape::resetState();
  }
};

// Followed by a file name and a colon it counts that file's notices; alone it counts those of any
// file.
const char* const kNotSaved = "Couldn't save ";

// Files saved through the writer's queue: first and second change another
// key each, whose lines are firstLine and secondLine.
struct Queued {
  const char* what;
  const wchar_t* file;
  std::function<void(Refused&)> first, second;
  std::string firstLine, secondLine;
};

// Each pair changes two separate things, so a second save that wrote its own change without the
// kept one would be seen to lose the first.
std::vector<Queued> queuedSaves() {
  return {
      {"Settings: Footer Key Hints, then the menu's place", L"settings.ini",
       [](Refused&) {
         ui::showHints = false;
         settings::save();
       },
       [](Refused&) {
         ui::menuX = 0.3125f;
         settings::save();
       },
       "show_hints=0", "menu_x=0.3125"},
      {"Settings: a hotkey, then the language", L"settings.ini",
       [](Refused&) {
         ui::hotkeyKeys[1] = VK_F8;
         settings::save();
       },
       [](Refused&) {
         settings::language = "de-DE";
         settings::save();
       },
       ui::hotkeyIniKey(1) + "=" + ui::hotkeyKeyName(VK_F8), "language=de-DE"},
      {"Favorites: two rows added", L"settings.ini",
       [](Refused&) { favorites::addEntry(ui::RowRef{{}, "player", "God Mode", false}, "God Mode", false); },
       [](Refused&) { favorites::addEntry(ui::RowRef{{}, "player", "Never Wanted", false}, "Never Wanted", false); },
       "|God Mode", "|Never Wanted"},
      {"Remember Options: God Mode on, then Footer Key Hints off", L"settings.ini",
       [](Refused& t) {
         // The order matters: the pages are walked with God Mode off, and the later check finds it
         // on. Switched on before the walk, it could pass for the starting value and not be saved.
         t.god = false;
         const int32_t page = ui::addPage("Player", "player");
         ui::page(page).addToggle("God Mode", &t.god, "", nullptr);
         remember::load();
         remember::walkAllPages();
         t.god = true;
         remember::check();
       },
       [](Refused&) {
         ui::showHints = false;
         settings::save();
       },
       "God Mode=1", "show_hints=0"},
      {"Spooner: its speed, then a recent model", L"settings.ini",
       [](Refused&) {
         spooner::settings().speed = 2.5f;
         spooner::saveSettings();
       },
       [](Refused&) { spooner::pushRecent(0x1234, "Crate"); }, "spooner_speed=2.5000",
       "spooner_recent=0x0000000000001234|Crate"},
      {"Restore point: Repair Automatically, then Hold Saves", L"restore_point.ini",
       [](Refused&) {
         // Loaded before the change, as a load after it could put the file's value back.
         failsafe::load();
         *failsafe::repairAutoOption() = false;
         failsafe::save();
       },
       [](Refused&) {
         *failsafe::holdSavesModelOption() = false;
         failsafe::save();
       },
       "repair_auto=0", "hold_saves_model=0"},
      {"Sandbox: one effect, then a second", L"sandbox_state.ini",
       [](Refused&) {
         // Effects are saved by position: 11 is fx0 in both saves, and the 22 added by the second
         // is fx1.
         sandbox::effects = {11};
         sandbox::saveBeforeUnload();
       },
       [](Refused&) {
         sandbox::effects = {11, 22};
         sandbox::saveBeforeUnload();
       },
       "fx0=11", "fx1=22"},
  };
}
}  // namespace

// Each queued file: the first change refused, the second made while still
// refused (then a flush, as a reload's) or once the disk works again: both
// on disk, one notice for the file, none while it works.
TEST_F(Refused, AQueuedSaveTheDiskRefusedIsKeptToldOnceAndLandsWithTheNext) {
  for (const Queued& q : queuedSaves())
    for (bool secondWhileRefused : {true, false}) {
      SCOPED_TRACE(std::string(q.what) + (secondWhileRefused ? ", second change while refused" : ", second after"));
      // gtest has already run SetUp, so each pass first tears that down; gtest's own TearDown then
      // matches the last SetUp made here.
      TearDown();
      SetUp();
      const std::wstring path = dataFile(q.file);
      const std::string told = kNotSaved + util::toUtf8(q.file) + ":";
      svcfx::writeSettings("kept_by_another=7\n");
      // clean has deleted the files other than settings.ini, so for them this is <missing>, and a
      // refused save must not create them.
      const std::string before = raw(path);
      refuse(true);
      q.first(*this);
      // Without the wait the comparison could run before the writer has tried at all, and pass for
      // that reason.
      waitWriterIdle();
      EXPECT_EQ(raw(path), before) << "refused";
      EXPECT_EQ(noticesWith(told), 1) << "told with the warnings off";
      util::Ini ini;
      util::readIni(ini, path);
      EXPECT_TRUE(has(util::iniText(ini, ""), q.firstLine)) << "the change stays the file's text";
      if (secondWhileRefused) {
        // This change joins the kept text while the disk still refuses, so the flush further down
        // has to write both without a new save.
        q.second(*this);
        waitWriterIdle();
        EXPECT_EQ(raw(path), before);
        refuse(false);
        util::flushWrites();
      } else {
        refuse(false);
        // No flush on this path: the write of this save has to carry the first change along.
        q.second(*this);
        waitWriterIdle();
      }
      const std::string after = raw(path);
      EXPECT_TRUE(has(after, q.firstLine)) << q.firstLine << " in\n" << after;
      EXPECT_TRUE(has(after, q.secondLine)) << q.secondLine << " in\n" << after;
      if (q.file == std::wstring(L"settings.ini")) {
        EXPECT_TRUE(has(after, "kept_by_another=7")) << after;
      }
      EXPECT_EQ(noticesWith(told), 1) << "once per file";
      // Counts the notices of any file, so together with the line above it shows that no other
      // file was reported.
      EXPECT_EQ(noticesWith(kNotSaved), 1) << "none for the writes that worked";
    }
}

// Each queued file refused, then a reload with the disk still refusing: the
// next copy (the writer's state as a new copy starts it, the settings as a
// new copy reads them) starts from the kept text and is told once more; once
// the disk works its next change lands with the kept one.
TEST_F(Refused, AQueuedSaveTheDiskRefusedGoesThroughAReload) {
  for (const Queued& q : queuedSaves()) {
    SCOPED_TRACE(q.what);
    TearDown();
    SetUp();
    const std::wstring path = dataFile(q.file);
    const std::string told = kNotSaved + util::toUtf8(q.file) + ":";
    svcfx::writeSettings("kept_by_another=7\n");
    const std::string before = raw(path);
    refuse(true);
    q.first(*this);
    waitWriterIdle();
    EXPECT_EQ(noticesWith(told), 1);
    // The undo chain's last row, then the next copy's start-up.
    util::flushWrites();
    // The kept texts are handed over before the writer's state starts anew; the other way round
    // there could be nothing left to hand over.
    util::handKeptTexts();
    util::newCopyForTests();
    // Cleared so that the one notice counted below can't be the one from before the reload.
    ui::clearNotices();
    settings::resetSettings();
    ui::resetDrawSettings();
    settings::load();
    EXPECT_EQ(raw(path), before) << "still refused";
    util::Ini ini;
    util::readIni(ini, path);
    EXPECT_TRUE(has(util::iniText(ini, ""), q.firstLine)) << "the next copy starts from the kept text";
    // The one case also checked in memory. The resets above undid the change there, so false here
    // has to come from the kept text.
    if (q.firstLine == "show_hints=0") {
      EXPECT_FALSE(ui::showHints) << "read back by the settings";
    }
    EXPECT_EQ(noticesWith(told), 1) << "told again in the next copy";
    refuse(false);
    q.second(*this);
    waitWriterIdle();
    const std::string after = raw(path);
    EXPECT_TRUE(has(after, q.firstLine)) << q.firstLine << " in\n" << after;
    EXPECT_TRUE(has(after, q.secondLine)) << q.secondLine << " in\n" << after;
    EXPECT_TRUE(has(raw(settings::iniPath()), "kept_by_another=7"));
    EXPECT_EQ(noticesWith(kNotSaved), 1) << "nothing more once it works";
  }
}

namespace {
// Saves made at once, of settings.ini unless file says otherwise: act
// changes one thing; done: its success notice (null: none); line: the
// change's line on disk (gone: the change removes it).
struct AtOnce {
  const char* what;
  // seed runs while the disk works and act while it refuses, so a seed's own write does land.
  std::function<void(Refused&)> seed, act;
  const char* done;
  // Searched for as a part of the file's text. The cases with short keys put newlines around them,
  // so that match=0 can't be found at the end of a longer key.
  std::string line;
  bool gone = false;
  const wchar_t* file = L"settings.ini";
};

keybinds::Binding binding(const char* row) { return keybinds::Binding{0, 0, 0, 0, true, "test", row, "Test"}; }
void bindingPage() {
  ui::page(ui::addPage("Test", "test")).addAction("Alt J", "", [] {}).addAction("Flag", "", [] {});
}
void seedBinding() {
  bindingPage();
  svcfx::writeSettings("kept_by_another=7\nkeybind.1=Alt+J|none|0|1|test|Alt J|Test\n");
  keybinds::load();
}
// Finds a row by its key, so the cases don't depend on the order of a page's rows. The callers
// index with the result at once, so the key has to be on the page.
int32_t rowOf(int32_t page, const std::string& key) {
  const ui::Menu& m = ui::page(page);
  for (size_t r = 0; r < m.rows.size(); ++r)
    if (m.rows[r].key == key) return int32_t(r);
  return -1;
}

std::vector<AtOnce> atOnceSaves() {
  return {
      {"Key binding: a captured pad combo makes a new one",
       [](Refused&) { bindingPage(); },
       [](Refused&) {
         keybinds::registerPages();
         keybinds::startCapture(-1, 0, binding("Alt J"));
         keybinds::onCaptured(0x10000 | 0x1200);
       },
       "now runs", "keybind.1=none|RB+A|0|1|test|Alt J|Test"},
      {"Key binding: its key cleared", [](Refused&) { seedBinding(); },
       [](Refused&) {
         keybinds::registerPages();
         keybinds::startCapture(0, 0, keybinds::list()[0]);
         // Esc while the key is captured: the seed's Alt+J goes, and the binding itself stays,
         // written as none|none.
         keybinds::onCaptured(0x20000);
       },
       "no key or pad combo", "keybind.1=none|none|0|1|test|Alt J|Test"},
      {"Key binding: deleted", [](Refused&) { seedBinding(); },
       [](Refused&) {
         // Deletes by way of the pages: row 1 of the list is the first binding, its action selects
         // it, and Delete Binding is then run on the page it leads to.
         const int32_t list = keybinds::registerPages();
         ui::openPage(list);
         ui::page(list).rows[1].action();
         const int32_t page = ui::page(list).rows[1].targetPage;
         ui::openPage(page);
         ui::page(page).rows[size_t(rowOf(page, "Delete Binding"))].action();
       },
       "no longer bound", "\nkeybind.", true},
      {"Noclip Speed", [](Refused&) {},
       [](Refused&) {
         const int32_t page = ui::addPage("Noclip", "noclip_test");
         noclip::addRows(page);
         // The value is set first, as an edit of the row would do, and the row's action then saves
         // it.
         noclip::speed() = 2.5f;
         ui::page(page).rows[size_t(rowOf(page, "Noclip Speed"))].action();
       },
       nullptr, "noclip_speed=2.5000"},
      {"First Person in vehicles", [](Refused&) {},
       [](Refused&) {
         firstperson::inVehicles() = true;
         firstperson::saveSettings();
       },
       nullptr, "first_person_vehicles=1"},
      {"Speedometer position", [](Refused&) {},
       [](Refused&) {
         speedometer::settings().position = 2;
         speedometer::saveSettings();
       },
       nullptr, "speedo_pos=2"},
      {"Visuals: dead peds", [](Refused&) {},
       [](Refused&) {
         visuals::settings().pedDead = true;
         visuals::saveSettings();
       },
       nullptr, "vis_ped_dead=1"},
      {"Animal controls", [](Refused&) {},
       [](Refused&) {
         *animals::controlsOption() = false;
         animals::saveSettings();
       },
       nullptr, "animal_controls=0"},
      {"Auto Drive speed", [](Refused&) {},
       [](Refused&) {
         // Loaded first, so that the load can't replace the new speed with the stored one.
         autodrive::loadSettings();
         autodrive::speed() = 140;
         autodrive::applySettings();
       },
       nullptr, "auto_drive_speed=140"},
      {"Auto Drive style", [](Refused&) {},
       [](Refused&) {
         autodrive::loadSettings();
         autodrive::drive().style = 2;
         autodrive::applySettings();
       },
       nullptr, "auto_drive_style=2"},
      {"Wear Their Look: Match Body", [](Refused&) {},
       [](Refused&) {
         *wearlook::matchBodyOption() = false;
         wearlook::saveOptions();
       },
       nullptr, "\nmatch=0\n", false, L"wear_look.ini"},
      {"Wear Their Look: Keep It On", [](Refused&) {},
       [](Refused&) {
         *wearlook::keepItOnOption() = false;
         wearlook::saveOptions();
       },
       nullptr, "\nkeep=0\n", false, L"wear_look.ini"},
      {"Wear Their Look: Mode", [](Refused&) {},
       [](Refused&) {
         *wearlook::modeOption() = 1;
         wearlook::saveOptions();
       },
       nullptr, "\nmode=1\n", false, L"wear_look.ini"},
      {"Body Shape: a slider, written by its save", [](Refused&) {},
       [](Refused&) {
         bodyshape::loadIni();
         // Index 1 is the character whose keys start with lucia, so this size lands as
         // lucia.size=120.
         bodyshape::character(1).size = 120;
         bodyshape::saveIni();
       },
       nullptr, "lucia.size=120", false, L"bodyshape.ini"},
  };
}
}  // namespace

// Each save made at once, refused: no success shown, the file told once; the
// change on disk once the disk works again.
TEST_F(Refused, ASettingsSaveTheDiskRefusedShowsNoSuccessAndLandsOnceItWorks) {
  for (const AtOnce& a : atOnceSaves()) {
    SCOPED_TRACE(a.what);
    TearDown();
    SetUp();
    const std::wstring path = dataFile(a.file);
    const bool settingsFile = path == settings::iniPath();
    // Comes before seed, which may write the file itself.
    svcfx::writeSettings("kept_by_another=7\n");
    a.seed(*this);
    const std::string before = raw(path);
    // Guards the case itself: a line to be added must be missing now and one to be removed must be
    // there, or the check after the flush would prove nothing. gone is the expected answer for
    // both.
    ASSERT_EQ(has(before, a.line), a.gone) << before;
    ui::clearNotices();
    refuse(true);
    a.act(*this);
    waitWriterIdle();
    if (a.done) {
      EXPECT_EQ(noticesWith(a.done), 0) << "no success after a refused save";
    }
    EXPECT_EQ(noticesWith(kNotSaved + util::toUtf8(a.file) + ":"), 1) << "told with the warnings off";
    EXPECT_EQ(raw(path), before);
    refuse(false);
    // No second change is made: the flush alone has to bring the kept text to the disk.
    util::flushWrites();
    const std::string after = raw(path);
    EXPECT_EQ(has(after, a.line), !a.gone) << after;
    if (settingsFile) {
      EXPECT_TRUE(has(after, "kept_by_another=7")) << after;
    }
    EXPECT_EQ(noticesWith(kNotSaved), 1);
  }
}
