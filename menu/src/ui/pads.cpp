#include "ui/pads.h"

#include <windows.h>

#include <cstring>

#include "core/clock.h"
#include "core/folders.h"
#include "core/ini.h"
#include "core/log.h"
#include "ui/hiddevices.h"
#include "ui/inputkeep.h"
#include "ui/keystubs.h"
#include "ui/padreader.h"
#include "ui/padscan.h"
#include "ui/padsemulation.h"
#include "ui/padtables.h"
#include "ui/xinputstubs.h"

namespace pads {
namespace {

constexpr uint64_t kFreshMs = 500;

bool g_bound = false;
GetPadStateFn g_hookPads = nullptr;
XInputGetStateFn g_xinput = nullptr;
bool g_loggedXboxSide = false;
bool g_loggedHid = false;
bool g_padInUse = false;
bool g_settingsRead = false;
bool g_ticked = false;
Settings g_settings{true, true, false, true, true};
uint16_t g_candidateButtons = 0;
int g_candidateKind = 0;

void bindSources() {
  if (g_bound) return;
  g_bound = true;
  if (HMODULE hook = GetModuleHandleW(L"Torvalen.dll"))
    g_hookPads = reinterpret_cast<GetPadStateFn>(reinterpret_cast<void*>(GetProcAddress(hook, "getPadState")));
  if (g_hookPads) return;
  HMODULE x = GetModuleHandleW(L"xinput1_4.dll");
  if (!x) x = LoadLibraryW(L"xinput1_4.dll");
  if (x) g_xinput = reinterpret_cast<XInputGetStateFn>(reinterpret_cast<void*>(GetProcAddress(x, "XInputGetState")));
}

int familyOfKind(int kind) { return kind == 3 ? 2 : (kind == 1 || kind == 2) ? 1 : 0; }

bool fresh(uint64_t now, uint64_t at) { return now <= at || now - at <= kFreshMs; }

void logXboxSide() {
  if (g_loggedXboxSide) return;
  g_loggedXboxSide = true;
  util::log("pads: menu buttons come through %s", g_hookPads ? "Torvalen (XInput, and the layer's SDL3 pads)" : "XInput");
}

}  // namespace

void setSources(GetPadStateFn hook, XInputGetStateFn xinput) {
  g_bound = true;
  g_hookPads = hook;
  g_xinput = hook ? nullptr : xinput;
}

bool readHidPads(PadState& state, int* family) {
  uint64_t now = hidDevices().ticks();
  requestReader(now);
  g_candidateButtons = 0;
  if (openDeviceCount() == 0) return false;
  bool result = false;
  int found = -1;
  std::lock_guard<std::mutex> lock(readerLock());
  for (const SeenPad& p : seenPads()) {
    if (!fresh(now, p.lastReport)) continue;
    mergePad(state, p.state);
    result = true;
    if (p.state.buttons == 0) continue;
    if (found < 0) found = familyOfKind(p.kind);
    if (p.kind != 0 && !kindReadByLayer(p.kind)) {
      g_candidateButtons = uint16_t(g_candidateButtons | p.state.buttons);
      g_candidateKind = p.kind;
    }
  }
  if (found >= 0 && family) *family = found;
  return result;
}

int hidPadKind() {
  uint64_t now = hidDevices().ticks();
  bool playStation = false, nintendo = false;
  std::lock_guard<std::mutex> lock(readerLock());
  for (const SeenPad& p : seenPads()) {
    if (!fresh(now, p.lastReport)) continue;
    playStation |= p.kind == 1 || p.kind == 2;
    nintendo |= p.kind == 3;
  }
  return playStation ? 1 : nintendo ? 2 : 0;
}

uint16_t candidateButtons() { return g_candidateButtons; }
int candidateKind() { return g_candidateKind; }
void notePadInUse() { g_padInUse = true; }
bool padInUse() { return g_padInUse; }

void readSettings() {
  if (g_settingsRead) return;
  g_settingsRead = true;
  util::Ini ini;
  util::readIni(ini, util::dataFolder() + L"settings.ini");
  int emulation = util::iniGetInt(ini, "pad_emulation", 1);
  g_settings.gameFilter = util::iniGetInt(ini, "pad_game_filter", 1) != 0;
  g_settings.emulation = emulation != 0;
  g_settings.emulationForced = emulation == 2;
  g_settings.menuKeysOnly = util::iniGetInt(ini, "menu_keys_only", 1) != 0;
  g_settings.keyboardDriving = util::iniGetInt(ini, "keyboard_driving", 1) != 0;
  if (!g_settings.keyboardDriving)
    util::log("keyboard: keyboard_driving=0: W and S aren't added as the throttle and brake when the layer leaves them out");
  if (!g_settings.menuKeysOnly)
    util::log("keyboard: menu_keys_only=0: the whole keyboard is kept from the game while the menu is open (as before 0.10.2)");
  if (!g_settings.gameFilter)
    util::log("pads: pad_game_filter=0: the game's GameInput isn't filtered (Torvalen still blocks XInput and SDL)");
  if (!g_settings.emulation)
    util::log("pads: pad_emulation=0: a pad the layer doesn't read isn't shown to it as an Xbox pad");
  if (g_settings.emulationForced)
    util::log("pads: pad_emulation=2: a pad is shown to the layer as an Xbox pad even when the layer's program says it "
              "reads that kind of pad itself (for a layer whose own reader is switched off in a way Lumicade can't see)");
}

const Settings& settings() { return g_settings; }
void forgetSettingsForTests() { g_settingsRead = false; }

void tick() {
  if (!g_ticked) {
    g_ticked = true;
    HMODULE hook = GetModuleHandleW(L"Torvalen.dll");
    bool hookPads = hook && GetProcAddress(hook, "getPadState");
    util::log("pads: Xbox pads (and Steam Input / DS4Windows) through %s%s; PlayStation (DualShock 4, DualSense, "
              "Edge) and Switch Pro pads read by Lumicade itself (HID, USB and Bluetooth, read only)",
              hookPads ? "Torvalen" : "XInput",
              GetModuleHandleW(L"SDL3.dll") ? ", and the layer's SDL3 pads through Torvalen" : "");
  }
  for (const std::string& m : takeMessages()) util::log("%s", m.c_str());
  readSettings();
  const uint64_t now = hidDevices().ticks();
  relaxPadHold(now);
  keyboardCheck(now);
  noteWholeKeyboard();
  publishKeyboardFilter(now);
  gameInputUpkeep();
  scanLayerImports();
  emulationStep();
  checkSdl3Copy();
  keyboardDrivingStep(now);
}

// The stubs stay in place for a later copy; with every deadline at 0 they
// pass the game's and the layer's input through untouched, and the held
// mask is the menu's again, as a later copy's holds expect. The IGameInput
// goes back at a reload; at the process's end GameInput may be gone already.
void shutdown(bool processEnding) {
  stopReader();
  if (!processEnding) closeGameInput();
  for (PadTableRecord* r : hookedPadTables()) {
    r->heldMask = kMenuHeldMask;
    r->menuHoldDeadline = 0;
    r->drivingDeadline = 0;
    r->leftHoldDeadline = 0;
    r->rightHoldDeadline = 0;
    r->comboFilterDeadline = 0;
    r->comboKeepMask = 0xFFFFFFFF;
    r->comboPressDeadline = 0;
  }
  endHolds();
  if (EmulationBlock* b = emulationBlock()) b->menuHoldDeadline = 0;
  if (KeyboardBlock* b = keyboardBlock()) b->holdDeadline = 0;
}

}  // namespace pads

namespace util {

bool readPadState(pads::PadState& state) {
  pads::bindSources();
  state = pads::PadState{};
  bool result = false;
  if (pads::g_hookPads) {
    result = pads::g_hookPads(&state) != 0;
  } else if (pads::g_xinput) {
    for (unsigned long user = 0; user < 4; ++user) {
      uint8_t raw[16] = {};
      if (pads::g_xinput(user, raw) != 0) continue;
      pads::PadState pad;
      std::memcpy(&pad, raw + 4, sizeof pad);
      pads::mergePad(state, pad);
      result = true;
    }
  }
  const uint16_t xboxSide = state.buttons;
  pads::PadState hid{};
  int family = -1;
  if (pads::readHidPads(hid, &family)) {
    pads::mergePad(state, hid);
    result = true;
  }
  if (hid.buttons) {
    util::setPadFamily(family);
    if (xboxSide) pads::logXboxSide();
    if (!pads::g_loggedHid) {
      pads::g_loggedHid = true;
      util::log("pads: menu buttons come from Lumicade's own HID reader (%s pad)",
                family == 2 ? "Switch Pro" : "PlayStation");
    }
  } else if (xboxSide) {
    util::setPadFamily(pads::hidPadKind());
    pads::logXboxSide();
  }
  if (result) pads::notePadInUse();
  return result;
}

}  // namespace util
