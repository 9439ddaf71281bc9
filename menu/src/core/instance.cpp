// The one-copy record: claim, heartbeat, takeover, release and the module scan.
#include "core/instance.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/process.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/text.h"

namespace instance {

namespace {
// Keeps one copy of the menu running per process by means of a named shared memory block whose
// owner word holds the running copy's token. claim takes that word or waits, heartbeat advances a
// counter the waiting copies watch, and release clears the word. When the counter stands still for
// long enough, a waiting copy swaps its own token in. The running copy also scans the loaded
// modules on a schedule, stops copies that lack this check and tells listeners about other modules
// in its folder.
struct SeenModule {
  uintptr_t base;
  std::wstring path;
};

SharedBlock* g_view = nullptr;
HANDLE g_mapping = nullptr;
// The module's address, which no other module loaded in the process shares. 0 is kept for "nobody"
// in the record.
int64_t g_token = 0;
bool g_owner = false;
// Checks in a row in which the owner's heartbeat had not moved.
int g_unchanged = 0;
// A counter that starts at 0 and only grows never equals -1, so the first check always counts as a
// change.
int64_t g_lastHeartbeat = -1;
double g_nextScan = 0.0;
double g_scanBase = 0.0;
std::wstring g_ownPath;
std::vector<SeenModule> g_seen;
bool g_hookCopiesWarned = false;
std::wstring g_testRecordName;

int64_t* word(volatile int64_t* w) { return const_cast<int64_t*>(w); }
// Swapping 0 for 0 changes nothing and returns the current value, which makes it an atomic read.
int64_t load(volatile int64_t* w) { return InterlockedCompareExchange64(word(w), 0, 0); }

// Full path of a module in 260 units; empty when it does not fit.
std::wstring modulePath(HMODULE m) {
  wchar_t path[260];
  DWORD n = GetModuleFileNameW(m, path, 260);
  if (n == 0 || n >= 260) return {};
  return std::wstring(path, n);
}

void takeIdentity() {
  g_token = reinterpret_cast<int64_t>(app::module());
  // The address of this copy's own variable is nonzero and differs between copies, so it can stand
  // in as a token.
  if (!g_token) g_token = reinterpret_cast<int64_t>(&g_view);
  g_ownPath = modulePath(static_cast<HMODULE>(app::module()));
}

// The first copy creates the mapping and later ones open the same one by name. New pages are zero,
// so a fresh record reads as owned by nobody. On failure neither the mapping nor the view stays
// set.
bool openRecord() {
  const std::wstring name = g_testRecordName.empty() ? recordName() : g_testRecordName;
  g_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedBlock), name.c_str());
  if (!g_mapping) {
    util::log("instance: no shared memory (Windows error %lu): running without the one-copy check",
              (unsigned long)GetLastError());
    return false;
  }
  g_view = static_cast<SharedBlock*>(MapViewOfFile(g_mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                                   sizeof(SharedBlock)));
  if (!g_view) {
    // Read before CloseHandle, which could replace the error code.
    const DWORD error = GetLastError();
    CloseHandle(g_mapping);
    g_mapping = nullptr;
    util::log("instance: no shared memory (Windows error %lu): running without the one-copy check",
              (unsigned long)error);
    return false;
  }
  return true;
}

// Succeeds only while the owner is still the one the caller saw, so of two copies trying at once
// just one wins. The added heartbeat makes the other waiting copies start their count again.
bool takeOver(int64_t expected) {
  if (InterlockedCompareExchange64(word(&g_view->owner), g_token, expected) != expected) return false;
  InterlockedIncrement64(word(&g_view->heartbeat));
  InterlockedIncrement64(word(&g_view->handOvers));
  // At most 259 characters, leaving the last unit for the terminator.
  size_t n = g_ownPath.size() < 259 ? g_ownPath.size() : 259;
  for (size_t i = 0; i < n; ++i) g_view->ownerPath[i] = g_ownPath[i];
  g_view->ownerPath[n] = 0;
  g_owner = true;
  return true;
}

std::wstring recordOwnerPath() {
  wchar_t path[260];
  for (int i = 0; i < 259; ++i) path[i] = g_view->ownerPath[i];
  // Ends the string even when the block holds no terminator.
  path[259] = 0;
  return path;
}

bool sameNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) ==
                                     CSTR_EQUAL;
}

bool exportsHook(HMODULE m) {
  return GetProcAddress(m, "scriptRegister") && GetProcAddress(m, "getHookVersion");
}

struct Listed {
  HMODULE module;
  BYTE* base;
  std::wstring path;
};

// A plugin the hook loaded again from a new copy while the old copy stays
// (it kept a hook) shows its file's path twice: the copy loaded later (the
// snapshot is in load order) is the plugin's code now.
const Listed* laterCopy(const std::vector<Listed>& all, size_t i) {
  // Modules whose path could not be read all have an empty one and would otherwise pass for copies
  // of each other.
  if (all[i].path.empty()) return nullptr;
  // Runs from the end, so with three copies of one path the first and second both get the third,
  // and the third gets none.
  for (size_t j = all.size(); j-- > i + 1;)
    if (sameNoCase(all[j].path, all[i].path)) return &all[j];
  return nullptr;
}

void scanModules() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
  if (snap == INVALID_HANDLE_VALUE) return;
  std::vector<Listed> all;
  MODULEENTRY32W entry;
  // Module32FirstW fails unless the size is filled in first.
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snap, &entry); more; more = Module32NextW(snap, &entry))
    all.push_back({entry.hModule, entry.modBaseAddr, modulePath(entry.hModule)});
  CloseHandle(snap);
  const std::wstring ownFolder = util::moduleFolder();
  std::vector<std::string> hookCopies;
  std::vector<void*> loaded;
  for (size_t i = 0; i < all.size(); ++i) {
    HMODULE m = all[i].module;
    const uintptr_t base = reinterpret_cast<uintptr_t>(all[i].base);
    loaded.push_back(m);
    if (exportsHook(m)) hookCopies.push_back(util::toUtf8(all[i].path));
    // Skips this copy itself, but only after it has been counted in the loaded list.
    if (static_cast<int64_t>(base) == g_token) continue;
    const std::wstring& path = all[i].path;
    bool seen = false;
    // Base and path must both match, since another module can be loaded later at an address that
    // became free.
    for (const SeenModule& s : g_seen) seen = seen || (s.base == base && s.path == path);
    if (seen) continue;
    // Noted before the folder test, so modules from elsewhere are not looked at again in each scan
    // either.
    g_seen.push_back({base, path});
    if (ownFolder.empty()) continue;
    if (!sameNoCase(folderOf(path), ownFolder)) continue;
    const std::string name = fileNameOf(path);
    switch (markerKind(all[i].base)) {
      case 1:
        // A copy without the check never looks at the record and would keep running beside this
        // one, so its scripts are unregistered from here.
        hookapi::scriptUnregister(m);
        util::log("instance: %s at %p is another copy of Lumicade (older, or built from it): its scripts are "
                  "stopped, so nothing runs twice. Keep one of the two in the mods folder.",
                  name.c_str(), (void*)base);
        util::notify("%s is another copy of Lumicade: stopped it so nothing runs twice. Remove one of them from the "
                     "mods folder.",
                     name.c_str());
        break;
      case 2:
        util::log("instance: %s at %p is another copy of Lumicade (it waits, so it does nothing)", name.c_str(),
                  (void*)base);
        break;
      default:
        if (const Listed* later = laterCopy(all, i)) {
          util::log("instance: %s at %p is an older copy of a plugin the hook loaded again (at %p): only the newer "
                    "copy goes to the addon host",
                    name.c_str(), (void*)base, (void*)later->base);
          break;
        }
        game::listeners().moduleFound.tell(static_cast<void*>(m), path);
        break;
    }
  }
  // A module unloaded since is new again when it comes back.
  std::erase_if(g_seen, [&](const SeenModule& s) {
    return std::find(loaded.begin(), loaded.end(), reinterpret_cast<void*>(s.base)) == loaded.end();
  });
  // Listeners get the handles of all modules in the snapshot, not just the new ones.
  game::listeners().modulesScanned.tell(loaded);
  if (hookCopies.size() >= 2 && !g_hookCopiesWarned) {
    g_hookCopiesWarned = true;
    std::string paths;
    for (const std::string& p : hookCopies) paths += (paths.empty() ? "" : ", ") + p;
    util::log("instance: Torvalen is loaded %zu times (%s): every plugin may run twice. Keep one Torvalen.dll.",
              hookCopies.size(), paths.c_str());
    util::notifyResult(
        "Torvalen is loaded %zu times: plugins can run twice. Keep one Torvalen.dll (Torvalen.log has the "
        "paths).",
        hookCopies.size());
  }
}
}  // namespace

std::wstring recordName() {
  wchar_t name[64];
  swprintf(name, 64, L"Local\\Lumicade.Instance.%lu", (unsigned long)GetCurrentProcessId());
  return name;
}

void useRecordNameForTests(const std::wstring& name) {
  g_testRecordName = name;
  g_nextScan = 0.0;
  g_scanBase = 0.0;
}

void forgetSeenForTests() { g_seen.clear(); }

std::string fileNameOf(const std::wstring& path) {
  size_t at = path.find_last_of(L"\\/");
  return util::toUtf8(at == std::wstring::npos ? path : path.substr(at + 1));
}

std::wstring folderOf(const std::wstring& path) { return util::folderOf(path); }

bool claim() {
  takeIdentity();
  // Without shared memory there is nobody to wait for, and the copy runs unchecked.
  if (!g_view && !openRecord()) return true;
  bool first = true;
  // A copy that already owns the record passes straight through. Otherwise each round makes one
  // check and then gives up the frame.
  while (load(&g_view->owner) != g_token) {
    const int64_t owner = load(&g_view->owner);
    if (owner != 0) {
      const int64_t beat = load(&g_view->heartbeat);
      if (beat == g_lastHeartbeat) {
        ++g_unchanged;
        // The first check only stores the heartbeat. With kTakeOverChecks at 45, an owner that has
        // stopped is replaced at the 46th check at the earliest, and any movement in between sets
        // the count back to 0.
        if (g_unchanged >= kTakeOverChecks && takeOver(owner)) {
          util::log("instance: the Lumicade that ran this game stopped; this copy (%s) takes over",
                    fileNameOf(g_ownPath).c_str());
          break;
        }
      } else {
        g_lastHeartbeat = beat;
        g_unchanged = 0;
      }
      if (first)
        util::log("instance: another Lumicade (%s) already runs this game; this copy (%s) waits and does nothing",
                  fileNameOf(recordOwnerPath()).c_str(), fileNameOf(g_ownPath).c_str());
      first = false;
    } else if (takeOver(0)) {
      break;
    }
    hookapi::scriptWait(0);
  }
  g_owner = true;
  // Makes the next heartbeat scan at once.
  g_nextScan = 0.0;
  return true;
}

namespace {
// At the first heartbeat, about 5 s and 30 s later, then every 120 s.
void scanWhenDue(double now) {
  if (now < g_nextScan) return;
  if (g_scanBase == 0.0) g_scanBase = now;
  // With a first call at 100 s, the next scans are due at 105 s, 130 s and 250 s.
  const double e = now - g_scanBase;
  g_nextScan = now + (e < 5 ? 5 : e < 30 ? 25 : 120);
  scanModules();
}
}  // namespace

bool heartbeat(double now) {
  // Without the record this copy runs the game unchecked, and scans all the same.
  if (!g_view) {
    scanWhenDue(now);
    return true;
  }
  if (load(&g_view->owner) == g_token) {
    InterlockedIncrement64(word(&g_view->heartbeat));
    scanWhenDue(now);
    return true;
  }
  // g_owner is cleared right after, so the loss is logged once although later calls keep returning
  // false.
  if (g_owner)
    util::log("instance: another copy took over this game; this copy (%s) stops", fileNameOf(g_ownPath).c_str());
  g_owner = false;
  return false;
}

void release() {
  if (!g_view) return;
  // Clears the word only if it still holds this copy's token, so a copy that took over keeps the
  // game. It has to happen before the view is unmapped.
  if (g_owner) InterlockedCompareExchange64(word(&g_view->owner), 0, g_token);
  g_owner = false;
  UnmapViewOfFile(g_view);
  CloseHandle(g_mapping);
  g_view = nullptr;
  g_mapping = nullptr;
}

// False as well before the first claim and after release, when there is no record to ask.
bool anotherCopyOwns() {
  if (!g_view || !g_token) return false;
  const int64_t owner = load(&g_view->owner);
  return owner != 0 && owner != g_token;
}

// Under the same condition as heartbeat: a waiting copy does not scan, or it could stop scripts
// and tell listeners alongside the owner.
void scanModulesNow() {
  if (!g_view || load(&g_view->owner) == g_token) scanModules();
}

std::string statusText() {
  if (!g_view) return i18n::tr("no check");
  const long long n = load(&g_view->handOvers);
  const std::string who = g_owner ? i18n::tr("this copy runs the game") : i18n::tr("waiting");
  return util::format("%s (game changed hands %lld time%s)", who.c_str(), n, i18n::pluralS(n));
}

}  // namespace instance
