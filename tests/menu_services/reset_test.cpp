// Reset Lumicade: the two-press confirm, the settings reset's backup folder,
// log line, reload and failures, and the characters reset's notices.
#include <windows.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "core/folders.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "core/text.h"
#include "hook_double.h"
#include "services/featurecalls.h"
#include "services/reset.h"
#include "services/settings.h"
#include "services_fixture.h"
#include "ui/menu.h"
#include "ui/theme.h"

namespace {
using svcfx::hasLog;
using svcfx::hasNotice;

// The time in seconds that the reset code reads through setClock(fakeClock). The tests move it by
// hand, so the 5 s confirm window is checked without waiting, and SetUp puts it back to 1000.0 so
// that no test starts from another's time.
double g_now = 1000.0;
double fakeClock() { return g_now; }
// The files a settings reset moves aside. The counts in the expected log lines add up to this
// list's length, such as 3 moved with training.ini held open, or 1 moved and 3 not there.
const wchar_t* const kFiles[] = {L"settings.ini", L"training.ini", L"bodyshape.ini", L"body_layers.ini"};
// The feature calls in the order they came, filled by the doubles that SetUp installs. Tests
// compare the order as well as the content.
std::vector<std::string> g_calls;

// Joins the name on directly, so dataFolder() has to end in a separator.
std::wstring data(const wchar_t* name) { return util::dataFolder() + name; }
bool exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }
// Leaves a small file behind, overwriting one already there. The handle is opened with share mode
// 0, so it has to be closed here: left open, it would keep the reset from moving the file.
void put(const wchar_t* name) {
  HANDLE h = CreateFileW(data(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(h, "x=1\n", 4, &n, nullptr);
  CloseHandle(h);
}
// The log line's backup folder: "Lumicade\backup\<name>".
std::wstring backupFolder() { return util::dataFolder() + L"backup\\" + util::toWide(reset::lastBackupText().substr(16)) + L"\\"; }

// Gives each test a fake clock, empty call records and none of the four settings files on disk.
// The feature calls are replaced by doubles that write down that they were called and switch
// nothing off.
struct Reset : svcfx::Services {
  void SetUp() override {
    svcfx::Services::SetUp();
    reset::resetState();
    reset::setClock(fakeClock);
    settings::resetFeatureCalls();
    g_calls.clear();
    g_now = 1000.0;
    hookdouble::reloads = 0;
    // A file left by an earlier test would shift the "moved" and "not there" counts. Deleting one
    // that is absent just fails, which is fine here.
    for (const wchar_t* f : kFiles) DeleteFileW(data(f).c_str());
    settings::FeatureCalls& c = settings::featureCalls();
    c.allOff = [] { g_calls.push_back("allOff"); };
    c.stopStayUndressed = [](const char* why) { g_calls.push_back(std::string("stay undressed off: ") + why); };
  }
  void TearDown() override {
    std::vector<std::wstring> paths;
    for (const wchar_t* f : kFiles) paths.push_back(data(f));
    // A settings reset leaves writes to these files held. Passing 0 ends the hold, so the next
    // test's saves reach the disk.
    util::holdWrites(paths, 0);
    // A test may end with its characters reset still queued, as the one about a reset already
    // running does. Such a job is run here, while the recording doubles are still installed, so
    // that it can't run inside the next test.
    while (jobs::runNext()) {
    }
    settings::resetFeatureCalls();
    reset::resetState();
    svcfx::Services::TearDown();
  }
  // Runs the action of the row with this label on a freshly built page, without selecting the row
  // first. ASSERT_GE needs a function that returns void and leaves just this function: after a
  // missing label the calling test goes on.
  static void press(const char* label) {
    const int32_t p = reset::registerPage();
    ui::buildPage(p);
    const int32_t r = ui::findRow(p, label);
    ASSERT_GE(r, 0) << label;
    ui::page(p).rows[size_t(r)].action();
  }
};

// Compared word for word with the notices on screen, so a change to the menu's wording has to be
// made here as well.
constexpr const char* kEverythingAgain =
    "Press Reset Everything again within 5 s: every setting back to its default and your characters back as they "
    "were";
constexpr const char* kSettingsAgain =
    "Press Reset Settings to Defaults again within 5 s: your current settings are backed up first";

// The steps share one armed state, so their order is part of the test. At 1004.0 the time would
// still be right for action 0, but action 1 arrives and is armed instead; its 5 s count from
// 1004.0, which makes 1008.9 good. Action 2, armed at 1010.0, is 5.5 s old at 1015.5 and starts
// over from there. 1015.5 and 1020.5 are exact as doubles, so their difference is exactly 5 and
// tests the inclusive limit.
TEST_F(Reset, ConfirmArmsOnceAndConfirmsWithinFiveSeconds) {
  struct Step {
    double at;
    int action;
    bool confirmed;
  } steps[] = {
      {1000.0, 0, false},  // armed
      {1004.0, 1, false},  // another row re-arms with that row
      {1008.9, 1, true},   // 4.9 s later: confirmed
      {1010.0, 2, false},  // armed
      {1015.5, 2, false},  // after 5 s: armed again
      {1020.5, 2, true},   // exactly 5 s: still in time
  };
  for (const Step& s : steps) {
    g_now = s.at;
    EXPECT_EQ(reset::confirm(s.action, "again"), s.confirmed) << s.at;
  }
}

// Covers a single press, then presses on two different rows. The clock runs 1000 (Settings), 1010
// (Everything), 1011 (Settings), 1012 (Settings), and just the last one has a press of the same
// row less than 5 s before it.
TEST_F(Reset, OnePressShowsOnlyThePressAgainNotice) {
  // The file has to be there first, or its survival after one press would prove nothing.
  put(L"settings.ini");
  press("Reset Settings to Defaults");
  EXPECT_EQ(svcfx::notices(), std::vector<std::string>{kSettingsAgain});
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(exists(data(L"settings.ini")));
  EXPECT_EQ(hookdouble::reloads, 0);

  // Everything, then Settings within 5 s: the second press arms Settings.
  g_now += 10;
  // The first press's notice goes, so that the list compared below holds exactly the next two.
  ui::clearNotices();
  press("Reset Everything");
  g_now += 1;
  press("Reset Settings to Defaults");
  // Reset Everything does its work in a queued job, so an empty queue shows that it didn't start.
  EXPECT_EQ(jobs::queued(), 0u) << "Reset Everything was not confirmed";
  EXPECT_EQ(svcfx::notices(), (std::vector<std::string>{kEverythingAgain, kSettingsAgain}));
  EXPECT_TRUE(exists(data(L"settings.ini")));
  g_now += 1;
  press("Reset Settings to Defaults");
  EXPECT_FALSE(exists(data(L"settings.ini"))) << "the second Settings press confirms";
  EXPECT_EQ(hookdouble::reloads, 1);
}

TEST_F(Reset, SettingsWhileACharactersResetRunsIsOnlyAToast) {
  // Queues the characters' job and leaves it there. Nothing in this test runs it, so running()
  // stays true through both presses.
  reset::startCharacters(false);
  ASSERT_TRUE(reset::running());
  ui::clearNotices();
  hookdouble::reset();
  put(L"settings.ini");
  press("Reset Settings to Defaults");
  g_now += 1;
  // This press is in time and would confirm, but the reset in progress turns it away: the file
  // stays and no reload is asked for.
  press("Reset Settings to Defaults");
  EXPECT_EQ(svcfx::notices().back(), "Reset Lumicade is already running");
  EXPECT_FALSE(hasLog("Reset Lumicade is already running")) << "an on-screen notice alone";
  EXPECT_TRUE(exists(data(L"settings.ini")));
  EXPECT_EQ(hookdouble::reloads, 0);
}

TEST_F(Reset, SettingsResetMovesTheFilesAsideAndReloads) {
  for (const wchar_t* f : kFiles) put(f);
  // Set away from Insert first, so that the 45 below can come from nothing but the reset.
  hookdouble::hookKeys[1] = 0x79;  // F10
  ASSERT_TRUE(reset::resetSettings());
  EXPECT_EQ(hookdouble::hookKeys[1], 45) << "the reload key back to Insert";
  // backupFolder() cuts 16 characters, the length of "Lumicade\backup\", off the last backup's
  // text, so it can be called only once a reset has run.
  const std::wstring folder = backupFolder();
  EXPECT_EQ(reset::lastBackupText().rfind("Lumicade\\backup\\reset-", 0), 0u) << reset::lastBackupText();
  for (const wchar_t* f : kFiles) {
    EXPECT_FALSE(exists(data(f)));
    EXPECT_TRUE(exists(folder + f));
  }
  EXPECT_TRUE(hasLog("reset: settings back to defaults: 4 files moved to " + reset::lastBackupText() +
                     " (0 not there), reloading Lumicade"));
  EXPECT_EQ(hookdouble::reloads, 1);
  // Of the feature calls, turning everything off comes first.
  EXPECT_EQ(g_calls.front(), "allOff");

  // Held: the menu's writes to the files are dropped until the reload.
  settings::save();
  EXPECT_FALSE(svcfx::settingsExists());

  // None there: 0 moved, 4 not there, and still a reload.
  std::vector<std::wstring> paths;
  for (const wchar_t* f : kFiles) paths.push_back(data(f));
  // Ends the hold from the first reset. The four files are already in the backup folder and the
  // save above was dropped, so the second reset finds none; had that save landed, it would count 1
  // moved and 3 not there.
  util::holdWrites(paths, 0);
  ASSERT_TRUE(reset::resetSettings());
  // lastBackupText() is read again here, because the second reset sets it anew.
  EXPECT_TRUE(hasLog("reset: settings back to defaults: 0 files moved to " + reset::lastBackupText() +
                     " (4 not there), reloading Lumicade"));
  EXPECT_EQ(hookdouble::reloads, 2);
  EXPECT_TRUE(hasNotice("Lumicade's settings are back to their defaults (the old ones are in " +
                        reset::lastBackupText() + "). Reloading Lumicade..."));
}

// With no reload coming, the hold goes at once: the menu's later saves land,
// and the player is told which file stayed (with the warnings off, the default).
TEST_F(Reset, AFileThatCannotBeMovedStopsTheReloadAndLetsTheSavesGo) {
  ui::warningNotifications = false;
  for (const wchar_t* f : kFiles) put(f);
  // Share mode 0 leaves out FILE_SHARE_DELETE, so Windows refuses to move the file while this
  // handle is open. The other three can still be moved.
  HANDLE held = CreateFileW(data(L"training.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(reset::resetSettings());
  // Closed before the write to training.ini further down, which the open handle would block too.
  CloseHandle(held);
  EXPECT_TRUE(hasLog("reset: could not move " + util::toUtf8(data(L"training.ini")) + " aside"));
  EXPECT_TRUE(hasLog("reset: settings back to defaults: 3 files moved to " + reset::lastBackupText() +
                     " (0 not there), reloading Lumicade"));
  EXPECT_TRUE(hasNotice("Reset Lumicade: a settings file couldn't be moved aside (see Torvalen.log): training.ini"));
  EXPECT_EQ(hookdouble::reloads, 0);
  EXPECT_FALSE(exists(data(L"settings.ini"))) << "the others stay moved";
  settings::save();
  EXPECT_TRUE(svcfx::settingsExists()) << "a later save lands";
  util::Ini training;
  util::iniSetInt(training, "kept", 1);
  EXPECT_TRUE(util::writeIni(training, data(L"training.ini"), nullptr));
  // The old "x=1" is gone: writeIni replaces the whole content, so the single line shows that this
  // write got through.
  EXPECT_EQ(util::readLines(data(L"training.ini")), (std::vector<std::string>{"kept=1"})) << "not held";
}

TEST_F(Reset, AHookThatCannotReloadHoldsWritesForTheRun) {
  // The reset still counts as done and returns true, as the file was moved. The hold stays on
  // because a save later in this run would bring back the settings.ini that was just moved away.
  hookdouble::canReload = false;
  put(L"settings.ini");
  ASSERT_TRUE(reset::resetSettings());
  EXPECT_TRUE(hasLog("reset: settings back to defaults: 1 file moved to " + reset::lastBackupText() +
                     " (3 not there), this Torvalen can't reload plugins: at the next game start"));
  EXPECT_TRUE(hasNotice("Lumicade's settings are back to their defaults (the old ones are in " +
                        reset::lastBackupText() + "). Restart the game to finish: until then nothing is saved"));
  EXPECT_EQ(hookdouble::reloads, 0);
  settings::save();
  EXPECT_FALSE(svcfx::settingsExists()) << "nothing written again this run";
}

// The number of characters put back picks the notice. At 0 it also matters whether a restore point
// exists: with one, the player is told to try again; without one, to play both characters first.
TEST_F(Reset, CharactersResetNotices) {
  struct Case {
    int restored;
    bool point;
    const char* notice;
  } cases[] = {
      {2, true, "Reset Lumicade: Jason and Lucia are back as they were. Save the game so it sticks"},
      {1, true, "Reset Lumicade: your character is back as they were. Save the game so it sticks"},
      {0, true,
       "Reset Lumicade: the characters couldn't be put back now (see the message before). Try again as Jason or "
       "Lucia"},
      {0, false,
       "Reset Lumicade: no restore point kept yet, so the characters weren't changed. Play Jason and Lucia for a "
       "few seconds first"},
  };
  // Static, so that the lambdas below can read the current case without capturing anything.
  static int restored = 0;
  static bool point = false;
  for (const Case& c : cases) {
    restored = c.restored;
    point = c.point;
    // Answers -1 unless the first good points are asked for, so a call with the wrong flag would
    // show up in both the notice and the log line.
    settings::featureCalls().restoreBoth = [](bool firstGood) { return firstGood ? restored : -1; };
    // Says yes for number 1 alone, so the {0, true} case passes only if the code asks about that
    // character too.
    settings::featureCalls().hasPoint = [](int who) { return point && who == 1; };
    g_calls.clear();
    reset::startCharacters(false);
    EXPECT_TRUE(reset::running());
    ASSERT_TRUE(jobs::runNext());
    EXPECT_FALSE(reset::running());
    EXPECT_EQ(svcfx::notices().back(), c.notice);
    EXPECT_TRUE(hasLog("reset: characters back to their first good points: " + std::to_string(c.restored)));
    EXPECT_EQ(g_calls, std::vector<std::string>{"stay undressed off: you reset your characters"})
        << "no settings reset";
  }
  // Unset (no restore points in this build): the no-point notice.
  settings::resetFeatureCalls();
  // With the doubles gone the outcome has to match cases[3], the {0, false} row. The index must
  // follow if the table is reordered.
  reset::startCharacters(false);
  ASSERT_TRUE(jobs::runNext());
  EXPECT_EQ(svcfx::notices().back(), cases[3].notice);
}

// With true, one queued job does both halves. The expected calls give the order: stay undressed is
// stopped for the characters first, and allOff comes from the settings reset after them.
TEST_F(Reset, EverythingRunsTheSettingsResetAfterTheCharacters) {
  put(L"bodyshape.ini");
  reset::startCharacters(true);
  EXPECT_TRUE(exists(data(L"bodyshape.ini"))) << "queued, not run";
  ASSERT_TRUE(jobs::runNext());
  EXPECT_FALSE(exists(data(L"bodyshape.ini")));
  EXPECT_EQ(hookdouble::reloads, 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"stay undressed off: you reset your characters", "allOff"}));
}

}  // namespace
