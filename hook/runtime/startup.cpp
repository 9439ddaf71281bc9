// Start-up: DllMain's work, the second-copy rule, the init thread, the
// anti-cheat check and the check for other copies.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <mutex>
#include <vector>

#include <MinHook.h>
#include "codewrite.h"
#include "console.h"
#include "core.h"
#include "crash.h"
#include "events.h"
#include "flowrunner.h"
#include "image.h"
#include "input.h"
#include "keynames.h"
#include "natives.h"
#include "overlay.h"
#include "patterns.h"
#include "pipe.h"
#include "plugins.h"
#include "torvalen.h"

#ifndef TORVALEN_POLL_WAIT_MS
#define TORVALEN_POLL_WAIT_MS 100
#endif

namespace core {
namespace {
HMODULE selfModule = nullptr;
std::wstring folder;
std::wstring fileName;
// Set in attach before it creates the init thread, which is why a plain byte is enough for
// initThread to read.
uint8_t staysOffFlag = 0;
uint8_t nameDiffersFlag = 0;
std::atomic<uint8_t> standingDownFlag{0};
// Guards reportedCopies, since both the init thread and the tick call checkOtherCopies.
std::mutex copiesMutex;
std::vector<HMODULE> reportedCopies;

constexpr DWORD kPollWaitMs = TORVALEN_POLL_WAIT_MS;
// 6000 waits of 100 ms make the 10 minutes named in initThread's log line; another
// TORVALEN_POLL_WAIT_MS changes that time but not the text.
constexpr int kPollWaits = 6000;

std::wstring modulePath(HMODULE m) {
  wchar_t buf[1024];
  DWORD n = GetModuleFileNameW(m, buf, 1024);
  // A return equal to the buffer size means the path was cut off, so that counts as a failure and
  // gives an empty string, as 0 does.
  return n && n < 1024 ? std::wstring(buf, n) : std::wstring();
}

std::wstring folderOf(const std::wstring& path) {
  size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

struct IntCall {
  int (*fn)();
  int result;
};
void callInt(void* p) {
  IntCall* c = (IntCall*)p;
  c->result = c->fn();
}
// Gives 0 both when the export is missing and when the call faults, so callers see such a module
// as the lowest version.
int guardedVersion(HMODULE m) {
  IntCall c{(int (*)())(void*)GetProcAddress(m, "getHookVersion"), 0};
  if (!c.fn || callGuarded(callInt, &c)) return 0;
  return c.result;
}

struct LineCall {
  void (*fn)(const char*);
  const char* text;
};
void callLine(void* p) {
  LineCall* c = (LineCall*)p;
  c->fn(c->text);
}

std::string asiBeside(const std::wstring& dir) {
  std::string list;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*.asi").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return list;
  do {
    if (!list.empty()) list += ", ";
    list += toUtf8(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return list;
}

// The first module other than this one whose file is named Torvalen.dll
// (GetModuleHandleW may give this copy itself under some loaders).
HMODULE firstOtherHook(HMODULE me) {
  HMODULE mods[1024];
  DWORD needed = 0;
  if (!EnumProcessModules(GetCurrentProcess(), mods, sizeof mods, &needed)) return nullptr;
  size_t count = needed / sizeof(HMODULE);
  // needed counts the bytes for all modules, even those that did not fit, so without the cap the
  // loop would run past the end of mods.
  if (count > 1024) count = 1024;
  for (size_t i = 0; i < count; ++i) {
    if (mods[i] == me) continue;
    std::wstring path = modulePath(mods[i]);
    size_t cut = path.find_last_of(L"\\/");
    if (_wcsicmp(path.c_str() + (cut == std::wstring::npos ? 0 : cut + 1), L"Torvalen.dll") == 0) return mods[i];
  }
  return nullptr;
}

bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
}  // namespace

// Fills the module, path and flag variables, opens the log and only then starts the thread,
// because initThread depends on them. A thread created during DllMain does not run until the
// loader is done, so the slow work belongs in initThread, not here.
void attach(HMODULE module) {
  selfModule = module;
  DisableThreadLibraryCalls(module);
  wchar_t buf[260];
  DWORD n = GetModuleFileNameW(module, buf, 260);
  std::wstring path(buf, n < 260 ? n : 0);
  size_t cut = path.find_last_of(L"\\/");
  folder = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
  fileName = cut == std::wstring::npos ? path : path.substr(cut + 1);
  nameDiffersFlag = _wcsicmp(fileName.c_str(), L"Torvalen.dll") != 0;
  HMODULE first = firstOtherHook(module);
  staysOffFlag = nameDiffersFlag || first;

  std::wstring logPath = folder + L"\\Torvalen.log";
  if (staysOffFlag) {
    size_t dot = fileName.find_last_of(L'.');
    std::wstring stem = dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
    // A copy that stays off logs to a file of its own name. Torvalen2.dll gives Torvalen2.log, but
    // a stem of Torvalen would collide with the running copy's log, so Torvalen.dll gives
    // Torvalen.dll.log.
    std::wstring x = _wcsicmp(stem.c_str(), L"Torvalen") == 0 ? fileName : stem;
    logPath = folder + L"\\" + x + L".log";
  }
  openLog(logPath);
  log("Torvalen %d.%d.%d (%s %s) in %s", kVersionMajor, kVersionMinor, kVersionPatch, kChannel, kBuildTag,
      toUtf8(folder).c_str());
  if (staysOffFlag) {
    std::wstring firstPath = first ? modulePath(first) : std::wstring();
    log("this copy (%s) stays off: plugins use only the first Torvalen loaded as Torvalen.dll (%s)",
        toUtf8(fileName).c_str(), firstPath.empty() ? "none loaded yet" : toUtf8(firstPath).c_str());
    if (firstPath.empty()) log("remove this file, or rename it Torvalen.dll if it is your only Torvalen");
  }
  HANDLE t = CreateThread(nullptr, 0, initThread, nullptr, 0, nullptr);
  if (t) CloseHandle(t);
}

HMODULE self() { return selfModule; }
const std::wstring& hookDir() { return folder; }
// Sets only the module and folder: the file name, flags, log and init thread stay as they were.
void adopt(HMODULE module, const std::wstring& dir) {
  selfModule = module;
  folder = dir;
}
std::wstring iniPath() { return folder + L"\\Torvalen.ini"; }
bool staysOff() { return staysOffFlag; }
bool nameDiffers() { return nameDiffersFlag; }
bool standingDown() { return standingDownFlag.load(std::memory_order_relaxed) != 0; }
void standDown() { standingDownFlag = 1; }

// GetModuleHandleW only looks at modules already loaded and loads nothing itself. The returned
// name is a string literal, so callers may keep the pointer.
const wchar_t* antiCheatModule() {
  static const wchar_t* const kNames[] = {L"BEClient_x64.dll", L"BEClient.dll", L"EasyAntiCheat_EOS.dll",
                                          L"EasyAntiCheat_x64.dll", L"EasyAntiCheat.dll"};
  for (const wchar_t* n : kNames)
    if (GetModuleHandleW(n)) return n;
  return nullptr;
}

// Runs in the copy that stays off and tells the user, in both logs, which file to remove. With no
// other module of that name there is nothing to compare, and attach has already logged what to do.
void reportSecondCopy() {
  HMODULE m = firstOtherHook(selfModule);
  if (!m) return;
  const std::string mPath = toUtf8(modulePath(m));
  auto lineFn = (void (*)(const char*))(void*)GetProcAddress(m, "logLine");
  if (!lineFn || !GetProcAddress(m, "getHookVersion")) {
    log("%s is another program named Torvalen.dll, not Torvalen: plugins can't load under it. Move that file out of "
        "the way%s",
        mPath.c_str(), nameDiffersFlag ? ", and rename this one Torvalen.dll" : ", not this one");
    return;
  }
  const unsigned v = (unsigned)guardedVersion(m);
  // A module without getHookBuild counts as older, whatever its version number says.
  const bool older = v < (unsigned)kVersion || !GetProcAddress(m, "getHookBuild");
  const std::wstring mFolder = folderOf(modulePath(m));
  std::string asis;
  if (_wcsicmp(folder.c_str(), mFolder.c_str()) != 0) asis = asiBeside(folder);
  const std::string myPath = toUtf8(folder + L"\\" + fileName);
  char build[64];
  getHookBuild(build, sizeof build);
  char msg[2072];
  // Despite its name, writes only through the other module's logLine; this copy's own log gets its
  // lines from the separate log calls. The guard keeps a fault in that module from ending this
  // thread.
  auto both = [&](const char* text) {
    LineCall c{lineFn, text};
    callGuarded(callLine, &c);
  };
  if (older) {
    // The version packs major, minor and patch: 0x010203 shifts and masks to 1.2.3.
    snprintf(msg, sizeof msg,
             "%s (Torvalen %u.%u.%u) loaded first, so plugins use it, and %s (%s) stays off: remove or move the "
             "first%s%s",
             mPath.c_str(), v >> 16, (v >> 8) & 255, v & 255, myPath.c_str(), build,
             nameDiffersFlag ? ", and rename the second Torvalen.dll" : ", and the second runs",
             fileExists(mFolder + L"\\Grimtide.asi")
                 ? ". But Grimtide.asi beside the first needs that one: to keep Saltmire Wake, remove the second instead"
                 : "");
    log("%s", msg);
  } else {
    snprintf(msg, sizeof msg, "A second Torvalen (%s, %s) is loaded and stays off: remove it", myPath.c_str(), build);
    log("remove this file");
  }
  both(msg);
  if (!asis.empty()) {
    std::string text = older ? "The plugins beside the second (" + asis + ") load once it runs"
                             : "Torvalen does not load the plugins beside it (" + asis + "): move them to " +
                                   toUtf8(mFolder);
    log("%s", text.c_str());
    both(text.c_str());
  }
}

// Finds copies by their exports, so a renamed file is caught as well. A module handle is reported
// once: the first call that sees it includes it in the returned count, and later calls skip it
// through reportedCopies, which matters because the tick repeats this check about every 5 s.
size_t checkOtherCopies() {
  std::lock_guard<std::mutex> lock(copiesMutex);
  HMODULE mods[1024];
  DWORD needed = 0;
  if (!EnumProcessModules(GetCurrentProcess(), mods, sizeof mods, &needed)) return 0;
  size_t count = needed / sizeof(HMODULE);
  if (count > 1024) count = 1024;
  size_t added = 0;
  for (size_t i = 0; i < count; ++i) {
    HMODULE m = mods[i];
    if (m == selfModule || !GetProcAddress(m, "scriptRegister") || !GetProcAddress(m, "getHookVersion")) continue;
    bool known = false;
    for (HMODULE r : reportedCopies) known = known || r == m;
    if (known) continue;
    reportedCopies.push_back(m);
    ++added;
    const std::string path = toUtf8(modulePath(m));
    const unsigned v = (unsigned)guardedVersion(m);
    if (v > (unsigned)kVersion && GetProcAddress(m, "getHookBuild"))
      log("A newer Torvalen (%s, %u.%u.%u) is loaded and stays off while this one runs: put it in place of this one, "
          "named Torvalen.dll",
          path.c_str(), v >> 16, (v >> 8) & 255, v & 255);
    else
      log("A second Torvalen (%s) is loaded: remove it", path.c_str());
    showNotification("A second Torvalen is loaded: see Torvalen.log");
  }
  return added;
}

// Creates the hook switched off, hands over what the detour needs, then switches it on. The order
// matters: tickDetour goes through the trampoline from the first call after the hook is on.
bool hookTick(void* ped, void* frames, void* tid) {
  void* trampoline = nullptr;
  MH_STATUS st = MH_CreateHook(ped, (void*)&tickDetour, &trampoline);
  if (st == MH_OK) {
    setTickHandlers(frames, tid, trampoline);
    // PLAYER_PED_ID called through the native table now goes to the trampoline, past the detour.
    // On failure ped goes back in before the hook is removed, so the table does not keep pointing
    // at the trampoline of a removed hook.
    natives::setHandler(natives::kPlayerPedId, trampoline);
    // A hold a thread refused is tried again: without the tick nothing runs.
    st = codewrite::retried(codewrite::enable, ped, codewrite::kStartRetryMs);
    if (st != MH_OK) {
      natives::setHandler(natives::kPlayerPedId, ped);
      codewrite::remove(ped);  // not on: no thread is inside it
    }
    if (st == MH_ERROR_MEMORY_ALLOC) {
      log("hooking the tick failed (a thread of the game could not be held to switch it on, tried for %u s): "
          "Torvalen stays off",
          codewrite::kStartRetryMs / 1000);
      return false;
    }
  }
  if (st != MH_OK) log("hooking the tick failed (%s): Torvalen stays off", MH_StatusToString(st));
  return st == MH_OK;
}

// Each early return leaves the tick unhooked and loads no plugin. The steps build on the ones
// before: image, handlers, build, patterns, hook, then plugins.
DWORD WINAPI initThread(void*) {
  if (staysOffFlag) {
    reportSecondCopy();
    return 0;
  }
  crash::install(folder + L"\\Torvalen-crash.txt");
  readConfig();
  const std::wstring ini = iniPath();
  if (GetPrivateProfileIntW(L"debug", L"perf_log", 0, ini.c_str()) != 0) {
    setPerf(true);
    log("perf: on (Torvalen.ini [debug] perf_log=1): the game thread's share and the overlay's repaints, every 10 s");
  }
  if (GetPrivateProfileIntW(L"pipe", L"on", 0, ini.c_str()) != 0) pipe::start();

  for (int n = 0;; ++n) {
    if (image::findGame()) {
      const size_t bound = natives::bindAll();
      // Only a main module is judged by its handler count: with fewer than 1000 it is rejected and
      // its handlers are cleared before the search goes on. An image found in another way is
      // accepted whatever the count.
      if (!(image::foundAsMainModule() && bound < 1000)) break;
      log("the main module (%ls) has %zu native handlers, so it is not the game: waiting for the layer to map it",
          image::name().c_str(), bound);
      image::rejectMainModule();
      natives::clearHandlers();
    }
    if (n == kPollWaits) {
      log("no game image (a module naming game_*_master.pdb, a victory-image-* / darner-image-* / larp-image-* "
          "module, or a main module of 64 MB or more) after 10 minutes: Torvalen stays off");
      return 0;
    }
    Sleep(kPollWaitMs);
  }
  natives::publish();

  // Comes before any hook is made; once the tick runs, it repeats the check about every 5 s for a
  // module loaded later.
  if (const wchar_t* ac = antiCheatModule()) {
    log("anti-cheat %ls in the process: Torvalen stays off (offline story mode only)", ac);
    return 0;
  }

  const uint32_t build = image::identifyBuild();
  const BuildInfo* known = knownBuild();
  char buildName[96];
  snprintf(buildName, sizeof buildName, "%s", known ? known->name : "UNKNOWN build: natives bind by id, may still work");
  log("game image at %p (%ls, found by %s), build %u (%s)", image::base(), image::name().c_str(), image::foundBy(),
      build, buildName);
  log("natives bound: %zu", natives::boundCount());
  if (known && known->idMapRows > 0) {
    size_t added = natives::applyIdMap(known->idMap, known->idMapRows);
    log("natives bound by their 1.0.2.1 id: %zu of %zu", added, known->idMapRows);
  }

  patterns::resolveAll();
  events::setAutosaveSource(autosaveRunning);
  events::setFlowStateSource(flow::flowFacts);
  natives::buildIndexes();

  void* ped = natives::handler(natives::kPlayerPedId);
  void* frames = natives::handler(natives::kGetFrameCount);
  void* tid = natives::handler(natives::kGetIdOfThisThread);
  // All three are needed: the first is the function to hook, and tick calls the other two to learn
  // the frame and the script thread.
  if (!ped || !frames || !tid) {
    log("PLAYER_PED_ID, GET_FRAME_COUNT or GET_ID_OF_THIS_THREAD missing: Torvalen stays off");
    return 0;
  }

  codewrite::start();
  MH_STATUS st = MH_Initialize();
  if (st != MH_OK) {
    log("MinHook did not start (%s): Torvalen stays off", MH_StatusToString(st));
    return 0;
  }
  // From here the game thread can tick while this thread is still working; tick holds back plugin
  // delivery until the first load pass is over.
  if (!hookTick(ped, frames, tid)) return 0;
  log("tick on PLAYER_PED_ID at game+0x%llX", (unsigned long long)((uintptr_t)ped - (uintptr_t)image::base()));

  input::install();
  overlay::startThread();
  console::registerScript();

  plugins::setupCopies();
  AddDllDirectory(folder.c_str());
  plugins::loadAll();
  checkOtherCopies();
  log("ready: console key %s, plugin reload key %s (Torvalen.ini [keys] console_key, reload_key)",
      hookKeyName(0).c_str(), hookKeyName(1).c_str());
  return 0;
}
}  // namespace core
