// What one addon may use, its guarded calls and faults, and the cleaning of
// texts and formats it hands in.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "addons/host.h"
#include "common/guard/guard.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "services/settings.h"

namespace addons {

namespace {
double (*g_clock)() = util::now;

struct IntKey {
  const char* key;
  int Options::*field;
  int min, max;
};
const IntKey kIntKeys[] = {
    {"addon_job_cap", &Options::jobCap, 1, 16},
    {"addon_fault_limit", &Options::faultLimit, 1, 10},
    {"addon_fault_window", &Options::faultWindow, 5, 120},
    {"addon_slow_ms", &Options::slowMs, 0, 50},
    {"addon_max_items", &Options::maxItems, 8, 512},
    {"addon_max_pages", &Options::maxPages, 1, 64},
    {"addon_max_subscriptions", &Options::maxSubscriptions, 1, 128},
    {"addon_max_events", &Options::maxEvents, 16, 512},
    {"addon_notify_ms", &Options::notifyMs, 0, 5000},
    {"addon_log_lines", &Options::logLines, 5, 500},
    {"addon_max_data", &Options::maxData, 100, 10000},
    {"addon_max_spawns", &Options::maxSpawns, 1, 512},
};

// The calls into addon code each fiber is inside, in a fiber-local slot (a
// job's fiber may go on on another thread), the thread of the last call, and
// the records other threads called for.
std::atomic<unsigned long> g_hostThread{0};
std::atomic<const void*> g_foreign[8];

// Whether the process is ending (the loader's own flag): taken as ending when
// it cannot be asked, as a slot left then costs nothing.
bool processEnds() {
  using Fn = BOOLEAN(WINAPI*)();
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const Fn inProgress = ntdll ? (Fn)(void*)GetProcAddress(ntdll, "RtlDllShutdownInProgress") : nullptr;
  return !inProgress || inProgress();
}

// Given back when the module unloads, so that reloads do not use up slots;
// not at process end: FlsFree takes the process's fiber-local lock, which a
// thread the exit killed may hold.
struct DepthSlot {
  DWORD index = FlsAlloc(nullptr);
  void giveBack(bool processEnding) {
    if (processEnding || index == FLS_OUT_OF_INDEXES) return;
    FlsFree(index);
    index = FLS_OUT_OF_INDEXES;
  }
  ~DepthSlot() { giveBack(processEnds()); }
};
DepthSlot& depthSlotRecord() {
  static DepthSlot slot;
  return slot;
}
DWORD depthSlot() { return depthSlotRecord().index; }
int callDepth() {
  const DWORD slot = depthSlot();
  return slot == FLS_OUT_OF_INDEXES ? 0 : (int)(intptr_t)FlsGetValue(slot);
}
void setCallDepth(int depth) {
  const DWORD slot = depthSlot();
  if (slot != FLS_OUT_OF_INDEXES) FlsSetValue(slot, (void*)(intptr_t)depth);
}

void refuseOnce(Addon& a) {
  if (a.callRefused) return;
  a.callRefused = true;
  util::log("addon %s: refused a call of its table made outside Lumicade's calls into it (another thread, or "
            "outside init, tick, callbacks and jobs)",
            a.info.id);
}

// On another thread: only a note of the ctx, no record is looked at.
void noteForeign(const void* ctx) {
  for (std::atomic<const void*>& slot : g_foreign) {
    const void* seen = slot.load();
    if (seen == ctx) return;
    if (!seen && slot.compare_exchange_strong(seen, ctx)) return;
    if (seen == ctx) return;
  }
}

// Marks that the addon's function came back: a guard answer of 0 without it
// is an exception whose code reads 0.
struct Returned {
  void (*fn)(void*);
  void* arg;
  volatile bool back;
};
void runNoted(void* p) {
  Returned* r = static_cast<Returned*>(p);
  r->fn(r->arg);
  r->back = true;
}
}  // namespace

double now() { return g_clock(); }
void useClock(double (*clock)()) { g_clock = clock ? clock : util::now; }

Options& options() {
  static Options o;
  return o;
}

void loadSettings(const util::Ini& ini) {
  Options& o = options();
  o.enabled = util::iniGetInt(ini, "addons_enabled", o.enabled ? 1 : 0) != 0;
  for (const IntKey& k : kIntKeys)
    o.*k.field = std::clamp(util::iniGetInt(ini, k.key, o.*k.field), k.min, k.max);
  o.saveValues = util::iniGetInt(ini, "addon_save_values", o.saveValues ? 1 : 0) != 0;
  o.disabled.clear();
  for (const std::string& piece : util::split(util::iniGet(ini, "addon_disabled", ""), ',')) {
    const std::string id = util::trim(piece);
    if (!id.empty()) o.disabled.push_back(id);
  }
}

void saveSettings(util::Ini& ini) {
  const Options& o = options();
  util::iniSetInt(ini, "addons_enabled", o.enabled ? 1 : 0);
  for (const IntKey& k : kIntKeys) util::iniSetInt(ini, k.key, o.*k.field);
  util::iniSetInt(ini, "addon_save_values", o.saveValues ? 1 : 0);
  std::string ids;
  for (const std::string& id : o.disabled) ids += (ids.empty() ? "" : ",") + id;
  util::iniSet(ini, "addon_disabled", ids);
}

uint32_t guardedCall(void (*fn)(void*), void* arg) {
  Returned r{fn, arg, false};
  const uint32_t code = guard::callGuarded(runNoted, &r);
  if (code != 0) return code;
  return r.back ? 0 : 1;
}

CallSite enterCall() {
  const CallSite before{callDepth()};
  g_hostThread = GetCurrentThreadId();
  setCallDepth(before.depth + 1);
  return before;
}

void leaveCall(const CallSite& before) { setCallDepth(before.depth); }

void endCallSlot(bool processEnding) { depthSlotRecord().giveBack(processEnding); }

Addon* caller(const void* ctx) {
  if (callDepth() > 0) return findRunning(ctx);
  if (GetCurrentThreadId() != g_hostThread.load()) {
    noteForeign(ctx);
    return nullptr;
  }
  if (Addon* a = findRecord(ctx)) refuseOnce(*a);
  return nullptr;
}

void logRefusedCalls() {
  for (std::atomic<const void*>& slot : g_foreign)
    if (const void* ctx = slot.exchange(nullptr))
      if (Addon* a = findRecord(ctx)) refuseOnce(*a);
}

bool callAddonRaw(Addon& a, const char* phase, void (*fn)(void*), void* arg) {
  // Only a job sets the marker, from inside its call. A job parked on another
  // fiber keeps its own: this fiber cannot see it, and the job may go on
  // while this call waits.
  const JobMarker marker = jobMarker();
  const bool ownFiber = marker.fiber == GetCurrentFiber();
  if (ownFiber) jobMarker() = {};
  const double t0 = now();
  const CallSite outer = enterCall();
  const uint32_t code = guardedCall(fn, arg);
  leaveCall(outer);
  if (ownFiber) jobMarker() = marker;
  if (code != 0) {
    countFault(a, phase, code);
    return false;
  }
  checkSlow(a, phase, now() - t0);
  return true;
}

std::string faultText(uint32_t code) {
  if (code == 0xC0000005u) return "access violation";
  char text[32];
  snprintf(text, sizeof text, "exception 0x%08X", (unsigned)code);
  return text;
}

void countFault(Addon& a, const char* phase, uint32_t code) {
  // A call into a module unloaded since the last check: not the addon's fault.
  if (a.state != kGone && a.state != kReplaced && !moduleLoaded(a)) {
    moduleUnloaded(a);
    return;
  }
  const Options& o = options();
  const double t = now();
  std::erase_if(a.faultTimes, [&](double f) { return t - f > o.faultWindow; });
  a.faultTimes.push_back(t);
  const std::string fault = faultText(code);
  a.lastError = util::format("%s: %s", phase, i18n::tr(fault).c_str());
  const int count = (int)a.faultTimes.size();
  util::log("addon %s faulted in %s (%s), %d in the last %d s", a.info.id, phase, fault.c_str(), count,
            o.faultWindow);
  if (a.state != kActive || count < o.faultLimit) return;
  a.enabled = false;
  if (!isDisabled(a.id())) options().disabled.push_back(a.id());
  setState(a, kFaulted);
  settings::save();
  util::notify("Addon %s switched off after %d faults (Settings > Advanced > Addon Settings)", a.info.name, count);
}

void checkSlow(Addon& a, const char* phase, double seconds) {
  const int limit = options().slowMs;
  if (limit == 0 || seconds * 1000.0 < limit || strcmp(phase, "job") == 0) return;
  const double t = now();
  if (t - a.lastSlowWarning < 10.0) return;
  a.lastSlowWarning = t;
  util::log("addon %s: %s took %.1f ms (limit %d ms)", a.info.id, phase, seconds * 1000.0, limit);
}

void limitReached(Addon& a, const char* limit) {
  if (std::find(a.limitsReported.begin(), a.limitsReported.end(), limit) != a.limitsReported.end()) return;
  a.limitsReported.emplace_back(limit);
  util::log("addon %s: the limit for %s is reached (Settings > Advanced > Addon Settings > Limits)", a.info.id,
            limit);
}

std::string cleanText(const char* text, size_t n) {
  if (!text) return {};
  std::string kept;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = (unsigned char)*p;
    if ((c >= 1 && c <= 31) || c == 127) continue;
    kept += (char)c;
  }
  return util::utf8Prefix(kept, n);
}

std::string checkFormat(const char* format, const char* allowed, const char* fallback) {
  if (!format || !*format) return fallback;
  const size_t length = strlen(format);
  if (length > 32) return fallback;
  for (size_t i = 0; i < length; ++i)
    if ((unsigned char)format[i] < 32) return fallback;
  int conversions = 0;
  for (size_t i = 0; i < length; ++i) {
    if (format[i] != '%') continue;
    if (format[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (format[j] && strchr("-+ 0#", format[j])) ++j;
    for (int d = 0; d < 2 && format[j] >= '0' && format[j] <= '9'; ++d) ++j;
    if (format[j] == '.') {
      ++j;
      for (int d = 0; d < 2 && format[j] >= '0' && format[j] <= '9'; ++d) ++j;
    }
    if (!format[j] || !strchr(allowed, format[j])) return fallback;
    ++conversions;
    i = j;
  }
  return conversions == 1 ? std::string(format) : std::string(fallback);
}

void notifyUser(void* ctx, const char* text) {
  Addon* a = caller(ctx);
  if (!a || !text) return;
  const double t = now();
  if (options().notifyMs / 1000.0 > t - a->lastNotice) return;
  a->lastNotice = t;
  const std::string clean = cleanText(text, 120);
  util::notify("%s", clean.c_str());
}

void writeLog(void* ctx, int level, const char* text) {
  Addon* a = caller(ctx);
  if (!a || !text) return;
  level = std::clamp(level, 0, 2);
  const double t = now();
  if (t - a->logWindowStart >= 10.0) {
    if (a->logDropped > 0) util::log("addon %s: %d log lines dropped", a->info.id, a->logDropped);
    a->logWindowStart = t;
    a->logLines = 0;
    a->logDropped = 0;
  }
  if (a->logLines >= options().logLines) {
    ++a->logDropped;
    return;
  }
  ++a->logLines;
  static const char* const kLevelWords[] = {"", " warning", " error"};
  const std::string clean = cleanText(text, 400);
  util::log("addon %s%s: %s", a->info.id, kLevelWords[level], clean.c_str());
}

}  // namespace addons
