// Addons found, admitted, started, switched off and on, and dropped when
// their module goes.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "addons/host.h"
#include "core/format.h"
#include "core/log.h"
#include "core/process.h"
#include "core/text.h"
#include "services/settings.h"
#include "ui/nav.h"

namespace addons {

// Keeps the addon records and moves them through their states. probeModule looks up a module's
// exported functions, admit checks what the addon says about itself and makes its record, and
// start runs its init. An addon that stops running goes through setState, which writes its values
// and ends its tick and subscriptions. Restarting or loading an addon again makes a new record and
// marks the old one kReplaced without erasing it, so an old context pointer still finds a record
// but no longer counts as running. listChanged and dataChanged note what the host has to bring up
// to date.
bool listChanged = false;
bool dataChanged = false;
int linesChanged = 0;

namespace {
// A record's address is the ctx its addon hands back with each call, so records must not move; the
// unique_ptr keeps the address fixed while the deque grows.
std::deque<std::unique_ptr<Addon>> g_records;

std::string fileNameOf(const std::wstring& path) {
  // Either slash ends the folder part: "C:\game\some.asi" gives "some.asi", and a path without a
  // slash is kept whole.
  const size_t cut = path.find_last_of(L"\\/");
  return util::toUtf8(cut == std::wstring::npos ? path : path.substr(cut + 1));
}

std::string lowerAscii(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::unique_ptr<Addon> makeRecord(const ModuleEntryPoints& entry, const AddonInfo& info) {
  auto a = std::make_unique<Addon>();
  a->entry = entry;
  a->info = info;
  a->state = kActive;
  // Read from the saved list, so a switched-off addon stays off when it gets a new record.
  a->enabled = !isDisabled(a->id());
  fillApiTable(*a);
  return a;
}

void removeDisabled(const std::string& id) {
  std::erase_if(options().disabled, [&id](const std::string& d) { return sameId(d, id); });
}

// The record that replaces old takes its spawned entities and, in order, its
// menu pages; the old pages and their items go (rows made of them keep their
// items alive).
void takeOver(Addon& fresh, Addon& old) {
  // A moved-from vector may hold anything, hence the clear after it: two records must not both own
  // these entities.
  fresh.spawned = std::move(old.spawned);
  old.spawned.clear();
  // The old pages come first, then spares the old record never used, so ids survive several
  // restarts. Pages 12 and 13 with spare 14 become spares 12, 13, 14.
  for (const auto& p : old.pages) fresh.spareMenuPages.push_back(p->menuPage);
  fresh.spareMenuPages.insert(fresh.spareMenuPages.end(), old.spareMenuPages.begin(), old.spareMenuPages.end());
  old.pages.clear();
  old.spareMenuPages.clear();
  old.dirtyPages.clear();
  old.restoredItems.clear();
}

// Menu pages the new record did not take show the old one's notice.
void showSpareNotices(const Addon& a) {
  // Call after start, since init may have taken some of the spare pages. Only a page on screen is
  // refreshed.
  const int32_t top = ui::currentPage();
  for (int32_t spare : a.spareMenuPages)
    if (spare == top) ui::refresh();
}
}  // namespace

std::deque<std::unique_ptr<Addon>>& records() { return g_records; }

// Only compares addresses and never reads through ctx, so a pointer to a record that is gone
// simply finds nothing.
Addon* findRecord(const void* ctx) {
  if (!ctx) return nullptr;
  for (const auto& a : g_records)
    if (a.get() == ctx) return a.get();
  return nullptr;
}

Addon* findRunning(const void* ctx) {
  Addon* a = findRecord(ctx);
  return a && a->state == kActive ? a : nullptr;
}

// Running addons come first, then names without regard to ASCII case. Equal names keep their load
// order through the stable sort in knownList.
bool listOrder(const Addon* a, const Addon* b) {
  const bool aa = a->state == kActive, ba = b->state == kActive;
  if (aa != ba) return aa;
  return lowerAscii(a->name()) < lowerAscii(b->name());
}

std::vector<Addon*> knownList() {
  std::vector<Addon*> list;
  for (const auto& a : g_records)
    if (a->state != kReplaced) list.push_back(a.get());
  std::stable_sort(list.begin(), list.end(), listOrder);
  return list;
}

bool sameId(const std::string& a, const std::string& b) { return lowerAscii(a) == lowerAscii(b); }

bool isDisabled(const std::string& id) {
  const std::vector<std::string>& d = options().disabled;
  return std::any_of(d.begin(), d.end(), [&id](const std::string& x) { return sameId(x, id); });
}

// The allowed characters leave out the comma, which the settings use to join switched-off ids.
// "my.addon-1" passes; ".x", "x." and "a..b" don't.
bool validId(const std::string& id) {
  if (id.empty() || id.front() == '.' || id.back() == '.' || id.find("..") != std::string::npos) return false;
  for (unsigned char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_'))
      return false;
  return true;
}

void probeModule(void* module, const std::wstring& path) {
  if (app::unloaded || !module) return;
  HMODULE m = static_cast<HMODULE>(module);
  FARPROC init = GetProcAddress(m, "lumicade_addon_init");
  // A module without this export is no addon and is passed over without a log line; one with init
  // but no info is logged below.
  if (!init) return;
  ModuleEntryPoints e;
  e.init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(init));
  e.info = reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(m, "lumicade_addon_info")));
  // Optional: null when the module doesn't export it, so test it before each call.
  e.shutdown = reinterpret_cast<ShutdownFn>(reinterpret_cast<void*>(GetProcAddress(m, "lumicade_addon_shutdown")));
  e.module = module;
  e.fileName = fileNameOf(path);
  if (!e.info) {
    util::log("addon %s: exports lumicade_addon_init but not lumicade_addon_info, so it is ignored",
              e.fileName.c_str());
    return;
  }
  admit(e);
}

bool admit(const ModuleEntryPoints& entry) {
  if (app::unloaded) return false;
  AddonInfo info;
  memset(&info, 0, sizeof info);
  info.size = sizeof info;
  struct Call {
    InfoFn fn;
    AddonInfo* info;
    // Starts as a failure, so a function that never returns its own answer can't pass for one that
    // gave 0.
    int result;
  } call{entry.info, &info, 1};
  // guardedCall directly, as there is no record yet to count a fault against.
  const uint32_t code = guardedCall(
      [](void* p) {
        Call* c = static_cast<Call*>(p);
        c->result = c->fn(c->info);
      },
      &call);
  // The three texts are ended by force before they are read, as the addon may have filled its
  // arrays to the last byte.
  info.id[64] = 0;
  info.name[96] = 0;
  info.version[32] = 0;
  const std::string id = info.id;
  if (code != 0 || call.result != 0 || !validId(id)) {
    util::log("addon %s: rejected (lumicade_addon_info failed or gave no valid id)", entry.fileName.c_str());
    return false;
  }
  // The major version must match, while an older minor is accepted: a host at 1.3 takes 1.0 to 1.3
  // and refuses 1.4 and 2.0.
  if (info.api_major != LUMICADE_ADDON_API_MAJOR || info.api_minor > LUMICADE_ADDON_API_MINOR) {
    util::log("addon %s: rejected (built for addon API %u.%u, this Lumicade has %u.%u)", id.c_str(),
              (unsigned)info.api_major, (unsigned)info.api_minor, (unsigned)LUMICADE_ADDON_API_MAJOR,
              (unsigned)LUMICADE_ADDON_API_MINOR);
    return false;
  }
  // The same file in another module is the addon loaded again by the hook
  // (its old module stays while it keeps a hook): the new copy replaces it.
  Addon* older = nullptr;
  // Gone and replaced records don't block an id. The same module offered again does, and so does a
  // different file that uses the id.
  for (const auto& a : g_records)
    if (a->state != kGone && a->state != kReplaced && sameId(a->id(), id)) {
      if (a->entry.module != entry.module && a->entry.fileName == entry.fileName) {
        older = a.get();
        continue;
      }
      util::log("addon %s (%s): rejected, another loaded addon already uses this id", id.c_str(),
                entry.fileName.c_str());
      return false;
    }
  std::string name = cleanText(info.name, 96);
  if (name.empty()) name = id;
  name = util::utf8Cut(name, 96);
  // Zeroed first, so the copied name always ends in a null even when it is shorter than the
  // addon's own text.
  memset(info.name, 0, sizeof info.name);
  memcpy(info.name, name.data(), name.size());
  // The version goes into log lines and rows as the name does.
  const std::string version = util::utf8Cut(cleanText(info.version, 32), 32);
  memset(info.version, 0, sizeof info.version);
  memcpy(info.version, version.data(), version.size());

  if (older) {
    // Its module may be gone already (a menu that outlived the hook's reload).
    if (older->state == kActive && older->entry.shutdown && moduleLoaded(*older)) {
      ShutdownFn fn = older->entry.shutdown;
      void* ctx = older;
      callAddon(*older, "shutdown", [fn, ctx] { fn(ctx); });
    }
    // Before takeOver empties the old record: setState still has to write its values and walk its
    // pages.
    setState(*older, kReplaced);
    util::log("addon %s (%s): loaded again, the copy loaded before is replaced", older->info.id,
              entry.fileName.c_str());
  }
  g_records.push_back(makeRecord(entry, info));
  Addon& a = *g_records.back();
  // Before start, so that init can be given the menu pages of the copy before.
  if (older) takeOver(a, *older);
  listChanged = true;
  bool ok = true;
  if (options().enabled && a.enabled) {
    ok = start(a, kFirstStart);
    if (ok) util::toast("Addon loaded: %s", a.info.name);
  } else {
    // Set directly and not through setState: nothing of this addon has run, so there is nothing to
    // write or stop. The result stays true, as being switched off is no failure.
    a.state = kOff;
    util::log("addon %s %s (%s): found, switched off", a.info.id, a.info.version, entry.fileName.c_str());
  }
  if (older) showSpareNotices(a);
  return ok;
}

bool start(Addon& a, uint32_t reason) {
  // Has to come before init: caller() answers only for active records, so init's own calls to the
  // host would be refused otherwise.
  a.state = kActive;
  a.api.start_reason = reason;
  struct Call {
    InitFn fn;
    const AddonApi* api;
    int result;
  } call{a.entry.init, &a.api, 1};
  const bool returned = callAddon(a, "init", [&call] { call.result = call.fn(call.api); });
  if (returned && call.result == 0) {
    util::log("addon %s %s (%s): loaded, %d page(s)", a.info.id, a.info.version, a.entry.fileName.c_str(),
              (int)a.pages.size());
    listChanged = true;
    if (!a.hasData) a.hasData = hasDataFiles(a);
    if (a.hasData) dataChanged = true;
    return true;
  }
  // Only for an init that came back with an error; after a fault countFault has already set the
  // text.
  if (returned) a.lastError = util::format("init returned %d", call.result);
  // The fault may have moved the record to kFaulted or kGone already, and that state is kept.
  if (a.state == kActive) setState(a, kFailed);
  if (returned)
    util::log("addon %s: lumicade_addon_init returned %d, so it is switched off", a.info.id, call.result);
  else
    util::log("addon %s: lumicade_addon_init faulted, so it is switched off", a.info.id);
  return false;
}

void restart(Addon& old) {
  auto fresh = makeRecord(old.entry, old.info);
  takeOver(*fresh, old);
  g_records.push_back(std::move(fresh));
  Addon& a = *g_records.back();
  // No setState here: the callers pass only records that are off, failed or faulted, so the old
  // one has already stopped.
  old.state = kReplaced;
  listChanged = true;
  start(a, kRestart);
  showSpareNotices(a);
}

void switchOff(Addon& a) {
  if (a.entry.shutdown) {
    ShutdownFn fn = a.entry.shutdown;
    void* ctx = &a;
    // Called while the record is still active, so shutdown can use the host's functions. It may
    // fault and change the state, hence the test after it.
    callAddon(a, "shutdown", [fn, ctx] { fn(ctx); });
  }
  if (a.state == kActive) setState(a, kOff);
  util::log("addon %s: switched off", a.info.id);
}

void setState(Addon& a, int state) {
  // First, while the record still has its old state and its pages.
  writeValues(a);
  a.state = state;
  if (a.hasData || hasDataFiles(a)) dataChanged = true;
  a.tick = nullptr;
  a.subscriptions.clear();
  for (uint32_t i = 0; i < a.pages.size(); ++i) markPageDirty(a, i);
  listChanged = true;
}

void setEnabled(Addon& a, bool on) {
  const std::string id = a.id();
  // The list is changed before restart, because makeRecord reads it: with the id still listed, the
  // new record would start out as not enabled.
  if (on)
    removeDisabled(id);
  else if (!isDisabled(id))
    options().disabled.push_back(id);
  if (on) {
    // A gone addon has no module to start, and with the master switch off only the choice is
    // stored.
    if ((a.state == kFailed || a.state == kOff || a.state == kFaulted) && options().enabled) restart(a);
  } else if (a.state == kActive) {
    switchOff(a);
  }
  settings::save();
}

void applyMasterSwitch() {
  // knownList returns its own list of pointers, so the records restart adds don't disturb this
  // loop.
  for (Addon* a : knownList()) {
    if (options().enabled) {
      // Only kOff comes back here; failed and faulted addons wait for their own switch. Switching
      // off leaves a->enabled alone, so the same addons return.
      if (a->state == kOff && a->enabled) restart(*a);
    } else if (a->state == kActive) {
      switchOff(*a);
    }
  }
  settings::save();
  listChanged = true;
}

bool moduleLoaded(const Addon& a) {
  HMODULE holder = nullptr;
  // Asks which module now holds init's address, without adding a reference that would keep it
  // loaded. Comparing the handle catches another module loaded at that address.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(a.entry.init)), &holder))
    return false;
  return holder == static_cast<HMODULE>(a.entry.module);
}

void moduleUnloaded(Addon& a) {
  // No shutdown call, as the code it would run is no longer there.
  setState(a, kGone);
  util::log("addon %s: its module was unloaded", a.info.id);
}

void dropGoneModules(const std::vector<void*>& loaded) {
  for (const auto& a : g_records) {
    if (a->state == kGone || a->state == kReplaced) continue;
    if (std::find(loaded.begin(), loaded.end(), a->entry.module) != loaded.end()) continue;
    setState(*a, kGone);
    util::log("addon %s: its module is gone", a->info.id);
  }
}

void shutdownAll() {
  // Two passes: each shutdown runs before any state is set here, and the second pass skips a
  // record that a fault has already moved on.
  for (const auto& a : g_records) {
    if (a->state != kActive || !a->entry.shutdown) continue;
    ShutdownFn fn = a->entry.shutdown;
    void* ctx = a.get();
    callAddon(*a, "shutdown", [fn, ctx] { fn(ctx); });
  }
  for (const auto& a : g_records)
    if (a->state == kActive) setState(*a, kGone);
}

// Counts every record that isn't replaced, so addons that are off, failed or gone are included.
int loadedCount() { return (int)knownList().size(); }

std::vector<std::pair<std::string, std::string>> activeList() {
  std::vector<std::pair<std::string, std::string>> list;
  for (Addon* a : knownList())
    if (a->state == kActive) list.emplace_back(a->id(), a->name());
  return list;
}

void resetHost() {
  // Old ctx pointers find nothing from here on, so a job still in the worker's queue ends without
  // calling its addon.
  g_records.clear();
  // Assigned in place, so rows that point into the options stay valid.
  options() = Options{};
  listChanged = dataChanged = false;
  linesChanged = 0;
  resetStep();
  resetEvents();
}

}  // namespace addons
