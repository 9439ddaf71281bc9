// The Reset Lumicade page and its two resets.
#include "services/reset.h"

#include <windows.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "core/clock.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "services/featurecalls.h"
#include "services/settingspages.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"

namespace reset {

namespace {
constexpr int kInsert = 45;
constexpr double kConfirmSeconds = 5.0;
// Lengths handed to holdWrites for the four files: the short one when a plugin reload follows, the
// huge one when none can, so that nothing is saved for the rest of the run. A length of 0 lifts
// the hold again.
constexpr double kHoldForReload = 120.0;
constexpr double kHoldForRun = 1e12;
// File names inside the data folder. resetSettings builds its paths in this same order and uses
// one index for both, and its success test compares against kFileCount, so a name added here is
// backed up and counted without other changes.
const wchar_t* const kFiles[] = {L"settings.ini", L"training.ini", L"bodyshape.ini", L"body_layers.ini"};
constexpr int kFileCount = sizeof kFiles / sizeof kFiles[0];

int32_t g_page = -1;
// The action waiting for its second press: 0 everything, 1 settings, 2 characters, -1 none. There
// is one slot, so pressing another action disarms the first.
int g_armed = -1;
double g_armedAt = 0.0;
// Set by startCharacters before the job is queued; cleared at the end of charactersJob, or at once
// when the queue refuses the job. While it is true, the page's three resets are refused.
bool g_running = false;
std::string g_lastBackup;
double (*g_clock)() = util::now;

// Gives "reset-" plus local date and time to the second, 21 characters in the 32 of the buffer, or
// plain "reset" when the time can't be had. The name is ASCII, so widening it char by char is
// enough.
std::wstring backupName() {
  char name[32] = "reset";
  const time_t t = time(nullptr);
  struct tm local;
  if (t != (time_t)-1 && localtime_s(&local, &t) == 0) {
    // When strftime returns 0 the buffer's content is undefined, so the fallback name is written
    // again.
    if (strftime(name, sizeof name, "reset-%Y%m%d-%H%M%S", &local) == 0) strcpy(name, "reset");
  }
  return std::wstring(name, name + strlen(name));
}

// The queued part of a characters reset. The count from restoreBoth picks the message: above 0 the
// characters are back, 0 with a restore point kept asks for another try, 0 without one says there
// was nothing to go back to. With everything set, the settings reset follows whatever the count,
// and comes last because it may ask for a reload.
void charactersJob(bool everything) {
  settings::call::stopStayUndressed("you reset your characters");
  const int n = settings::call::restoreBoth(true);
  util::log("reset: characters back to their first good points: %d", n);
  if (n > 0)
    util::notify("Reset Lumicade: %s back as they were. Save the game so it sticks",
                 i18n::tr(n > 1 ? "Jason and Lucia are" : "your character is").c_str());
  else if (settings::call::hasPoint(0) || settings::call::hasPoint(1))
    util::notifyResult(
        "Reset Lumicade: the characters couldn't be put back now (see the message before). Try again as Jason or "
        "Lucia");
  else
    util::notify(
        "Reset Lumicade: no restore point kept yet, so the characters weren't changed. Play Jason and Lucia for a "
        "few seconds first");
  if (everything) resetSettings();
  g_running = false;
}
}  // namespace

int32_t registerPage() {
  // The kept number counts only while it still names a page with this id; otherwise the page is
  // added anew.
  if (g_page >= 0 && g_page < ui::pageCount() && ui::page(g_page).id == "reset_lumicade") return g_page;
  g_page = ui::addPage("Reset Lumicade", "reset_lumicade");
  ui::page(g_page).remember = false;
  ui::page(g_page).builder = buildPage;
  return g_page;
}

void buildPage(ui::Menu& m) {
  m.addAction("Reset Everything",
              "Every setting back to default, and Jason and Lucia back as they were before Lumicade. Settings are "
              "backed up first; your saves stay. Press twice.",
              [] {
                if (confirm(0,
                            "Press Reset Everything again within 5 s: every setting back to its default and your "
                            "characters back as they were"))
                  startCharacters(true);
              });
  m.addAction("Reset Settings to Defaults",
              "Every option, hotkey, key binding, the menu's look and Body Shape back to how Lumicade comes. Old "
              "settings are backed up and Lumicade reloads. Press twice.",
              [] {
                if (!confirm(1,
                             "Press Reset Settings to Defaults again within 5 s: your current settings are backed up "
                             "first"))
                  return;
                // This action calls resetSettings directly, not through startCharacters, so it
                // needs its own check that no characters reset is queued or running.
                if (g_running) {
                  util::toast("Reset Lumicade is already running");
                  return;
                }
                resetSettings();
              });
  m.addAction("Reset Characters to Original",
              "Jason and Lucia back as they were before Lumicade: no model or look, Body Shape off, restored from "
              "their first good point. Settings stay. Press twice.",
              [] {
                if (confirm(2,
                            "Press Reset Characters to Original again within 5 s: Jason and Lucia go back to their "
                            "first good look"))
                  startCharacters(false);
              });
  m.addInfo("What Stays",
            "Your saved outfits, NPCs, vehicles, places, loadouts and looks always stay. Game progress (cash, "
            "training, story) is never set back.",
            [] { return g_lastBackup; });
}

bool confirm(int action, const char* message) {
  const double now = g_clock();
  // The limit is inclusive: armed at 10.0, a press at 15.0 confirms, while one at 15.1 arms again
  // and repeats the message. Confirming disarms, so a third press starts over.
  if (g_armed == action && now - g_armedAt <= kConfirmSeconds) {
    g_armed = -1;
    return true;
  }
  g_armed = action;
  g_armedAt = now;
  util::notify("%s", i18n::tr(message).c_str());
  return false;
}

void startCharacters(bool everything) {
  if (g_running) {
    util::toast("Reset Lumicade is already running");
    return;
  }
  // Set before enqueue, as the job clears it when done. The two calls below take effect now, even
  // if the queue then refuses the job.
  g_running = true;
  settings::call::resetCharacters();
  settings::call::clearLocks();
  const std::string name = i18n::tr("Resetting your characters");
  if (!jobs::enqueue(name.c_str(), [everything] { charactersJob(everything); })) {
    // Without this a refused job would leave the flag set, and every later reset would be turned
    // away as already running.
    g_running = false;
    util::notify("Reset Lumicade: busy, try again in a moment");
  }
}

// Runs from its own menu action or at the end of charactersJob. The order matters: features are
// switched off first, then writes are held, then the files are moved, so that a save can't put a
// file back at its old place before the reload.
bool resetSettings() {
  settings::allOffSequence();
  settings::call::postBareEvent(5);
  settings::call::putOwnBodyBack();
  settings::call::clearLocks();
  if (ui::hookCanSetKey() && ui::hookKey(1) != kInsert) ui::setHookKey(1, kInsert);

  const std::wstring data = util::dataFolder();
  std::vector<std::wstring> paths;
  for (const wchar_t* f : kFiles) paths.push_back(data + f);
  const bool canReload = ui::hookCanReload();
  util::holdWrites(paths, canReload ? kHoldForReload : kHoldForRun);

  const std::wstring name = backupName();
  const std::wstring folder = data + L"backup\\" + name + L"\\";
  // CreateDirectoryW makes one level at a time, so the parent comes first. The results aren't
  // checked: a folder already there is fine, and one that couldn't be made shows up as failed
  // moves below.
  CreateDirectoryW((data + L"backup").c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);

  int moved = 0, notThere = 0;
  std::string failed;
  for (int i = 0; i < kFileCount; ++i) {
    // A missing file counts towards success, as there is nothing to move aside.
    if (!util::fileExists(paths[(size_t)i])) {
      ++notThere;
      continue;
    }
    // The flags allow a copy when the folder lies on another volume, and replace a file of the
    // same name, which can happen when two resets get the same folder name.
    if (MoveFileExW(paths[(size_t)i].c_str(), (folder + kFiles[i]).c_str(),
                    MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING))
      ++moved;
    else {
      util::log("reset: could not move %s aside", util::toUtf8(paths[(size_t)i]).c_str());
      failed += (failed.empty() ? "" : ", ") + util::toUtf8(kFiles[i]);
    }
  }
  g_lastBackup = "Lumicade\\backup\\" + util::toUtf8(name);
  util::log("reset: settings back to defaults: %d file%s moved to %s (%d not there)%s", moved, moved == 1 ? "" : "s",
            g_lastBackup.c_str(), notThere,
            canReload ? ", reloading Lumicade" : ", this Torvalen can't reload plugins: at the next game start");
  // With 3 moved and 1 not there the sum is 4 and the reset is complete; with 2 moved, 1 not there
  // and 1 failed it is 3, so the hold is lifted and no reload is asked for.
  if (moved + notThere < kFileCount) {
    // No reload follows: the menu goes on saving its files as before.
    util::holdWrites(paths, 0);
    util::notifyUnsaved("Reset Lumicade: a settings file couldn't be moved aside (see Torvalen.log): %s",
                        failed.c_str());
    return false;
  }
  if (canReload) {
    util::notify("Lumicade's settings are back to their defaults (the old ones are in %s). Reloading Lumicade...",
                 g_lastBackup.c_str());
    ui::requestPluginReload();
  } else {
    util::notify(
        "Lumicade's settings are back to their defaults (the old ones are in %s). Restart the game to finish: until "
        "then nothing is saved",
        g_lastBackup.c_str());
  }
  return true;
}

const std::string& lastBackupText() { return g_lastBackup; }
bool running() { return g_running; }
void setClock(double (*clock)()) { g_clock = clock ? clock : util::now; }

// Forgets the page number too, so the next registerPage adds a page instead of returning the old
// one.
void resetState() {
  g_page = -1;
  g_armed = -1;
  g_armedAt = 0.0;
  g_running = false;
  g_lastBackup.clear();
  g_clock = util::now;
}

}  // namespace reset
