// Plugin loading from private copies, unload handlers, the reload.
#include "plugins.h"

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "codewrite.h"
#include "core.h"
#include "events.h"
#include "flow.h"
#include "hooks.h"
#include "image.h"
#include "keys.h"
#include "menureg.h"
#include "nativehooks.h"
#include "overlay.h"
#include "pe.h"
#include "pluginlist.h"
#include "scripts.h"
#include "shvi.h"
#include "spawn.h"
#include "torvalen.h"
#include "vise.h"

namespace plugins {
std::mutex listMutex;
// The list owns its records: start allocates them and reload deletes them.
std::vector<PluginRecord*> records;
std::vector<PluginRow> rows;

namespace {
struct UnloadHandler {
  HMODULE module;
  void (*fn)();
};
// Guards unloadHandlers only; the handlers themselves are called with it released.
std::mutex handlersMutex;
std::vector<UnloadHandler> unloadHandlers;
std::atomic<uint8_t> reloadFlag{0};
std::atomic<uint8_t> firstPassDone{0};
std::atomic<uint8_t> firstPassRunning{0};
// Pairs with firstPassRunning: each side sets its own flag before it looks at the other's, so a
// delivery and the first pass can't both go ahead.
std::atomic<uint8_t> delivering{0};
std::atomic<DWORD> firstPassThread{0};

// The first loading pass, from its start to its end (on any return).
struct FirstPass {
  bool mine = false;
  FirstPass() {
    // Passes run by a later reload find the flag set and leave the first-pass state alone.
    if (firstPassDone.load()) return;
    mine = true;
    firstPassThread.store(GetCurrentThreadId());
    // Set before waiting for delivering to clear, so new deliveries are refused while a running
    // one finishes.
    firstPassRunning.store(1);
    while (delivering.load()) Sleep(1);
  }
  ~FirstPass() {
    if (!mine) return;
    // Done is set before running is cleared, so a thread that sees the pass no longer running also
    // sees it as done.
    firstPassDone.store(1);
    firstPassRunning.store(0);
    firstPassThread.store(0);
  }
};
// Numbers the copy folders, so a reload gets a path that earlier passes of this process did not
// use.
unsigned passNumber = 0;
// Modules a reload did not free (a hook of theirs stayed on, or a thread was
// in their code). Loaded from the plugin's own file, one is found there by the
// next pass: it is not another loader's.
// Changed by the reload and read by the passes, which never overlap.
std::vector<HMODULE> keptModules;

// Taking a module off the list makes the caller responsible for it: it has to be started again or
// put back.
bool takeKept(HMODULE m) {
  for (auto it = keptModules.begin(); it != keptModules.end(); ++it)
    if (*it == m) {
      keptModules.erase(it);
      return true;
    }
  return false;
}

// Whether the module has an entry point the hook calls after its load.
bool hasLoadEntry(HMODULE m) {
  return GetProcAddress(m, "TorvalenOnLoad") || GetProcAddress(m, "vise_plugin_init") ||
         GetProcAddress(m, "shvi_plugin_load");
}

void callVoid(void* fn) { ((void (*)())fn)(); }

// Removes the module's handlers and returns them in the order they were registered. The caller
// runs them without the lock, so a handler may itself register another one without a deadlock.
std::vector<UnloadHandler> takeHandlers(HMODULE module) {
  std::vector<UnloadHandler> mine;
  std::lock_guard<std::mutex> lock(handlersMutex);
  for (auto it = unloadHandlers.begin(); it != unloadHandlers.end();) {
    if (it->module == module) {
      mine.push_back(*it);
      it = unloadHandlers.erase(it);
    } else {
      ++it;
    }
  }
  return mine;
}

// Input and result of scanImports in one object, because core::callGuarded passes a single
// pointer.
struct ImportScan {
  uint64_t base;
  HMODULE self;
  char* out;
  size_t outSize;
  int count;
};

bool sameNoCase(const char* a, const char* b) { return _stricmp(a, b) == 0; }

// Walks the import descriptors of a module mapped as an image.
void scanImports(void* p) {
  // Follows offsets from the file without range checks, so it has to run inside core::callGuarded,
  // as missingImports does.
  ImportScan* s = (ImportScan*)p;
  const uint8_t* b = (const uint8_t*)(uintptr_t)s->base;
  auto* dos = (const IMAGE_DOS_HEADER*)b;
  auto* nt = (const IMAGE_NT_HEADERS64*)(b + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return;
  size_t used = s->outSize ? strlen(s->out) : 0;
  for (auto* d = (const IMAGE_IMPORT_DESCRIPTOR*)(b + dir.VirtualAddress); d->Name; ++d) {
    if (!sameNoCase((const char*)(b + d->Name), "Torvalen.dll")) continue;
    // Some linkers leave OriginalFirstThunk empty; in a module whose imports were not resolved,
    // FirstThunk still leads to the names.
    DWORD thunks = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
    for (auto* t = (const uint64_t*)(b + thunks); *t; ++t) {
      // Counts each import from Torvalen.dll, found or not; only the names without an export go
      // into the text.
      ++s->count;
      // An import by ordinal has no name to look up or show.
      if (*t & IMAGE_ORDINAL_FLAG64) continue;
      // The 2 skips the hint that stands before the name.
      const char* name = (const char*)(b + (uint32_t)*t + 2);
      if (GetProcAddress(s->self, name)) continue;
      if (used < s->outSize) {
        int n = snprintf(s->out + used, s->outSize - used, "%s%s", used ? ", " : "", name);
        // snprintf returns the length it wanted to write, so a cut text would push used past the
        // buffer; it is held at the terminating zero instead.
        if (n > 0) used = used + (size_t)n < s->outSize ? used + (size_t)n : s->outSize - 1;
      }
    }
  }
}

// A record and a loaded row for the module, then its entry points.
void start(HMODULE m, const std::wstring& file, const char* n8, std::vector<PluginRow>& passRows, bool again) {
  MODULEINFO mi{};
  GetModuleInformation(GetCurrentProcess(), m, &mi, sizeof mi);
  // passRows.size() is the index of the row pushed just below. It becomes an index into rows once
  // loadAll swaps the lists.
  auto* rec = new PluginRecord{m, (uintptr_t)mi.lpBaseOfDll, (uintptr_t)mi.lpBaseOfDll + mi.SizeOfImage,
                               passRows.size(), 0, 0, {}};
  {
    std::lock_guard<std::mutex> lock(listMutex);
    // Listed before its entry points run, so the record can already be found while the plugin's
    // own code executes.
    records.push_back(rec);
  }
  passRows.push_back({file, 0, -1.0f, -1.0f});
  void* onLoad = (void*)GetProcAddress(m, "TorvalenOnLoad");
  const char* calling = onLoad ? ", calling its TorvalenOnLoad" : "";
  if (again)
    core::log("plugin %s started again from its module kept at the last reload (it hooked code; its DllMain does not "
              "run again)%s",
              n8, calling);
  else
    core::log("plugin %s loaded%s", n8, calling);
  if (onLoad) {
    // A fault here is logged but the plugin stays listed as loaded, and the two other loaders
    // still get their turn.
    uint32_t code = core::callGuarded(callVoid, onLoad);
    if (code) core::log("plugin %s: its TorvalenOnLoad faulted (0x%08lX)", n8, (unsigned long)code);
  }
  vise::load(m, n8);
  shvi::load(m, n8);
}
}  // namespace

// Returns how many functions the file imports from Torvalen.dll, or -1 when it could not be mapped
// or the walk faulted. The names that self does not export are put in out, separated by commas and
// cut to its size.
int missingImports(const std::wstring& path, HMODULE self, char* out, size_t outSize) {
  if (out && outSize) out[0] = 0;
  // Mapped this way, the file's DllMain does not run and its imports are not resolved, so a plugin
  // that cannot load can still be examined.
  HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
  if (!m) return -1;
  // Windows marks such handles in their low two bits; clearing them gives the real base address.
  ImportScan s{(uint64_t)(uintptr_t)m & ~(uint64_t)3, self, out, out ? outSize : 0, 0};
  int result = core::callGuarded(scanImports, &s) ? -1 : s.count;
  FreeLibrary(m);
  return result;
}

// Goes through the .asi files beside the hook, loads each from a private copy where it can, and
// builds the status rows in a local list. One failing plugin does not stop the next. Returns the
// number of records, so kept modules started again count and failed ones do not.
size_t loadAll() {
  // Lives until the function returns, so the early return without plugins ends the first pass too.
  FirstPass pass;
  const std::wstring& dir = core::hookDir();
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((dir + L"\\*.asi").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) {
    core::log("no .asi plugins in %s (Quenmoor.asi and other plugins go beside Torvalen.dll)", core::toUtf8(dir).c_str());
    {
      std::lock_guard<std::mutex> lock(listMutex);
      rows.clear();
    }
    return 0;
  }
  std::wstring passFolder;
  if (!copyFolder().empty()) {
    ++passNumber;
    // Process 4242 in its third pass uses "4242-3"; ownedByOtherRunningGame reads the process id
    // back from this name.
    passFolder = copyFolder() + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(passNumber);
    CreateDirectoryW(copyFolder().c_str(), nullptr);
    CreateDirectoryW(passFolder.c_str(), nullptr);
  }
  std::vector<PluginRow> passRows;
  do {
    std::wstring file = fd.cFileName;
    std::wstring p = dir + L"\\" + file;
    char n8[260];
    snprintf(n8, sizeof n8, "%s", core::toUtf8(file).c_str());
    // Its DllMain and entry points are one pass of hook changes (inside a
    // reload, the reload's).
    char what[300];
    snprintf(what, sizeof what, "the start of plugin %s", n8);
    codewrite::Pass changes(what);
    // Looks for the full path of the plugin's own file, so a copy loaded from a pass folder does
    // not match.
    if (HMODULE mapped = GetModuleHandleW(p.c_str())) {
      // A module the last reload kept, loaded from this file (no copy): started
      // again from it when it has an entry point to start it with.
      if (!takeKept(mapped)) {
        core::log("plugin %s is already loaded (by the layer or an ASI loader): not loaded again", n8);
      } else if (hasLoadEntry(mapped)) {
        start(mapped, file, n8, passRows, true);
      } else {
        // takeKept has just removed it; back on the list, the next pass knows it again and doesn't
        // take it for another loader's.
        keptModules.push_back(mapped);
        core::log("plugin %s stays stopped until the game restarts: the last reload kept its module (it hooked code), "
                  "and it has no entry point to start it again without its DllMain",
                  n8);
        passRows.push_back({file, kKeptStopped, -1.0f, -1.0f});
      }
      continue;
    }
    // Without a pass folder, or when copying fails, the plugin is loaded from its own file.
    std::wstring path = p;
    if (!passFolder.empty() && CopyFileW(p.c_str(), (passFolder + L"\\" + file).c_str(), FALSE))
      path = passFolder + L"\\" + file;
    HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS | LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR);
    // Read at once, before another call can change it.
    DWORD err = GetLastError();
    if (m) {
      start(m, file, n8, passRows, false);
      continue;
    }
    bool told = false;
    // Wine reports a missing import as 317 where Windows gives 127.
    if (err == ERROR_PROC_NOT_FOUND || err == ERROR_MR_MID_NOT_FOUND) {
      char missing[1024];
      // A positive count alone only says that the plugin imports from Torvalen.dll; the text must
      // name something missing as well.
      if (missingImports(path, core::self(), missing, sizeof missing) > 0 && missing[0]) {
        core::log("plugin %s did not load (Windows error 127): it needs %s, which this Torvalen doesn't have (it was "
                  "built for another Torvalen build)",
                  n8, missing);
        showNotification((std::string(n8) + " did not load: see Torvalen.log").c_str());
        told = true;
        // The row then carries 127 on Wine too.
        err = ERROR_PROC_NOT_FOUND;
      }
    }
    if (!told) core::log("plugin %s did not load (Windows error %lu)", n8, (unsigned long)err);
    // Status 0 stands for loaded, so a failure that left no error code gets one.
    passRows.push_back({file, err ? (uint32_t)err : (uint32_t)ERROR_DLL_INIT_FAILED, -1.0f, -1.0f});
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  size_t count;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    // The finished rows replace the old ones in one step under the lock, so readers don't meet a
    // half-built list.
    rows.swap(passRows);
    count = records.size();
  }
  return count;
}

// A pass folder "<pid>-<pass>" of another game that is still running: its copies
// may be between being copied and being loaded, so they are left alone.
static bool ownedByOtherRunningGame(const wchar_t* name) {
  wchar_t* end = nullptr;
  unsigned long pid = wcstoul(name, &end, 10);
  // This process's own folders are not protected: reload cleans up after unloading and before new
  // copies are made.
  if (end == name || *end != L'-' || pid == GetCurrentProcessId()) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // A process that can't be opened is taken as ended, and its folder may be removed.
  if (!process) return false;
  DWORD code = 0;
  bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// Windows refuses to delete a copy that is still loaded, and then its folder stays as well; a
// later cleaning tries again.
void cleanOldCopies() {
  const std::wstring& folder = copyFolder();
  if (folder.empty()) return;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || fd.cFileName[0] == L'.') continue;
    if (ownedByOtherRunningGame(fd.cFileName)) continue;
    std::wstring sub = folder + L"\\" + fd.cFileName;
    WIN32_FIND_DATAW inner;
    HANDLE f2 = FindFirstFileW((sub + L"\\*").c_str(), &inner);
    if (f2 != INVALID_HANDLE_VALUE) {
      do {
        // Skips just "." and "..": another file starting with a dot has to go too, or the folder
        // could not be removed.
        if (inner.cFileName[0] == L'.' && (!inner.cFileName[1] || (inner.cFileName[1] == L'.' && !inner.cFileName[2])))
          continue;
        DeleteFileW((sub + L"\\" + inner.cFileName).c_str());
      } while (FindNextFileW(f2, &inner));
      FindClose(f2);
    }
    RemoveDirectoryW(sub.c_str());
  } while (FindNextFileW(find, &fd));
  FindClose(find);
}

// Works in stages over all plugins: their unload code runs first, then what they registered is
// removed, then modules no longer in use are freed, and last the files are loaded again. Freeing
// earlier would leave hooks or callbacks pointing into unmapped code.
void reload() {
  // Everything it changes in hooks, the next copies' starts too, is one pass.
  codewrite::Pass pass("the plugin reload");
  std::vector<PluginRecord*> recs;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    // Works on a copy of the list, so the lock is not held while plugin code runs.
    recs = records;
  }
  const size_t unloaded = recs.size();
  for (PluginRecord* r : recs) {
    // Handlers run with their own module as the current context; the former one is put back
    // afterwards.
    scripts::Context ctx{r->module, nullptr};
    scripts::Context* prev = scripts::current();
    scripts::setCurrent(&ctx);
    for (const UnloadHandler& h : takeHandlers(r->module)) {
      uint32_t code = core::callGuarded(callVoid, (void*)h.fn);
      if (code) core::log("unload handler of module %p faulted (0x%08X)", (void*)r->module, code);
    }
    scripts::setCurrent(prev);
    // Throws away handlers registered while the others ran, which would otherwise still point into
    // a freed module.
    takeHandlers(r->module);
  }
  for (PluginRecord* r : recs) {
    vise::unload(r->module);
    shvi::unload(r->module);
  }
  for (PluginRecord* r : recs) {
    scripts::stopModule(r->module);
    keys::removeRange((const void*)r->imageStart, (const void*)r->imageEnd);
  }
  for (PluginRecord* r : recs) {
    events::removeModule(r->module);
    menureg::removeModule(r->module);
    hooks::removeModule(r->module);
  }
  hooks::retryRefused();  // removals an earlier pass left refused
  overlay::stopDecoder();
  for (PluginRecord* r : recs) overlay::dropTexturesOf(r->module);
  nativehooks::dropWatchers();
  flow::clearPhoneApps();
  {
    scripts::Context* prev = scripts::current();
    scripts::setCurrent(scripts::hookContext());
    spawn::clearMarkers();
    scripts::setCurrent(prev);
  }
  scripts::removeDone();
  // A module stays mapped while a hook of it is still on, or while a thread is
  // in its code (it entered a detour before the hook went off): another
  // thread, or this one, when the tick was reached from inside a detour.
  std::vector<codewrite::Span> hooked;
  std::vector<size_t> hookedRec;
  std::vector<bool> keep(recs.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    // Three cases: a hook still on keeps the module, a hook in the past makes its range subject to
    // the thread check, and a module that never hooked is freed without it.
    if (hooks::holdsModule(recs[i]->module)) {
      keep[i] = true;
    } else if (hooks::everHooked(recs[i]->module)) {
      hooked.push_back({recs[i]->imageStart, recs[i]->imageEnd});
      hookedRec.push_back(i);
    }
  }
  // threadsIn needs a plain bool array, which std::vector<bool> cannot provide.
  std::unique_ptr<bool[]> inside(new bool[hooked.size() + 1]);
  codewrite::threadsIn(hooked.data(), hooked.size(), inside.get(), true);
  // Leads from range back to record: when records 0 and 2 were checked, inside[1] decides keep[2].
  for (size_t j = 0; j < hooked.size(); ++j) keep[hookedRec[j]] = inside[j];
  for (size_t i = 0; i < recs.size(); ++i) {
    PluginRecord* r = recs[i];
    if (keep[i]) {
      core::log("plugin module %p stays loaded: it hooked code that other threads may still be running in",
                (void*)r->module);
      // The module keeps its load reference, and only one with an empty shownPath is remembered
      // for loadAll to find again.
      if (shownPath(r->module).empty()) keptModules.push_back(r->module);
      continue;
    }
    FreeLibrary(r->module);
  }
  {
    std::lock_guard<std::mutex> lock(listMutex);
    records.clear();
  }
  // The shared list was emptied first, so it never holds a pointer to a deleted record.
  for (PluginRecord* r : recs) delete r;
  // Must follow the FreeLibrary calls, since loaded copies cannot be deleted.
  cleanOldCopies();
  core::log("plugins unloaded (%zu), loading them again", unloaded);
  size_t loaded = loadAll();
  // Drops requests made while the reload was running, so a plugin asking for one as it starts does
  // not cause an endless chain.
  reloadFlag = 0;
  char note[96];
  snprintf(note, sizeof note, "Plugins reloaded: %zu unloaded, %zu loaded", unloaded, loaded);
  showNotification(note);
}

// Returns the former flag: 0 for a new request, 1 when one was already waiting.
int requestReload() { return reloadFlag.exchange(1); }
// Before the first pass is done the flag is not touched, so an early request waits instead of
// being lost.
bool takeReload() { return firstPassDone && reloadFlag.exchange(0) != 0; }

// After true the caller must call endDelivery, or a starting first pass waits forever. After false
// nothing may be delivered and nothing needs ending.
bool beginDelivery() {
  delivering.store(1);
  if (!firstPassRunning.load()) return true;
  delivering.store(0);
  return false;
}
void endDelivery() { delivering.store(0); }

// Outside the pass the stored id is 0, which no running thread has.
bool inFirstPass() { return firstPassThread.load() == GetCurrentThreadId(); }
}  // namespace plugins

TORVALEN_API int pluginsReload(void) { return plugins::requestReload(); }

TORVALEN_API int requestPluginReload(void) {
  core::log("plugin reload asked for by a plugin");
  return plugins::requestReload();
}

// The module must be the handle in the plugin's record, or reload won't find the handler. One
// registered twice runs twice; a null one is ignored.
TORVALEN_API void unloadHandlerRegister(HMODULE module, void (*handler)(void)) {
  if (!handler) return;
  std::lock_guard<std::mutex> lock(plugins::handlersMutex);
  plugins::unloadHandlers.push_back({module, handler});
}
