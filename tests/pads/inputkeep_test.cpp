// Keeping input from the game, in-process: a small game image whose
// GameInput is scripted here, its reading tables hooked by the upkeep, this
// program's own keyboard imports stubbed by the scan, and one clock for the
// menu and the stubs. What the hook is asked for, the key set published, the
// pad holds and their relaxation, the combo guard and keyboard driving.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "hook_double.h"
#include "ui/hiddevices.h"
#include "ui/hotkeys.h"
#include "ui/inputkeep.h"
#include "ui/keys.h"
#include "ui/keystubs.h"
#include "ui/nav.h"
#include "ui/padcombos.h"
#include "ui/pads.h"
#include "ui/padscan.h"
#include "ui/padtables.h"
#include "ui/xinputstubs.h"

namespace {

std::atomic<uint64_t> g_now{5000000};
ULONGLONG ticks() { return g_now.load(); }
uint64_t __stdcall stubTicks() { return g_now.load(); }

int logCount(const std::string& text) {
  int n = 0;
  for (const std::string& l : hookdouble::logLines()) n += l.find(text) != std::string::npos;
  return n;
}
std::string logJoined() {
  std::string out;
  for (const std::string& l : hookdouble::logLines()) out += l + "\n";
  return out;
}
bool g_driving = false;
bool driving() { return g_driving; }

// The layer's pad as the game reads it.
pads::GameInputGamepad g_layerPad{};
ULONG __stdcall release(void*) { return 0; }
uint32_t __stdcall keyCount(void*) { return 0; }
uint32_t __stdcall keyState(void*, uint32_t, void*) { return 0; }
bool __stdcall gamepadState(void*, pads::GameInputGamepad* s) {
  *s = g_layerPad;
  return true;
}
void* g_keyboardTable[23];
void* g_padTable[23];
struct Reading {
  void** table;
} g_keyboardReading{g_keyboardTable}, g_padReading{g_padTable};
HRESULT __stdcall currentReading(void*, uint32_t kind, void*, void** out) {
  *out = kind == 0x10 ? static_cast<void*>(&g_keyboardReading) : kind == 0x40000 ? &g_padReading : nullptr;
  return *out ? S_OK : E_FAIL;
}
void* g_gameInputTable[5] = {nullptr, nullptr, reinterpret_cast<void*>(release), nullptr,
                             reinterpret_cast<void*>(currentReading)};
struct {
  void** table;
} g_gameInput{g_gameInputTable};
HRESULT __stdcall create(void** out) {
  *out = &g_gameInput;
  return S_OK;
}

// A game image importing GameInputCreate by name.
uint8_t* g_image = nullptr;
void* gameBase() { return g_image; }
void makeImage() {
  g_image = static_cast<uint8_t*>(VirtualAlloc(nullptr, 0x3000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  uint8_t* b = g_image;
  reinterpret_cast<IMAGE_DOS_HEADER*>(b)->e_magic = IMAGE_DOS_SIGNATURE;
  reinterpret_cast<IMAGE_DOS_HEADER*>(b)->e_lfanew = 0x40;
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(b + 0x40);
  nt->Signature = IMAGE_NT_SIGNATURE;
  nt->FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER64);
  nt->OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  nt->OptionalHeader.SizeOfImage = 0x3000;
  std::strcpy(reinterpret_cast<char*>(b + 0x1000), "GameInput.dll");
  auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(b + 0x1040);
  desc->OriginalFirstThunk = 0x1200;
  desc->Name = 0x1000;
  desc->FirstThunk = 0x1400;
  std::strcpy(reinterpret_cast<char*>(reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(b + 0x1300)->Name), "GameInputCreate");
  *reinterpret_cast<uint64_t*>(b + 0x1200) = 0x1300;
  *reinterpret_cast<void**>(b + 0x1400) = reinterpret_cast<void*>(create);
  nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT] = {0x1040, 2 * sizeof(IMAGE_IMPORT_DESCRIPTOR)};
}

// Keeps this program's keyboard imports in its import table.
volatile void* g_keepImports[] = {reinterpret_cast<void*>(&GetAsyncKeyState)};

using GamepadFn = bool(__stdcall*)(void*, pads::GameInputGamepad*);
pads::GameInputGamepad gameReads() {
  pads::GameInputGamepad s{};
  reinterpret_cast<GamepadFn>(g_padTable[22])(&g_padReading, &s);
  return s;
}

bool keyInSet(const uint8_t* set, int vk) { return (set[vk >> 3] >> (vk & 7)) & 1; }

pads::Settings& settings() { return const_cast<pads::Settings&>(pads::settings()); }

class InputKeep : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool done = false;  // once for the derived suites too
    if (done) return;
    done = true;
    static pads::HidDevices devices = pads::systemHidDevices();
    devices.ticks = ticks;
    pads::setHidDevices(&devices);
    pads::setGameBaseSource(gameBase);
    pads::setDrivingSource(driving);
    pads::readSettings();
    makeImage();
    g_keyboardTable[2] = g_padTable[2] = reinterpret_cast<void*>(release);
    g_keyboardTable[14] = reinterpret_cast<void*>(keyCount);
    g_keyboardTable[15] = reinterpret_cast<void*>(keyState);
    g_padTable[22] = reinterpret_cast<void*>(gamepadState);
    ASSERT_NE(g_keepImports[0], nullptr);
    pads::scanLayerImports();
    pads::gameInputUpkeep();
    ASSERT_TRUE(pads::gameInputOpen());
    ASSERT_EQ(pads::hookedPadTables().size(), 1u);
    pads::hookedPadTables()[0]->ticks = stubTicks;
    ASSERT_NE(pads::keyboardBlock(), nullptr);
  }
  void SetUp() override {
    pads::resetInputKeep();
    hookdouble::blocks.clear();
    settings() = pads::Settings{true, true, false, true, true};
    g_layerPad = pads::GameInputGamepad{};
    ui::resetHotkeySettings();
    hookdouble::reset();
  }
};

TEST_F(InputKeep, MenuKeysOnlyKeepsTheMenusKeysAndAsksTheHookForThePadsAlone) {
  ASSERT_GT(pads::keyboardImportsHooked(), 0);
  pads::keepInputFromGame(0x102);
  EXPECT_EQ(hookdouble::blocks, std::vector<int>{2});
  const uint8_t* set = pads::frameKeySet();
  for (int vk : {0x26, 0x28, 0x25, 0x27, 0x0D, 0x08, 0x60, 0x68, 0xBD, 0x6B}) EXPECT_TRUE(keyInSet(set, vk)) << vk;
  for (int vk : {'W', 'A', 'S', 'D', ' '}) EXPECT_FALSE(keyInSet(set, vk)) << vk;
  EXPECT_TRUE(keyInSet(set, ui::hotkeyKey(0)));  // F4 under no layer
  g_now += 10;
  pads::publishKeyboardFilter(g_now);
  pads::KeyboardBlock* b = pads::keyboardBlock();
  EXPECT_EQ(b->holdDeadline, g_now + 400);
  EXPECT_TRUE(keyInSet(b->keys, 0x26));
  EXPECT_FALSE(keyInSet(b->keys, 'W'));
  // The frame's set is cleared: a frame that asks nothing doesn't renew it.
  const uint64_t deadline = b->holdDeadline;
  g_now += 10;
  pads::publishKeyboardFilter(g_now);
  EXPECT_EQ(b->holdDeadline, deadline);
  EXPECT_FALSE(keyInSet(pads::frameKeySet(), 0x26));
}

TEST_F(InputKeep, WholeKeyboardWinsAndTheFallbackWithoutTheFilter) {
  pads::keepInputFromGame(0x101);
  EXPECT_EQ(hookdouble::blocks, std::vector<int>{1});
  for (int vk = 0; vk < 256; ++vk) EXPECT_EQ(keyInSet(pads::frameKeySet(), vk), vk >= 8 && vk <= 254) << vk;
  pads::publishKeyboardFilter(g_now);
  settings().menuKeysOnly = false;
  hookdouble::blocks.clear();
  pads::keepInputFromGame(0x102);
  EXPECT_EQ(hookdouble::blocks, std::vector<int>{3});
  EXPECT_FALSE(pads::keepKeyFromGame('Q'));
  EXPECT_FALSE(keyInSet(pads::frameKeySet(), 0x26));
}

TEST_F(InputKeep, HotkeyKeysJoinTheMenuKeysAndKeepKeyFromGame) {
  ui::hotkeyKeys[0] = 0x77;  // F8
  pads::keepInputFromGame(0x102);
  EXPECT_TRUE(keyInSet(pads::frameKeySet(), 0x77));
  pads::publishKeyboardFilter(g_now);
  ui::hotkeyKeys[0] = -1;  // none: the key reads 0
  ui::hotkeyKeys[14] = -1;
  ASSERT_EQ(ui::hotkeyKey(0), 0);
  pads::keepInputFromGame(0x102);
  int count = 0;
  for (int vk = 0; vk < 256; ++vk) count += keyInSet(pads::frameKeySet(), vk);
  EXPECT_EQ(count, 17);  // the menu keys alone
  pads::publishKeyboardFilter(g_now);
  EXPECT_FALSE(pads::keepKeyFromGame(0));
  EXPECT_FALSE(pads::keepKeyFromGame(256));
  for (int vk = 0; vk < 256; ++vk) EXPECT_FALSE(keyInSet(pads::frameKeySet(), vk));
  EXPECT_TRUE(pads::keepKeyFromGame('Q'));
  EXPECT_TRUE(keyInSet(pads::frameKeySet(), 'Q'));
}

TEST_F(InputKeep, MenuPadHoldKeepsTheDpadAAndBFor400ms) {
  g_layerPad = pads::GameInputGamepad{0x0004 | 0x0040 | 0x0400, 0, 0, 0, 0, 0, 0};  // A, d-pad up, LB
  pads::keepInputFromGame(0x002);
  EXPECT_EQ(hookdouble::blocks, std::vector<int>{2});
  EXPECT_EQ(pads::lastMenuPadHold(), g_now.load());
  EXPECT_EQ(gameReads().buttons, 0x0400u);
  g_now += 400;
  EXPECT_EQ(gameReads().buttons, 0x0004u | 0x0040u | 0x0400u);
}

TEST_F(InputKeep, ModeHoldsRelaxAfter60msAndEndAfter400ms) {
  g_layerPad = pads::GameInputGamepad{0x0004 | 0x0040 | 0x0400 | 0x0010, 0.5f, 0.75f, 0.3f, 0.4f, 0.6f, 0.7f};
  pads::keepPadFromGame(false);
  pads::GameInputGamepad s = gameReads();
  EXPECT_EQ(s.buttons, 0u);
  EXPECT_EQ(s.leftTrigger, 0.0f);
  EXPECT_EQ(s.rightTrigger, 0.0f);
  EXPECT_EQ(s.leftX, 0.0f);
  EXPECT_EQ(s.rightX, 0.6f);  // the right stick only when asked
  EXPECT_EQ(pads::emulatedHoldDeadline(), g_now + 400);
  EXPECT_FALSE(pads::emulatedHoldRightStick());
  const uint64_t last = g_now;
  g_now = last + 60;
  pads::relaxPadHold(g_now);
  EXPECT_EQ(gameReads().buttons, 0u);
  g_now = last + 61;
  pads::relaxPadHold(g_now);
  s = gameReads();
  EXPECT_EQ(s.buttons, 0x0400u | 0x0010u);  // all but A, B and the d-pad
  EXPECT_EQ(s.leftTrigger, 0.0f);           // triggers and sticks still held
  g_now = last + 400;
  s = gameReads();
  EXPECT_EQ(s.buttons, 0x0004u | 0x0040u | 0x0400u | 0x0010u);
  EXPECT_EQ(s.rightTrigger, 0.75f);
  EXPECT_EQ(s.leftY, 0.4f);
  pads::keepPadFromGame(true);
  EXPECT_EQ(gameReads().rightY, 0.0f);
  EXPECT_TRUE(pads::emulatedHoldRightStick());
  // The filter off: nothing held.
  g_now += 1000;
  settings().gameFilter = false;
  pads::keepPadFromGame(true);
  EXPECT_EQ(gameReads().buttons, 0x0004u | 0x0040u | 0x0400u | 0x0010u);
  EXPECT_FALSE(pads::padFilterActive());
  EXPECT_FALSE(pads::filterGamePadButtons(0x0200, 0, 0));
}

TEST_F(InputKeep, ComboGuardPressesAFor120msAndLapsesAt250ms) {
  g_layerPad = pads::GameInputGamepad{0x0800 | 0x0010, 0, 0, 0, 0, 0, 0};  // RB, X
  const uint64_t t = g_now;
  ASSERT_TRUE(pads::filterGamePadButtons(0, 0x1000, 120));
  EXPECT_EQ(gameReads().buttons, 0x0800u | 0x0010u | 0x0004u);  // nothing kept, A pressed
  g_now = t + 119;
  EXPECT_EQ(gameReads().buttons & 0x0004u, 0x0004u);
  g_now = t + 120;
  EXPECT_EQ(gameReads().buttons, 0x0800u | 0x0010u);
  // Keeping RB: the guard lapses by itself 250 ms after the last call.
  g_now = t + 1000;
  ASSERT_TRUE(pads::filterGamePadButtons(0x0200, 0, 0));
  EXPECT_EQ(gameReads().buttons, 0x0010u);
  g_now = t + 1249;
  EXPECT_EQ(gameReads().buttons, 0x0010u);
  g_now = t + 1250;
  EXPECT_EQ(gameReads().buttons, 0x0800u | 0x0010u);
  ASSERT_TRUE(pads::filterGamePadButtons(0x0200, 0, 0));
  ASSERT_TRUE(pads::filterGamePadButtons(0, 0, 0));  // released at once
  EXPECT_EQ(gameReads().buttons, 0x0800u | 0x0010u);
  uint16_t layer = 0;
  EXPECT_TRUE(pads::layerPadButtons(layer));
  EXPECT_EQ(layer, 0x0200 | 0x4000);  // the layer's own, before the filters, in XInput bits
}

TEST_F(InputKeep, WInTheDriversSeatBecomesTheThrottleWhereTheLayerLeavesItOut) {
  const char kAdds[] = "keyboard: in the driver's seat the layer doesn't make W the throttle (its pad: LT 0.00, RT "
                       "0.00, left stick Y 0.00): Lumicade adds it while the key is held";
  const char kNothing[] = "keyboard: in the driver's seat the layer makes W and S the throttle and brake itself: "
                          "nothing added";
  // On foot: nothing.
  g_driving = false;
  pads::driveWithKeys(true, false, g_now);
  EXPECT_EQ(gameReads().rightTrigger, 0.0f);
  g_driving = true;
  g_now += 300;
  pads::driveWithKeys(true, false, g_now);
  EXPECT_EQ(gameReads().rightTrigger, 1.0f);
  EXPECT_EQ(gameReads().leftTrigger, 0.0f);
  g_now += 120;
  pads::driveWithKeys(true, false, g_now);
  g_now += 249;
  EXPECT_EQ(gameReads().rightTrigger, 1.0f);
  g_now += 1;
  EXPECT_EQ(gameReads().rightTrigger, 0.0f);  // the driving deadline lapsed
  pads::driveWithKeys(false, false, g_now);
  EXPECT_EQ(logCount(kAdds), 1) << logJoined();
  // A layer mapping W itself: nothing added, and that line is not logged after the other.
  g_layerPad.rightTrigger = 1.0f;
  g_now += 1000;
  pads::driveWithKeys(true, false, g_now);
  EXPECT_EQ(gameReads().rightTrigger, 1.0f);  // the layer's own
  g_layerPad.rightTrigger = 0.2f;
  EXPECT_EQ(gameReads().rightTrigger, 0.2f);
  EXPECT_EQ(logCount(kNothing), 0);
}

TEST_F(InputKeep, ALayerMappingWGetsNothingAddedAndItsLineOnce) {
  // A fresh load's log state: this program's first driving look.
  g_driving = true;
  g_layerPad.rightTrigger = 1.0f;
  for (int i = 0; i < 5; ++i) {
    g_now += 150;
    pads::driveWithKeys(true, false, g_now);
  }
  g_layerPad.rightTrigger = 0.0f;
  EXPECT_EQ(gameReads().rightTrigger, 0.0f);
  EXPECT_EQ(logCount("keyboard: in the driver's seat the layer makes W and S the throttle and brake itself: "
                              "nothing added"),
            1)
      << logJoined();
}

// --- the combo guard over the same pad table ---------------------------------

// One input frame at time t (seconds): the menu's pad buttons, the layer's
// pad (the same buttons unless told), then the combo step.
void frame(double t, uint16_t buttons, bool active = true) {
  ui::PadButtons& p = ui::padButtons();
  p.prevButtons = p.buttons;
  p.buttons = buttons;
  p.ignored &= buttons;
  g_now = uint64_t(t * 1000.0 + 0.5);
  g_layerPad.buttons = pads::gameInputButtons(buttons);
  ui::padComboStep(active, t);
}
// Whether the game's reading shows these XInput buttons at time t.
bool gameSees(double t, uint16_t x) {
  g_now = uint64_t(t * 1000.0 + 0.5);
  const uint32_t bits = pads::gameInputButtons(x);
  return (gameReads().buttons & bits) == bits;
}

constexpr uint16_t kRB = 0x0200, kLeft = 0x0004, kA = 0x1000, kUp = 0x0001;

class ComboGuard : public InputKeep {
 protected:
  void SetUp() override {
    InputKeep::SetUp();
    ui::resetKeys();
    ui::resetPadCombos();
    ui::setOpen(false);
    t0 = double(g_now.load() / 1000 + 100);
  }
  void TearDown() override { ui::setOpen(false); }
  double t0 = 0;
};

TEST_F(ComboGuard, RBThenLeftWithinTheWindowFormsTheComboAndLeaksNothing) {
  frame(t0, kRB);
  EXPECT_EQ(ui::comboButtonState(kRB), 1);
  EXPECT_TRUE(ui::comboGuardEngaged());
  EXPECT_FALSE(gameSees(t0, kRB));
  frame(t0 + 0.1, kRB | kLeft);
  EXPECT_EQ(ui::formedCombos(), kRB | kLeft);
  EXPECT_TRUE(ui::padComboDone(kRB | kLeft));
  EXPECT_EQ(ui::comboButtonState(kRB), 3);
  EXPECT_FALSE(gameSees(t0 + 0.1, kRB));
  EXPECT_FALSE(gameSees(t0 + 0.1, kLeft));
  frame(t0 + 0.2, kRB | kLeft);
  EXPECT_EQ(ui::formedCombos(), 0);  // one frame only
  frame(t0 + 0.3, 0);
  EXPECT_FALSE(gameSees(t0 + 0.3, kRB));  // a combo's buttons are no tap
}

TEST_F(ComboGuard, RBHeldPastTheWindowIsAPlainPressAndThenNoCombo) {
  frame(t0, kRB);
  frame(t0 + 0.1, kRB);
  EXPECT_FALSE(gameSees(t0 + 0.1, kRB));
  frame(t0 + 0.16, kRB);
  EXPECT_EQ(ui::comboButtonState(kRB), 2);
  EXPECT_TRUE(gameSees(t0 + 0.16, kRB));
  frame(t0 + 0.2, kRB | kLeft);
  EXPECT_EQ(ui::formedCombos(), 0);
  EXPECT_TRUE(gameSees(t0 + 0.2, kRB));
}

TEST_F(ComboGuard, ALoneTapReachesTheGameAfterItsReleaseForAsLongAsItWasHeld) {
  frame(t0, kRB);
  frame(t0 + 0.1, 0);  // held 0.1 s
  EXPECT_TRUE(gameSees(t0 + 0.1, kRB));
  EXPECT_TRUE(gameSees(t0 + 0.199, kRB));
  EXPECT_FALSE(gameSees(t0 + 0.201, kRB));
  // A very short tap still gets 0.06 s.
  frame(t0 + 1.0, kRB);
  frame(t0 + 1.02, 0);
  EXPECT_TRUE(gameSees(t0 + 1.07, kRB));
  EXPECT_FALSE(gameSees(t0 + 1.081, kRB));
}

TEST_F(ComboGuard, RBThenANoPartnerLetsRBThroughAtOnce) {
  frame(t0, kRB);
  EXPECT_FALSE(gameSees(t0, kRB));
  frame(t0 + 0.03, kRB | kA);
  EXPECT_EQ(ui::comboButtonState(kRB), 2);
  EXPECT_TRUE(gameSees(t0 + 0.03, kRB));
  EXPECT_TRUE(gameSees(t0 + 0.03, kA));  // A is in no combo
}

TEST_F(ComboGuard, WindowZeroOrInactiveReleasesTheGuard) {
  frame(t0, kRB);
  ASSERT_TRUE(ui::comboGuardEngaged());
  ui::padComboWindow = 0;
  frame(t0 + 0.01, kRB);
  EXPECT_FALSE(ui::comboGuardEngaged());
  EXPECT_TRUE(gameSees(t0 + 0.01, kRB));
  ui::padComboWindow = 150;
  frame(t0 + 1.0, kRB);
  ASSERT_TRUE(ui::comboGuardEngaged());
  frame(t0 + 1.01, kRB, false);
  EXPECT_FALSE(ui::comboGuardEngaged());
  EXPECT_TRUE(gameSees(t0 + 1.01, kRB));
}

TEST_F(ComboGuard, WithTheMenuOpenTheDpadAAndBNeverPass) {
  ui::hotkeyPadCombos[3] = kA | kUp;  // a combo with A and d-pad up
  ui::setOpen(true);
  frame(t0, kA);
  frame(t0 + 0.2, kA);
  EXPECT_EQ(ui::comboButtonState(kA), 2);
  EXPECT_FALSE(gameSees(t0 + 0.2, kA));
  frame(t0 + 0.3, 0);
  frame(t0 + 0.31, kUp);
  frame(t0 + 0.35, 0);
  EXPECT_FALSE(gameSees(t0 + 0.36, kUp));
  ui::setOpen(false);
  frame(t0 + 1.0, kA);
  frame(t0 + 1.2, kA);
  EXPECT_TRUE(gameSees(t0 + 1.2, kA));
}

}  // namespace
