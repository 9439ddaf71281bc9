/*
 * Keeps the view request of the game's camera component at 2 while the switch is on. The
 * component's address comes from a stub: bind checks the game image, arm points one call at the
 * stub, and catchComponent collects the address and puts the call back. From then on tick writes
 * the request and withdraws it during a pause. The state is shared by all steps, and a failed
 * memory access sets faulted, which ends the feature for the session.
 */
#include "player/firstperson.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "common/guard/guard.h"
#include "core/folders.h"
#include "core/hookapi.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/world.h"
#include "player/freecam.h"
#include "ui/hotkeys.h"
#include "weapons/ammo.h"

namespace firstperson {

namespace {
// The addresses below are offsets into one exact image, so bind compares this stamp and the size
// before it uses any of them.
constexpr uint32_t kStamp = 0x6AF783D4;
constexpr uint32_t kSize = 0x0B06D000;
constexpr uint32_t kCallSite = 0x4224457;
constexpr uint32_t kOperand = 0x4224458;
// The call is five bytes long: the operand starts one byte after kCallSite, and its displacement
// counts from here, kCallSite + 5.
constexpr uint32_t kNext = 0x422445C;
constexpr uint32_t kUpdate = 0x0AA00F0;
constexpr uint32_t kVtable = 0x65B7D70;
// Slot 5 of the table at kVtable: five pointers of 8 bytes make 0x28.
constexpr uint32_t kSlot5 = 0x65B7D98;
constexpr uint32_t kSlot5Target = 0x42240E0;
constexpr uint32_t kViewOffset = 0x98;
constexpr uint32_t kRequestOffset = 0xA8;
constexpr int kHotkey = 4;

struct Signature {
  uint32_t rva;
  uint32_t length;
  uint8_t bytes[24];
};
// The first entry spans the call together with its operand, so a call that is already redirected
// shows up as a mismatch.
const Signature kSignatures[] = {
    {0x4224454, 11, {0x48, 0x89, 0xF1, 0xE8, 0x94, 0xBC, 0x87, 0xFC, 0x48, 0x89, 0xF1}},
    {0x0AA00F0, 22, {0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x20, 0x48, 0x89, 0xCE, 0x8B,
                     0x89, 0xA4, 0x00, 0x00, 0x00, 0x8B, 0x9E, 0xA8, 0x00, 0x00, 0x00}},
    {0x0AA0131, 7, {0x83, 0xBE, 0x98, 0x00, 0x00, 0x00, 0x02}},
};

struct State {
  int bind = 0;  // 0 not yet, 1 failed, 2 bound
  uintptr_t base = 0;
  int32_t savedOperand = 0;
  uint8_t* stub = nullptr;
  bool armed = false;
  double armedAt = 0, nextArm = 0;
  bool warned = false;
  uintptr_t component = 0;
  bool applied = false;
  // The request to give back later; -1 also stands for a component that was already at 2 when it
  // was caught.
  int32_t savedRequest = -1;
  // Set while a 0 written by restoreRequest still has to be replaced by savedRequest.
  bool restoring = false;
  double restoreDeadline = 0;
  bool faulted = false;
  std::string reason;
  const char* reasonForm = nullptr;  // the form of a reason with a number in it
  uint32_t reasonValue = 0;
  bool on = false;
  double now = 0;
};
State g;
void* g_testImage = nullptr;
bool g_loaded = false;
bool g_vehicles = false;

std::string hex8(const char* fmt, uint32_t v) {
  char text[160];
  snprintf(text, sizeof text, fmt, (unsigned)v);
  return text;
}

// A reason with a number: kept in English, and its form for the translation.
void numberedReason(const char* form, uint32_t v) {
  g.reason = hex8(form, v);
  g.reasonForm = form;
  g.reasonValue = v;
}

// Game memory is copied through guardedCopy, and a false result is treated as a failed access.
bool read(uintptr_t address, void* out, size_t n) { return ammo::guardedCopy((const void*)address, out, n); }
bool read32(uintptr_t address, int32_t* out) { return read(address, out, 4); }
bool write32(uintptr_t address, int32_t value) { return ammo::guardedCopy(&value, (void*)address, 4); }

void loadSettings() {
  if (g_loaded) return;
  g_loaded = true;
  util::Ini ini;
  util::readIni(ini, util::dataFolder() + L"settings.ini");
  g_vehicles = util::iniGetInt(ini, "first_person_vehicles", 0) != 0;
}

bool bind() {
  if (g.bind != 0) return g.bind == 2;
  // Marked as failed first, so every early return below leaves a settled answer and the checks
  // don't run again.
  g.bind = 1;
  g.base = (uintptr_t)(g_testImage ? g_testImage : hookapi::getGameBase());
  int32_t lfanew = 0;
  uint32_t stamp = 0, size = 0;
  // In the PE format, 0x3C holds the offset of the NT headers; the time stamp is 8 bytes into them
  // and the image size 0x50. The range check keeps a garbage offset from being followed.
  if (!g.base || !read32(g.base + 0x3C, &lfanew) || lfanew < 64 || lfanew > 4096 ||
      !read(g.base + lfanew + 8, &stamp, 4) || !read(g.base + lfanew + 0x50, &size, 4)) {
    g.reason = "the game image can't be read";
    return false;
  }
  if (stamp != kStamp || size != kSize) {
    numberedReason("needs game build 1.0.2.1 (this one is %08X)", stamp);
    return false;
  }
  for (const Signature& s : kSignatures) {
    uint8_t got[24];
    if (!read(g.base + s.rva, got, s.length) || memcmp(got, s.bytes, s.length) != 0) {
      if (s.rva == 0x4224454)
        g.reason = "another mod already changed the game's camera call (a first-person plugin?)";
      else
        numberedReason("the game's code at %08X isn't the expected one", s.rva);
      util::log("firstperson: locked: the bytes at RVA %08X don't match", (unsigned)s.rva);
      return false;
    }
  }
  uint64_t slot = 0;
  // The table holds absolute addresses, so the expected value is the load base plus the offset.
  if (!read(g.base + kSlot5, &slot, 8) || slot != g.base + kSlot5Target) {
    g.reason = "the camera class isn't where it was expected";
    util::log("firstperson: locked: vtable slot 5 is %llX", (unsigned long long)slot);
    return false;
  }
  // Read after the signatures matched, so this is the untouched operand that restoreCallSite
  // writes back.
  if (!read32(g.base + kOperand, &g.savedOperand)) {
    g.reason = "the game image can't be read";
    return false;
  }
  g.bind = 2;
  util::log("firstperson: bound (image %llX)", (unsigned long long)g.base);
  return true;
}

struct StoreArgs {
  volatile int32_t* at;
  int32_t value;
};
void store32(void* p) {
  auto* a = static_cast<StoreArgs*>(p);
  *a->at = a->value;
}

// The operand sits on a 4-byte boundary, so a single store replaces it whole. The old page
// protection is put back even when the store failed, and the instruction cache is flushed because
// this is code.
bool writeCallOperand(int32_t value) {
  void* at = (void*)(g.base + kOperand);
  DWORD old = 0;
  if (!VirtualProtect(at, 4, PAGE_EXECUTE_READWRITE, &old)) return false;
  StoreArgs a{(volatile int32_t*)at, value};
  const bool ok = guard::callGuarded(store32, &a) == 0;
  DWORD dummy = 0;
  VirtualProtect(at, 4, old, &dummy);
  FlushInstructionCache(GetCurrentProcess(), at, 4);
  return ok;
}

// Quiet at process end: a thread the exit killed may hold the log's lock.
void restoreCallSite(bool quiet = false) {
  if (!g.armed) return;
  const bool ok = writeCallOperand(g.savedOperand);
  // After a failed write armed stays true, so a later call tries again.
  if (ok) g.armed = false;
  if (!quiet) util::log("firstperson: call site restored%s", ok ? "" : " FAILED");
}

// The stub page starts with these bytes. The address of the update function follows at offset 13,
// and the slot at 0x40 is where catchComponent looks for the component.
const uint8_t kStubCode[13] = {0x48, 0x89, 0x0D, 0x39, 0x00, 0x00, 0x00, 0xFF, 0x25, 0x00, 0x00, 0x00, 0x00};

// The stub an earlier copy of the plugin left for this game (it is never
// freed: the game may still be running in it), or null.
uint8_t* findStub(uintptr_t low, uintptr_t high, uintptr_t step) {
  const uint64_t update = g.base + kUpdate;
  MEMORY_BASIC_INFORMATION mi{};
  // Walks region by region; VirtualQuery gives the size of each, so the next address is always its
  // end.
  for (uintptr_t p = low; p < high && VirtualQuery((void*)p, &mi, sizeof mi) == sizeof mi;
       p = (uintptr_t)mi.BaseAddress + mi.RegionSize) {
    const uint8_t* b = (const uint8_t*)mi.BaseAddress;
    if (mi.State != MEM_COMMIT || mi.Type != MEM_PRIVATE || mi.Protect != PAGE_EXECUTE_READWRITE ||
        mi.AllocationBase != mi.BaseAddress || mi.RegionSize != 4096 || (uintptr_t)b % step)
      continue;
    // The target address must match too: a stub made for another load address would lead to the
    // wrong place.
    if (!memcmp(b, kStubCode, sizeof kStubCode) && !memcmp(b + 13, &update, 8)) return (uint8_t*)b;
  }
  return nullptr;
}

// The call's displacement is a signed 32-bit number, so the stub must lie within 2 GB of the call.
// The search goes outward from the call, trying below and then above at each distance.
uint8_t* makeStub() {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  const uintptr_t step = si.dwAllocationGranularity ? si.dwAllocationGranularity : 0x10000;
  const uintptr_t s = g.base + kCallSite;
  // 0x7FF00000 is 1 MB less than 2 GB, which leaves a margin. For a call site lower than that, the
  // subtraction would wrap, so the range starts at one step.
  const uintptr_t low = s > 0x7FF00000 ? s - 0x7FF00000 : step, high = s + 0x7FF00000;
  if (uint8_t* left = findStub(low, high, step)) {
    util::log("firstperson: the catch stub of an earlier copy is used again (%p)", (void*)left);
    return left;
  }
  for (uintptr_t d = step; d < 0x7FF00000; d += step) {
    for (int side = 0; side < 2; ++side) {
      if (side == 0 && d > s) continue;
      // Rounded down to the allocation granularity, because Windows reserves memory only at such
      // addresses.
      const uintptr_t at = ((side == 0 ? s - d : s + d) / step) * step;
      if (at < low || at > high) continue;
      MEMORY_BASIC_INFORMATION mi{};
      if (!VirtualQuery((void*)at, &mi, sizeof mi) || mi.State != MEM_FREE) continue;
      void* p = VirtualAlloc((void*)at, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
      if (p) return (uint8_t*)p;
    }
  }
  return nullptr;
}

bool arm() {
  if (g.armed) return true;
  // Made once and kept for each later arming; it is never freed, as the game may still be running
  // in it.
  if (!g.stub) {
    uint8_t* stub = makeStub();
    if (!stub) {
      g.reason = "no memory near the game for the catch stub";
      return false;
    }
    memcpy(stub, kStubCode, sizeof kStubCode);
    const uint64_t update = g.base + kUpdate;
    memcpy(stub + 13, &update, 8);
    FlushInstructionCache(GetCurrentProcess(), stub, 0x48);
    g.stub = stub;
  }
  const int64_t disp = (int64_t)(uintptr_t)g.stub - (int64_t)(g.base + kNext);
  if (disp < INT32_MIN || disp > INT32_MAX) {
    g.reason = "the catch stub is out of reach";
    return false;
  }
  // The slot is cleared before the call is redirected, so an address found there later was caught
  // in this round.
  memset(g.stub + 0x40, 0, 8);
  if (!writeCallOperand((int32_t)disp)) {
    g.reason = "the game's code can't be changed";
    return false;
  }
  g.armed = true;
  util::log("firstperson: armed (stub %p)", (void*)g.stub);
  return true;
}

// An address counts only while its first 8 bytes still point to the expected table. Null and the
// lowest 64 KB are refused before any read.
bool isCameraComponent(uintptr_t c) {
  uint64_t vt = 0;
  return c > 0x10000 && read(c, &vt, 8) && vt == g.base + kVtable;
}

// Forgets the component without writing to it, since its memory has just failed, but still puts
// the call back.
void fault(const char* what) {
  g.faulted = true;
  g.on = false;
  g.applied = false;
  g.component = 0;
  restoreCallSite();
  g.reason = "a game memory access failed; First Person is off until you restart";
  util::log("firstperson: fault (%s): switched off for the session", what);
  util::toast("First Person: %s", i18n::tr(g.reason).c_str());
}

uintptr_t catchComponent(double now) {
  // Checked on every call, because the game may have freed the component since the last frame.
  if (g.component && !isCameraComponent(g.component)) {
    util::log("firstperson: component %llX gone, catching again", (unsigned long long)g.component);
    g.component = 0;
    g.applied = g.restoring = false;
  }
  if (g.armed) {
    uint64_t caught = 0;
    memcpy(&caught, g.stub + 0x40, 8);
    if (caught && isCameraComponent((uintptr_t)caught)) {
      // One catch is enough, so the call goes back at once. It is redirected again 3 s later to
      // notice a replaced component.
      restoreCallSite();
      g.nextArm = now + 3.0;
      if ((uintptr_t)caught != g.component) {
        if (g.component)
          util::log("firstperson: the game replaced the camera component (%llX -> %llX)",
                    (unsigned long long)g.component, (unsigned long long)caught);
        g.component = (uintptr_t)caught;
        g.applied = g.restoring = false;
        int32_t request = -1, view = -1;
        if (!read32(g.component + kRequestOffset, &request)) request = -1;
        // A 2 found here can't be told apart from one this feature left behind, so it isn't kept
        // as the game's own request.
        g.savedRequest = request == 2 ? -1 : request;
        g.warned = false;
        if (!read32(g.component + kViewOffset, &view)) view = -1;
        util::log("firstperson: component %llX (mode %d, request %d)", (unsigned long long)g.component, (int)view,
                  (int)request);
      }
    } else if (!g.component && !g.warned && now - g.armedAt > 5.0) {
      g.warned = true;
      util::log("firstperson: the camera update hasn't run for 5 s (pause menu, loading, cutscene?), still waiting");
    }
    return g.component;
  }
  if (!g.component || now >= g.nextArm) {
    if (arm()) {
      g.armedAt = now;
    } else if (g.component) {
      // The known component stays in use when a new arming fails; the next try waits 30 s. Without
      // a component the feature switches off instead.
      g.nextArm = now + 30.0;
    } else {
      g.on = false;
      util::log("firstperson: can't catch the camera: %s", g.reason.c_str());
      util::toast("First Person: not available: %s", shownReason(g.reason).c_str());
    }
  }
  return g.component;
}

void restoreRequest(double now) {
  if (!g.applied || !g.component) {
    g.applied = false;
    return;
  }
  g.applied = false;
  int32_t request = 0;
  if (!read32(g.component + kRequestOffset, &request)) return fault("read request");
  // Something else has changed the request since, so it is left alone.
  if (request != 2) return;
  // A saved 1 goes back directly. A saved -1 is first written as 0, and restoring then makes
  // restoringStep put the -1 back later.
  const int32_t value = g.savedRequest < 0 || g.savedRequest == 2 ? 0 : g.savedRequest;
  if (!write32(g.component + kRequestOffset, value)) return fault("restore request");
  g.restoring = value != g.savedRequest;
  g.restoreDeadline = now + 2.0;
}

// After a restore that asked for the normal view in place of none: the
// game's own "none" back once the view has left first person (or 2 s passed).
void restoringStep(double now) {
  if (!g.restoring) return;
  if (!g.component || !isCameraComponent(g.component)) {
    g.restoring = false;
    return;
  }
  int32_t view = 0, request = 0;
  if (!read32(g.component + kViewOffset, &view) || !read32(g.component + kRequestOffset, &request))
    return fault("read mode");
  if (view == 2 && now < g.restoreDeadline) return;
  // Written only while the request is still the 0 from restoreRequest, so a newer request from the
  // game isn't overwritten.
  if (request == 0 && !write32(g.component + kRequestOffset, g.savedRequest)) return fault("write request");
  g.restoring = false;
}
}  // namespace

bool& inVehicles() {
  loadSettings();
  return g_vehicles;
}
bool isOn() { return g.on; }
bool* switchTarget() { return &g.on; }
uintptr_t component() { return g.component; }
bool armed() { return g.armed; }

std::string shownReason(const std::string& why) {
  if (g.reasonForm && why == g.reason) return util::format(g.reasonForm, (unsigned)g.reasonValue);
  return i18n::tr(why);
}

// The first call also runs bind, so asking for availability is what settles it.
bool available(std::string* reason) {
  const bool ok = !g.faulted && bind();
  if (reason) *reason = ok ? std::string() : g.reason;
  return ok;
}

// The words are keys that statusText compares, not text for the player. An empty one means no
// pause.
std::string pauseReason() {
  if (freecam::isActive() || freecam::ghostObserverOn()) return "freecam";
  if (!inVehicles() && !game::playerVehicle().zero()) return "vehicle";
  return "";
}

std::string statusText() {
  if (!available(nullptr)) return "N/A";
  if (!g.on) return "Off";
  if (!g.component) return "Finding camera...";
  const std::string why = pauseReason();
  if (why == "freecam") return "Paused (freecam)";
  if (why == "vehicle") return "Paused (in vehicle)";
  int32_t view = -1;
  if (read32(g.component + kViewOffset, &view) && view == 2) return "First person";
  return "Switching...";
}
std::string statusTextTranslated() { return i18n::tr(statusText()); }
std::string statusRowText() { return statusTextTranslated(); }

void setEnabled(bool on) {
  loadSettings();
  if (on == g.on) return;
  if (!on) {
    g.on = false;
    // The request is withdrawn first, while the component is known. Switching on only sets the
    // flag; tick does the rest.
    restoreRequest(g.now);
    restoreCallSite();
    util::notify("First Person off");
    return;
  }
  std::string why;
  if (available(&why)) {
    g.on = true;
    util::notify("First Person on");
  } else {
    util::notify("First Person: not available: %s", shownReason(why).c_str());
  }
}

void rowToggled() {
  // The row has already flipped g.on through switchTarget. It is flipped back so that setEnabled
  // sees a change and doesn't return early.
  const bool wanted = g.on;
  g.on = !wanted;
  setEnabled(wanted);
}

void tick(double now) {
  g.now = now;
  loadSettings();
  if (ui::hotkeyPressed(kHotkey)) setEnabled(!g.on);
  if (g.faulted) return;
  // Runs before the test of the switch, because the restore it finishes often begins with
  // switching off.
  restoringStep(now);
  if (g.faulted || !g.on) return;
  if (!catchComponent(now)) return;
  if (!pauseReason().empty()) {
    restoreRequest(now);
    return;
  }
  // First person is wanted again, so an unfinished restore must not write its old value over the
  // 2.
  g.restoring = false;
  int32_t request = 0;
  if (!read32(g.component + kRequestOffset, &request)) return fault("read request");
  if (request != 2) {
    // Saved only before the first own write. While applied is set, a value other than 2 is
    // overwritten and not remembered.
    if (!g.applied) g.savedRequest = request;
    if (!write32(g.component + kRequestOffset, 2)) return fault("write request");
  }
  g.applied = true;
}

void turnOff() {
  restoreRequest(g.now);
  if (g.armed) restoreCallSite();
  g.on = false;
}

void afterUnload(double now) {
  if (!g.faulted) restoringStep(now);
}

void shutdown(bool processEnding) {
  if (g.bind == 2 && !g.faulted) {
    // The time only feeds the deadline of the delayed restore, which the next line cancels, so 0
    // will do.
    restoreRequest(0);
    g.restoring = false;
    restoreCallSite(processEnding);
  }
  g.on = false;
}

void saveSettings() {
  util::Ini ini;
  const std::wstring path = util::dataFolder() + L"settings.ini";
  // The file is read first so that its other settings are written back with this one.
  util::readIni(ini, path);
  util::iniSetInt(ini, "first_person_vehicles", g_vehicles ? 1 : 0);
  util::saveIni(ini, path, "# Lumicade settings (written by the menu; safe to edit while the game is closed)\n");
}

void tickStep(double now, float) { tick(now); }

void setImageForTests(void* base) { g_testImage = base; }

void resetForTests() {
  g = State{};
  g_loaded = false;
  g_vehicles = false;
}

}  // namespace firstperson
