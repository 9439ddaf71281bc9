// Plugin faults (three switch a plugin off) and per-frame timing.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "codewrite.h"
#include "core.h"
#include "events.h"
#include "hooks.h"
#include "keys.h"
#include "menureg.h"
#include "nativehooks.h"
#include "overlay.h"
#include "pluginlist.h"
#include "plugins.h"
#include "plugmem.h"
#include "scripts.h"
#include "torvalen.h"

namespace plugins {
namespace {
// Faults seen off the game thread, charged at the next tick.
struct QueuedFault {
  // The text behind what is kept by pointer, not copied, so it must live until the queue is
  // drained; a string literal does.
  HMODULE module;
  const char* what;
};
// Separate from listMutex, so a thread that reports a fault does not wait for work on the plugin
// list.
std::mutex watcherMutex;
QueuedFault watcherFaults[64];
size_t watcherCount = 0;

// Game thread; the caller holds listMutex.
PluginRecord* findLocked(HMODULE module) {
  for (PluginRecord* r : records)
    if (r->module == module) return r;
  return nullptr;
}
}  // namespace

// Charges one fault to the module's first record that is still on. The first two are only logged;
// the third takes the plugin out of each service in turn. listMutex is not held during that work,
// since it is not recursive and the services may take long.
void fault(HMODULE module, const char* what) {
  PluginRecord* rec = nullptr;
  int count = 0;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    for (PluginRecord* r : records)
      if (r->module == module && !r->switchedOff) {
        rec = r;
        break;
      }
    if (!rec) return;
    count = ++rec->faults;
    // Set under the same lock as the count, so two callers cannot both carry out the switch-off.
    if (count >= 3) rec->switchedOff = 1;
  }
  if (count < 3) {
    core::log("plugin %p: %s faulted (%d of 3 before it is switched off)", (void*)module, what, count);
    return;
  }
  scripts::stopModule(module);
  // Keys, like the native watchers below, are matched by addresses inside the plugin's image, the
  // other registrations by module handle.
  keys::removeRange((const void*)rec->imageStart, (const void*)rec->imageEnd);
  events::removeModule(module);
  menureg::removeModule(module);
  {
    // The block keeps one code-change pass open over the hook and watcher removals and ends it
    // before the textures are dropped.
    codewrite::Pass pass("the switch-off of a faulting plugin");
    hooks::removeModule(module);
    hooks::retryRefused();
    nativehooks::removeWatchersIn(rec->imageStart, rec->imageEnd);
  }
  overlay::dropTexturesOf(module);
  std::wstring name;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    // A record may have no row in the list; the name then stays empty and no status is set.
    if (rec->row < rows.size()) {
      rows[rec->row].status = kSwitchedOff;
      name = rows[rec->row].file;
    }
  }
  core::log("plugin %ls switched off: it faulted 3 times (the last in %s); reload plugins to try it again", name.c_str(),
            what);
  char note[160];
  snprintf(note, sizeof note, "Plugin %s switched off: it kept crashing (see Torvalen.log)", core::toUtf8(name).c_str());
  showNotification(note);
}

// Several records can share one module handle, and one that is still on decides: the answer is
// true only if the module has records and all of them are off. An unknown module gives false.
bool isSwitchedOff(HMODULE module) {
  std::lock_guard<std::mutex> lock(listMutex);
  bool off = false;
  for (PluginRecord* r : records) {
    if (r->module != module) continue;
    if (!r->switchedOff) return false;
    off = true;
  }
  return off;
}

// Puts a context on the stack in front of the current one for the length of the callback, so calls
// can nest. The callback must come back normally, or the pointer to ctx would outlive it;
// deliverGuarded in the events code catches faults inside for that reason. A null module means the
// hook itself, which is not timed.
void runAs(HMODULE module, void (*callback)(void*), void* arg) {
  scripts::Context ctx{module ? module : core::self(), nullptr};
  scripts::Context* prev = scripts::current();
  scripts::setCurrent(&ctx);
  double t = module ? core::nowMs() : 0;
  callback(arg);
  // Time spent in a nested runAs also counts for the module outside it.
  if (module) addTime(module, core::nowMs() - t);
  scripts::setCurrent(prev);
}

void addTime(HMODULE module, double ms) {
  std::lock_guard<std::mutex> lock(listMutex);
  addTimeLocked(module, ms);
}

// The caller must hold listMutex. Time for a module without a record is dropped.
void addTimeLocked(HMODULE module, double ms) {
  if (PluginRecord* r = findLocked(module)) r->times.frame += ms;
}

void updateTimes() {
  const uint64_t now = GetTickCount64();
  std::vector<std::pair<std::wstring, double>> warn;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    for (PluginRecord* r : records) {
      // Called before the row check, so the frame is closed for records without a row too.
      bool slow = endFrame(r->times, now);
      if (r->row >= rows.size()) continue;
      rows[r->row].average = (float)r->times.average;
      rows[r->row].peak = (float)r->times.peak;
      if (slow) warn.emplace_back(rows[r->row].file, r->times.average);
    }
  }
  // The names were copied under the lock, so the log is written without holding up users of the
  // list.
  for (auto& w : warn)
    core::log("plugin %ls takes %.1f ms a frame (over 5 ms): the game may stutter (console: perf)", w.first.c_str(),
              w.second);
}

std::string timingReport() {
  std::string out;
  std::lock_guard<std::mutex> lock(listMutex);
  for (const PluginRow& r : rows) {
    // A negative average marks a row without a figure, which is left out.
    if (r.average < 0) continue;
    char line[160];
    snprintf(line, sizeof line, "%s%s %.2f ms a frame (most %.2f)", out.empty() ? "" : "\n",
             core::toUtf8(r.file).c_str(), r.average, r.peak);
    out += line;
  }
  return out.empty() ? "no plugins loaded" : out;
}

void queueFault(HMODULE module, const char* what) {
  std::lock_guard<std::mutex> lock(watcherMutex);
  // When 64 faults are waiting, further ones are dropped until the next drain.
  if (watcherCount < 64) watcherFaults[watcherCount++] = {module, what};
}

void noteWatcherFault(HMODULE module) { queueFault(module, "a native watcher"); }

// Copies the queue and empties it before charging, since fault may run a whole switch-off. Faults
// that arrive meanwhile wait for the next drain.
void drainWatcherFaults() {
  QueuedFault taken[64];
  size_t n;
  {
    std::lock_guard<std::mutex> lock(watcherMutex);
    n = watcherCount;
    std::copy(watcherFaults, watcherFaults + n, taken);
    watcherCount = 0;
  }
  for (size_t i = 0; i < n; ++i) fault(taken[i].module, taken[i].what);
}
}  // namespace plugins

TORVALEN_API int getPluginCount(void) {
  std::lock_guard<std::mutex> lock(plugins::listMutex);
  return (int)plugins::rows.size();
}

// A bad index gives -1, an empty text and ERROR_NOT_FOUND in status. out and status may each be
// null.
TORVALEN_API int getPluginInfo(int index, char* out, int outSize, int* status) {
  char text[1024] = "";
  int length = -1;
  int code = ERROR_NOT_FOUND;
  {
    std::wstring name;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(plugins::listMutex);
      if (index >= 0 && (size_t)index < plugins::rows.size()) {
        name = plugins::rows[index].file;
        code = (int)plugins::rows[index].status;
        found = true;
      }
    }
    if (found) length = core::utf8Out(name.c_str(), text, sizeof text);
  }
  // The plugin's buffers are written once nothing is held.
  if (out && outSize > 0) {
    // Leaves room for the zero: with outSize 8, a name of 20 bytes is cut to 7. The return value
    // comes from the conversion above, not from this cut copy.
    const size_t n = strnlen(text, (size_t)outSize - 1);
    plugmem::out(out, text, n);
    plugmem::out(out + n, "", 1);
  }
  if (status) plugmem::out(status, &code, sizeof code);
  return length;
}

TORVALEN_API float getPluginTime(int index, float* peak) {
  float average = -1.0f, top = 0;
  {
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    // A bad index returns here, so peak is left unwritten.
    if (index < 0 || (size_t)index >= plugins::rows.size()) return -1.0f;
    top = plugins::rows[index].peak;
    average = plugins::rows[index].average;
  }
  if (peak) plugmem::out(peak, &top, sizeof top);
  return average;
}
