/*
 * Holds back keyboard and pad input from the game while the menu uses it, and supplies throttle
 * and brake from W and S where the layer doesn't. Callers mark keys in a per-frame set, which
 * publishKeyboardFilter copies to the shared keyboard block and then clears. Pad holds, button
 * filters and trigger floors are written straight into the hooked pad tables as deadlines, which
 * must be renewed to last. The whole-keyboard flag passes through noteWholeKeyboard to the driving
 * step of the next frame. After a fault in asking the layer, the part that asked stays off until
 * resetInputKeep.
 */
#include "ui/inputkeep.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/guard/guard.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/world.h"
#include "ui/hiddevices.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/keystubs.h"
#include "ui/pads.h"
#include "ui/padscan.h"
#include "ui/padtables.h"
#include "ui/xinputstubs.h"

namespace pads {
namespace {

// Every menu hold is set this far ahead, so it outlasts a few late frames and still ends by itself
// when renewal stops.
constexpr uint64_t kHoldMs = 400;
constexpr uint64_t kRelaxMs = 60;
constexpr uint64_t kGuardMs = 250;
constexpr uint64_t kDrivingMs = 250;
// The menu's keys, and Esc: the tick keeps the whole keyboard once it sees an
// Esc go down with the menu open, but the game reads its first frame before that.
constexpr int kMenuKeys[] = {0x26, 0x28, 0x25, 0x27, 0x0D, 0x08, 0x60, 0x62, 0x64,
                             0x65, 0x66, 0x68, 0xBD, 0xBF, 0x6F, 0xBB, 0x6B, 0x1B};

// One bit per virtual key: code 38 is byte 4, bit 6. The bits gather during a frame and last only
// until publishKeyboardFilter.
uint8_t g_keys[32] = {};
bool g_dirty = false;
bool g_wholeKeyboard = false;
bool g_menuKeysApplied = false;
bool g_wholeKeyboardBefore = false;
uint64_t g_lastPadHold = 0;
uint64_t g_lastKeepPad = 0;
// Kept in atomics, unlike the other state here, and read through emulatedHoldDeadline and
// emulatedHoldRightStick.
std::atomic<uint64_t> g_emuHoldDeadline{0};
std::atomic<bool> g_emuHoldRight{false};

// Keyboard driving.
uint64_t g_driveTestAt = 0;
bool g_driving = false;
uint64_t g_lookAt = 0;
bool g_throttleNeeded = false, g_brakeNeeded = false;
bool g_driveActive = false, g_driveFault = false;
bool g_addsLogged = false, g_nothingLogged = false;

// Keyboard check.
int g_checks = 0;
uint64_t g_nextCheck = 0;
bool g_checkFault = false;

bool g_layerPadFault = false;

bool (*g_drivingSource)() = nullptr;

uint64_t nowMs() { return hidDevices().ticks(); }


void setKey(int vk) {
  // Codes outside 1 to 255 are dropped, so a hotkey without a key (0) can be passed in unchecked.
  if (vk >= 1 && vk <= 255) g_keys[vk >> 3] = uint8_t(g_keys[vk >> 3] | (1u << (vk & 7)));
}

// Single keys can be held back only with the setting on, a shared block to publish in and at least
// one hooked import or table. Otherwise callers have to block the whole keyboard or give up.
bool keyFilterAvailable() {
  return settings().menuKeysOnly && keyboardBlock() && (keyboardImportsHooked() > 0 || gameKeyboardTables() > 0);
}

void clearDriving() {
  for (PadTableRecord* r : hookedPadTables()) {
    r->drivingDeadline = 0;
    r->leftTriggerFloor = 0.0f;
    r->rightTriggerFloor = 0.0f;
  }
  g_driveActive = false;
}

// Zeroing both times makes the next key press test the seat and read the layer's pad at once.
void stopDriving() {
  if (g_driveActive) clearDriving();
  g_driveTestAt = 0;
  g_lookAt = 0;
}

bool inForeground() {
  HWND fg = GetForegroundWindow();
  DWORD pid = 0;
  if (fg) GetWindowThreadProcessId(fg, &pid);
  return fg && pid == GetCurrentProcessId();
}

// The keyboard check's gathering, under the guard.
struct CheckArgs {
  int vk;
  std::string layer, windows, keyboard, pad;
};

using CurrentReadingFn = HRESULT(__stdcall*)(void*, uint32_t, void*, void**);
using KeyStateFn = uint32_t(__stdcall*)(void*, uint32_t, void*);
using GamepadFn = bool(__stdcall*)(void*, GameInputGamepad*);
using ReleaseFn = ULONG(__stdcall*)(void*);
using AsyncFn = SHORT(WINAPI*)(int);

// Runs under guard::callGuarded because it calls through raw slots that may fault. The results go
// into the argument, and keyboardCheck logs them only after a clean return.
void gather(void* arg) {
  auto* a = static_cast<CheckArgs*>(arg);
  if (void** slot = mainKeyStateSlot())
    a->layer = (reinterpret_cast<AsyncFn>(*slot)(a->vk) & 0x8000) ? "down" : "UP";
  else
    a->layer = "not found";
  a->windows = (GetAsyncKeyState(a->vk) & 0x8000) ? "down" : "UP";
  a->keyboard = "no keyboard reading";
  a->pad = "no pad reading";
  void* gi = gameInputInterface();
  if (!gi) return;
  // These calls go by position in the interface's method table, so the slot numbers and the
  // function types above must match its layout.
  auto get = reinterpret_cast<CurrentReadingFn>((*static_cast<void***>(gi))[4]);
  void* reading = nullptr;
  if (get(gi, 0x10, nullptr, &reading) >= 0 && reading) {
    void** t = *static_cast<void***>(reading);
    uint8_t entries[16][12] = {};
    uint32_t n = reinterpret_cast<KeyStateFn>(t[15])(reading, 16, entries);
    // The count is capped at the array's 16 entries before any is read; the text then lists at
    // most eight.
    if (n > 16) n = 16;
    a->keyboard.clear();
    for (uint32_t i = 0; i < n && i < 8; ++i) {
      const int key = entries[i][8];
      char one[8];
      if (key >= 'A' && key <= 'Z')
        std::snprintf(one, sizeof one, "%c", key);
      else
        std::snprintf(one, sizeof one, "0x%02X", key);
      if (!a->keyboard.empty()) a->keyboard += " ";
      a->keyboard += one;
    }
    if (a->keyboard.empty()) a->keyboard = "no keys";
    // Each reading obtained must be released, including a pad reading whose state call fails.
    reinterpret_cast<ReleaseFn>(t[2])(reading);
  }
  reading = nullptr;
  if (get(gi, 0x40000, nullptr, &reading) >= 0 && reading) {
    void** t = *static_cast<void***>(reading);
    GameInputGamepad g{};
    if (reinterpret_cast<GamepadFn>(t[22])(reading, &g)) {
      char text[128];
      std::snprintf(text, sizeof text, "buttons 0x%04X, LT %.2f, RT %.2f, left stick %.2f %.2f", g.buttons,
                    g.leftTrigger, g.rightTrigger, g.leftX, g.leftY);
      a->pad = text;
    }
    reinterpret_cast<ReleaseFn>(t[2])(reading);
  }
}

}  // namespace

void keepInputFromGame(int flags) {
  bool keyboardBit = false;
  if (flags & 0x001) {
    g_wholeKeyboard = true;
    // Starts at 8, so the mouse buttons below it stay with the game.
    for (int vk = 8; vk <= 254; ++vk) setKey(vk);
    g_dirty = true;
    keyboardBit = true;
  } else if (flags & 0x100) {
    if (keyFilterAvailable()) {
      for (int vk : kMenuKeys) setKey(vk);
      setKey(ui::hotkeyKey(0));
      setKey(ui::hotkeyKey(14));
      g_dirty = true;
      g_menuKeysApplied = true;
    } else {
      // Without the key filter the hook blocks the whole keyboard instead.
      keyboardBit = true;
    }
  }
  const int bits = (keyboardBit ? 1 : 0) | ((flags & 0x002) ? 2 : 0);
  if (bits) hookapi::blockGameInput(bits);
  if (flags & 0x002) {
    const uint64_t now = nowMs();
    g_lastPadHold = now;
    if (settings().gameFilter)
      for (PadTableRecord* r : hookedPadTables()) r->menuHoldDeadline = now + kHoldMs;
    // The emulation block gets its hold even with the game filter off, unlike the pad tables.
    if (EmulationBlock* b = emulationBlock()) b->menuHoldDeadline = now + kHoldMs;
  }
}

bool keepKeyFromGame(int vk) {
  // False tells the caller that the key still reaches the game.
  if (vk < 1 || vk > 255 || !keyFilterAvailable()) return false;
  setKey(vk);
  g_dirty = true;
  return true;
}

void keepPadFromGame(bool rightStick) {
  const uint64_t now = nowMs();
  g_lastKeepPad = now;
  if (!settings().gameFilter) return;
  for (PadTableRecord* r : hookedPadTables()) {
    // Clears the mask that relaxPadHold later sets back to kMenuHeldMask. Calls must come no more
    // than 60 ms apart to keep it cleared.
    r->heldMask = 0;
    r->menuHoldDeadline = now + kHoldMs;
    r->leftHoldDeadline = now + kHoldMs;
    if (rightStick) r->rightHoldDeadline = now + kHoldMs;
  }
  // Stored before the deadline, so whoever sees the new deadline doesn't find an older stick flag.
  g_emuHoldRight.store(rightStick);
  g_emuHoldDeadline.store(now + kHoldMs);
}

bool padFilterActive() { return settings().gameFilter && !hookedPadTables().empty(); }

bool filterGamePadButtons(uint16_t keep, uint16_t press, uint32_t ms) {
  if (!padFilterActive()) return false;
  const uint64_t now = nowMs();
  const uint32_t keepMask = ~gameInputButtons(keep);
  const uint32_t pressBits = gameInputButtons(press);
  const uint64_t pressDeadline = (press && ms) ? now + ms : 0;
  // With now at 1000 and 50 ms, a press ends at 1050 and the filter at 1250. When keep and press
  // are both 0, the filter ends at once.
  const uint64_t filterDeadline = (keep || press) ? now + kGuardMs : 0;
  for (PadTableRecord* r : hookedPadTables()) {
    // An ending filter is switched off before the other fields change, and a starting one gets its
    // deadline last, when mask and press bits are in place.
    if (filterDeadline == 0) r->comboFilterDeadline = 0;
    r->comboPressBits = pressBits;
    r->comboPressDeadline = pressDeadline;
    r->comboKeepMask = keepMask;
    if (filterDeadline != 0) r->comboFilterDeadline = filterDeadline;
  }
  return true;
}

bool layerPadButtons(uint16_t& out) {
  out = 0;
  if (g_layerPadFault || !settings().gameFilter || !gameInputOpen() || hookedPadTables().empty()) return false;
  GameInputGamepad g{};
  const int r = readLayerPad(g);
  if (r < 0) {
    // One fault stops further asking, so the message appears once and callers get false from then
    // on.
    g_layerPadFault = true;
    util::log("pads: a fault asking the layer for its pad: the combo guard no longer tells the keyboard's stand-in "
              "pad apart");
    return false;
  }
  if (r == 0) return false;
  out = xinputButtons(g.buttons);
  return true;
}

uint64_t lastMenuPadHold() { return g_lastPadHold; }
uint64_t emulatedHoldDeadline() { return g_emuHoldDeadline.load(); }
bool emulatedHoldRightStick() { return g_emuHoldRight.load(); }

void relaxPadHold(uint64_t now) {
  // After a hold at 1000 nothing happens up to 1060; at 1061 the mask is restored. Clearing
  // g_lastKeepPad makes that happen once per hold.
  if (g_lastKeepPad == 0 || now - g_lastKeepPad <= kRelaxMs) return;
  g_lastKeepPad = 0;
  for (PadTableRecord* r : hookedPadTables()) r->heldMask = kMenuHeldMask;
}

void keyboardCheck(uint64_t now) {
  const bool applied = g_menuKeysApplied;
  // Cleared even when no check follows, so an old mark can't start one in a later frame.
  g_menuKeysApplied = false;
  if (!applied || g_checkFault || g_checks >= 8 || now < g_nextCheck) return;
  int vk = 0;
  for (int k : {'W', 'S', 'A', 'D'})
    if (ui::keyDown(k)) {
      vk = k;
      break;
    }
  if (!vk) return;
  g_nextCheck = now + 1500;
  ++g_checks;
  CheckArgs a{vk, {}, {}, {}, {}};
  if (guard::callGuarded(gather, &a) != 0) {
    g_checkFault = true;
    util::log("keyboard check: a fault reading the layer's input; no more checks this run");
    return;
  }
  util::log("keyboard check (menu open, %c held): the layer's GetAsyncKeyState says %s; Windows' (through Torvalen) "
            "%s; the game's keyboard reading: %s; the game's pad: %s",
            vk, a.layer.c_str(), a.windows.c_str(), a.keyboard.c_str(), a.pad.c_str());
}

// Call once per frame, after the previous frame's holds are in; a second call would lose the flag.
void noteWholeKeyboard() {
  g_wholeKeyboardBefore = g_wholeKeyboard;
  g_wholeKeyboard = false;
}

void publishKeyboardFilter(uint64_t now) {
  KeyboardBlock* b = keyboardBlock();
  // With no key marked, the block keeps its last keys and deadline, and the hold runs out by
  // itself.
  if (b && g_dirty) {
    std::memcpy(b->keys, g_keys, sizeof g_keys);
    b->holdDeadline = now + kHoldMs;
  }
  // Cleared every time, so a key stays held only if it is marked again each frame.
  std::memset(g_keys, 0, sizeof g_keys);
  g_dirty = false;
}

void driveWithKeys(bool w, bool s, uint64_t now) {
  if (!w && !s) {
    stopDriving();
    return;
  }
  // The answer is reused for 250 ms while driving. Outside the seat the time is reset below, so
  // each call with W or S down asks again.
  if (g_driveTestAt == 0 || now - g_driveTestAt >= 250) {
    g_driveTestAt = now;
    g_driving = g_drivingSource ? g_drivingSource() : game::playerIsDriving();
  }
  if (!g_driving) {
    if (g_driveActive) clearDriving();
    g_driveTestAt = 0;
    g_lookAt = 0;
    return;
  }
  if (g_lookAt == 0 || now - g_lookAt > 99) {
    g_lookAt = now;
    GameInputGamepad g{};
    const int r = readLayerPad(g);
    if (r < 0) {
      g_driveFault = true;
      clearDriving();
      util::log("keyboard: a fault asking the layer for its pad: W and S aren't added as the throttle and brake");
      return;
    }
    if (r == 0) {
      stopDriving();
      return;
    }
    // A key needs help only if its trigger is below half: W with RT at 0.10 is added, with RT at
    // 0.80 it is left to the layer.
    g_throttleNeeded = w && g.rightTrigger < 0.5f;
    g_brakeNeeded = s && g.leftTrigger < 0.5f;
    if (!g_throttleNeeded && !g_brakeNeeded && !g_nothingLogged && !g_addsLogged) {
      g_nothingLogged = true;
      util::log("keyboard: in the driver's seat the layer makes W and S the throttle and brake itself: nothing added");
    } else if ((g_throttleNeeded || g_brakeNeeded) && !g_addsLogged) {
      g_addsLogged = true;
      util::log("keyboard: in the driver's seat the layer doesn't make %s the %s (its pad: LT %.2f, RT %.2f, left "
                "stick Y %.2f): Lumicade adds it while the key is held (settings.ini keyboard_driving=0 turns this "
                "off)",
                w ? "W" : "S", w ? "throttle" : "brake", g.leftTrigger, g.rightTrigger, g.leftY);
    }
  }
  // The needs may be from an earlier look, so a second key pressed in between takes effect at the
  // next one, about 100 ms later at most if calls keep coming.
  const bool throttle = w && g_throttleNeeded;
  const bool brake = s && g_brakeNeeded;
  if (!throttle && !brake) {
    if (g_driveActive) clearDriving();
    return;
  }
  for (PadTableRecord* r : hookedPadTables()) {
    r->leftTriggerFloor = brake ? 1.0f : 0.0f;
    r->rightTriggerFloor = throttle ? 1.0f : 0.0f;
    // Renewed on every call while a key is added, so the floors lapse soon after the calls stop.
    r->drivingDeadline = now + kDrivingMs;
  }
  g_driveActive = true;
}

void keyboardDrivingStep(uint64_t now) {
  if (!settings().keyboardDriving || g_driveFault) return;
  if (hookedPadTables().empty() || !gameInputOpen()) return;
  // When the menu took the whole keyboard last frame or another window is in front, both keys
  // count as released, which also clears floors already set.
  const bool readKeys = !g_wholeKeyboardBefore && inForeground();
  const bool w = readKeys && (GetAsyncKeyState('W') & 0x8000);
  const bool s = readKeys && (GetAsyncKeyState('S') & 0x8000);
  driveWithKeys(w, s, now);
}

// Read this before keyboardCheck clears it; likewise wholeKeyboardThisFrame before
// noteWholeKeyboard and frameKeySet before publishKeyboardFilter.
bool menuKeysAppliedThisFrame() { return g_menuKeysApplied; }
bool wholeKeyboardThisFrame() { return g_wholeKeyboard; }
const uint8_t* frameKeySet() { return g_keys; }

void endHolds() { g_emuHoldDeadline.store(0); }

void setDrivingSource(bool (*driving)()) { g_drivingSource = driving; }

// Also lifts the fault stops and allows the one-time messages again. Deadlines already in the pad
// tables and the driving source are left as they are.
void resetInputKeep() {
  for (PadTableRecord* r : hookedPadTables()) r->heldMask = kMenuHeldMask;  // as a relaxed hold leaves it
  std::memset(g_keys, 0, sizeof g_keys);
  g_dirty = g_wholeKeyboard = g_menuKeysApplied = g_wholeKeyboardBefore = false;
  g_lastPadHold = g_lastKeepPad = 0;
  g_emuHoldDeadline.store(0);
  g_emuHoldRight.store(false);
  g_driveTestAt = g_lookAt = 0;
  g_driving = g_throttleNeeded = g_brakeNeeded = g_driveActive = g_driveFault = false;
  g_addsLogged = g_nothingLogged = false;
  g_checks = 0;
  g_nextCheck = 0;
  g_checkFault = false;
  g_layerPadFault = false;
}

}  // namespace pads
