// The update check's state, its per-frame step and its thread.
#include <windows.h>

#include <atomic>
#include <cstring>

#include "core/process.h"
#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/site.h"
#include "core/updates.h"
#include "core/wine.h"

namespace updates {

// Asks the release sources in order for the latest tag, compares it with the running version and
// notifies the user when an update is out. tick drives this: once the delay is over it calls
// start, which launches checkThread; the thread fills g_tag and g_label and stores kFinished, and
// the first tick to see that calls report, which sets g_result. While the state is kChecking the
// two buffers belong to the thread, and its release store paired with the acquire load in tick
// hands them over. The results and flags are plain variables the thread doesn't touch.
Source sources[3] = {
    {L"git.lumicade.example", L"/api/v1/repos/Morvadel/Lumicade/releases/latest", "git.lumicade.example", false},
    {L"api.github.com", L"/repos/Morvadel/Lumicade/releases/latest", "GitHub", false},
    {L"github.com", L"/Morvadel/Lumicade/releases/latest", "GitHub (release page)", true},
};

namespace {
std::atomic<uint32_t> g_state{kNotStarted};
char g_tag[64];    // latest tag, empty: none found
char g_label[48];  // the source it came from
uint32_t g_result = kNothing;
uint32_t g_shown = kNothing;
double g_due = -1.0;
bool g_reported = false;
// Not cleared by checkAgain, so a repeated check logs its verdict again but doesn't repeat the
// notice.
bool g_notified = false;
bool g_setting = true;
HMODULE g_module = nullptr;

void copyCut(char* to, size_t size, const char* from) {
  size_t n = strlen(from);
  if (n >= size) n = size - 1;
  memcpy(to, from, n);
  to[n] = '\0';
}

const char* verdictText(int cmp) {
  return cmp > 0 ? "an update is out" : cmp == 0 ? "up to date" : "this build is newer";
}

DWORD WINAPI checkThread(LPVOID) {
  for (const Source& s : sources) {
    Response r;
    if (!httpGet(s.host, s.path, &r)) continue;
    std::string tag;
    bool found = false;
    if (s.redirect)
      found = r.status >= 300 && r.status <= 399 && tagFromLocation(r.location, &tag);
    else
      found = r.status == 200 && tagFromJson(r.body, &tag);
    Version v;
    // A source whose tag can't be read as a version counts as no answer, and the next one is
    // asked.
    if (found && parseVersion(tag, &v)) {
      copyCut(g_tag, sizeof g_tag, tag.c_str());
      copyCut(g_label, sizeof g_label, s.label);
      break;
    }
  }
  g_state.store(kFinished, std::memory_order_release);
  // Drops the module reference start took and ends the thread in one call, as the code could be
  // unmapped between two separate ones. It doesn't return, so objects with destructors must be
  // gone by here; those above end with the loop.
  FreeLibraryAndExitThread(g_module, 0);
}

void start() {
  g_reported = false;
  g_state.store(kChecking, std::memory_order_release);
  HMODULE module = nullptr;
  // Takes a reference on the module holding checkThread, so its code stays loaded while the thread
  // runs.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&checkThread),
                          &module)) {
    g_state.store(kFinished, std::memory_order_release);
    util::log("updates: couldn't start the check");
    return;
  }
  g_module = module;
  HANDLE thread = CreateThread(nullptr, 65536, checkThread, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) {
    FreeLibrary(module);
    g_state.store(kFinished, std::memory_order_release);
    util::log("updates: couldn't start the check");
    return;
  }
  SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
  CloseHandle(thread);
}

void report() {
  Version latest, own;
  // A start that failed also ends up here: the state is kFinished and the tag is empty.
  if (!g_tag[0] || !parseVersion(app::kVersion, &own) || !parseVersion(g_tag, &latest)) {
    g_result = kNothing;
    util::log("updates: no release version could be read (offline, or the servers didn't answer); nothing said");
    return;
  }
  const int cmp = compareVersions(latest, own);
  g_result = cmp > 0 ? kUpdateOut : kCurrent;
  util::log("updates: the latest release is %s (from %s), this is v%s: %s", g_tag, g_label, app::kVersion,
            verdictText(cmp));
  if (g_result != kUpdateOut || g_notified) return;
  g_notified = true;
  std::string fmt = i18n::tr(std::string("Lumicade %s is out (you have v%s): ") + app::kDownloadUrl +
                             ", or update.bat in the Lumicade folder");
  fmt = wine::adaptScriptNames(fmt);
  const std::string shown = displayTag();
  // Filled here, after the script names are adapted; notify gets the text.
  char text[512];
  snprintf(text, sizeof text, fmt.c_str(), shown.c_str(), app::kVersion);
  util::notify("%s", text);
}
}  // namespace

void tick(double now) {
  if (g_due < 0) g_due = now + 6.0;
  const uint32_t s = g_state.load(std::memory_order_acquire);
  if (s == kNotStarted) {
    // Only the start is held back: a check already running finishes and keeps its result, which
    // shows once the setting is on again.
    if (!g_setting) {
      g_shown = kNothing;
      return;
    }
    if (now >= g_due) start();
  } else if (s == kFinished && !g_reported) {
    g_reported = true;
    report();
  }
  g_shown = g_setting ? g_result : kNothing;
}

bool& checkSetting() { return g_setting; }

void checkAgain() {
  // The thread may be writing the tag and label now, so they can't be cleared under it.
  if (g_state.load(std::memory_order_acquire) == kChecking) return;
  g_result = kNothing;
  g_tag[0] = '\0';
  g_label[0] = '\0';
  // Due at once, without the 6 seconds of the first check.
  g_due = util::now();
  g_state.exchange(kNotStarted);
}

std::string displayTag() { return displayTagOf(g_tag); }

std::string statusText() {
  // A known result comes before the setting, so it still reads here when the setting is off,
  // unlike g_shown.
  if (g_result == kCurrent) return displayTag() + " " + i18n::tr("(up to date)");
  if (g_result == kUpdateOut) return displayTag() + " " + i18n::tr("(update out)");
  if (!g_setting) return i18n::tr("off");
  const uint32_t s = g_state.load(std::memory_order_acquire);
  if (s == kChecking) return i18n::tr("checking...");
  if (s == kFinished) return i18n::tr("couldn't check");
  return i18n::tr("soon");
}

uint32_t shownResult() { return g_shown; }
uint32_t state() { return g_state.load(std::memory_order_acquire); }
uint32_t result() { return g_result; }

void resetForTest() {
  g_state.store(kNotStarted);
  g_tag[0] = g_label[0] = '\0';
  g_result = g_shown = kNothing;
  g_due = -1.0;
  g_reported = g_notified = false;
  g_setting = true;
}

void setResultForTest(uint32_t result) { g_result = g_shown = result; }

}  // namespace updates
