// Keeping input from the game, in-process: a small game image whose
// GameInput is scripted here, its reading tables hooked by the upkeep, this
// program's own keyboard imports stubbed by the scan, and one clock for the
// menu and the stubs. What the hook is asked for, the key set published, the
// pad holds and their relaxation, the combo guard and keyboard driving.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "core/folders.h"
#include "core/ini.h"
#include "hook_double.h"
#include "ui/hiddevices.h"
#include "ui/hotkeys.h"
#include "ui/inputkeep.h"
#include "ui/keys.h"
#include "ui/keystubs.h"
#include "ui/nav.h"
#include "ui/padcombos.h"
#include "ui/padreader.h"
#include "ui/padsemulation.h"
#include "ui/pads.h"
#include "ui/padscan.h"
#include "ui/padtables.h"
#include "ui/xinputstubs.h"

#include "gameinput_image.h"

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
// The keys the layer hands the game's keyboard reading (virtual keys).
std::vector<uint8_t> g_readingKeys;
uint32_t __stdcall keyCount(void*) { return uint32_t(g_readingKeys.size()); }
uint32_t __stdcall keyState(void*, uint32_t count, void* out) {
  uint32_t n = 0;
  for (; n < count && n < g_readingKeys.size(); ++n) {
    uint8_t* e = static_cast<uint8_t*>(out) + 12 * n;
    std::memset(e, 0, 12);
    e[8] = g_readingKeys[n];
  }
  return n;
}
bool g_padFaults = false;  // the layer's GetGamepadState faults
bool __stdcall gamepadState(void*, pads::GameInputGamepad* s) {
  if (g_padFaults) *static_cast<volatile int*>(nullptr) = 1;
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
void makeImage() { g_image = padsfx::makeGameInputImage(create); }

HMODULE g_layerModule = nullptr;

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

// Holds the file writer in its flush of a file of its own until it goes out
// of scope, so that a text queued meanwhile stays queued (bounded: 10 s).
class HeldWriter {
 public:
  HeldWriter() {
    real_ = util::writeCalls();
    go_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    tester_ = GetCurrentThreadId();
    entered_ = false;
    util::writeCalls().flush = flush;
    util::writeFileAsync(path(), "held\n");
    for (int i = 0; i < 5000 && !entered_; ++i) Sleep(1);
  }
  ~HeldWriter() {
    SetEvent(go_);
    for (int i = 0; i < 20000 && util::writerRunning(); ++i) Sleep(1);
    util::writeCalls() = real_;
    CloseHandle(go_);
    DeleteFileW(path().c_str());
  }
  bool holding() const { return entered_; }

 private:
  static std::wstring path() { return util::dataFolder() + L"held_by_test.ini"; }
  static BOOL WINAPI flush(HANDLE h) {
    if (GetCurrentThreadId() != tester_) {
      entered_ = true;
      WaitForSingleObject(go_, 10000);
    }
    return FlushFileBuffers(h);
  }
  static inline HANDLE go_ = nullptr;
  static inline DWORD tester_ = 0;
  static inline std::atomic<bool> entered_{false};
  util::WriteCalls real_;
};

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
    g_layerModule = LoadLibraryW(L"pads_scan_layer.dll");  // XInput imports by ordinal, beside us
    ASSERT_NE(g_layerModule, nullptr);
    pads::setForegroundSource([] { return true; });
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
    g_readingKeys.clear();
    g_padFaults = false;
    ui::resetHotkeySettings();
    hookdouble::reset();
  }
};

// The pad settings are read past a save still queued for the writer.
TEST_F(InputKeep, PadSettingsAreReadPastASaveStillQueued) {
  const std::wstring file = util::dataFolder() + L"settings.ini";
  DeleteFileW(file.c_str());
  {
    HeldWriter held;
    ASSERT_TRUE(held.holding());
    util::writeFileAsync(file, "pad_game_filter=0\npad_emulation=2\nmenu_keys_only=0\nkeyboard_driving=0\n");
    ASSERT_TRUE(util::pendingText(file, nullptr));
    pads::forgetSettingsForTests();
    pads::readSettings();
    EXPECT_TRUE(util::pendingText(file, nullptr)) << "read while still queued";
  }
  const pads::Settings got = pads::settings();
  EXPECT_FALSE(got.gameFilter);
  EXPECT_TRUE(got.emulation);
  EXPECT_TRUE(got.emulationForced);
  EXPECT_FALSE(got.menuKeysOnly);
  EXPECT_FALSE(got.keyboardDriving);
  DeleteFileW(file.c_str());
}

TEST_F(InputKeep, MenuKeysOnlyKeepsTheMenusKeysAndAsksTheHookForThePadsAlone) {
  ASSERT_GT(pads::keyboardImportsHooked(), 0);
  pads::keepInputFromGame(0x102);
  EXPECT_EQ(hookdouble::blocks, std::vector<int>{2});
  const uint8_t* set = pads::frameKeySet();
  for (int vk : {0x26, 0x28, 0x25, 0x27, 0x0D, 0x08, 0x60, 0x68, 0xBD, 0x6B, 0x1B}) EXPECT_TRUE(keyInSet(set, vk)) << vk;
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
  EXPECT_EQ(count, 18);  // the menu keys and Esc alone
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

// --- the keyboard check ------------------------------------------------------

class KeyboardCheck : public InputKeep {
 protected:
  void SetUp() override {
    InputKeep::SetUp();
    ui::resetKeys();
    // The keyboard stubs read the system's clock: the menu's runs with it here.
    if (g_now.load() < GetTickCount64()) g_now = GetTickCount64();
  }
  void TearDown() override { ui::resetKeys(); }
  // One frame of the open menu (menu keys only), then the check.
  void frame(uint64_t advance) {
    g_now += advance;
    pads::keepInputFromGame(0x102);
    pads::publishKeyboardFilter(g_now);
    pads::keyboardCheck(g_now);
  }
};

const char kCheck[] = "keyboard check (menu open, ";

TEST_F(KeyboardCheck, NamesTheFirstHeldOfWSADAndWhatEachPartOfTheLayerSees) {
  // Nothing of W, S, A, D held: no check, none counted.
  ui::keyState().down['Q'] = true;
  frame(10);
  EXPECT_EQ(logCount(kCheck), 0);
  ui::keyState().down['D'] = ui::keyState().down['S'] = true;
  // The reading holds ten keys, Up among them: the check reads it through the
  // menu's filter (Up kept), and names at most eight.
  g_readingKeys = {'W', 0x26, 0x10, 'S', 'D', 'E', 'F', 'G', 'H', 'J', 'K'};
  g_layerPad = pads::GameInputGamepad{0x0004 | 0x0400, 0.25f, 0.5f, -1.0f, 0.75f, 0, 0};  // A and LB
  frame(10);
  EXPECT_EQ(logCount("keyboard check (menu open, S held): the layer's GetAsyncKeyState says UP; Windows' (through "
                     "Torvalen) UP; the game's keyboard reading: W 0x10 S D E F G H; the game's pad: buttons 0x0400, "
                     "LT 0.25, RT 0.50, left stick -1.00 0.75"),
            1)
      << logJoined();
}

TEST_F(KeyboardCheck, OnlyWithTheFilterAppliedEvery1500msAtMost8Times) {
  ui::keyState().down['A'] = true;
  // The whole keyboard kept, or nothing asked: the filter wasn't applied.
  g_now += 2000;
  pads::keepInputFromGame(0x101);
  pads::keyboardCheck(g_now);
  g_now += 2000;
  pads::keyboardCheck(g_now);
  EXPECT_EQ(logCount(kCheck), 0);
  frame(0);
  EXPECT_EQ(logCount("keyboard check (menu open, A held)"), 1) << logJoined();
  frame(1499);
  EXPECT_EQ(logCount(kCheck), 1);
  frame(1);
  EXPECT_EQ(logCount(kCheck), 2);
  for (int i = 0; i < 20; ++i) frame(1500);
  EXPECT_EQ(logCount(kCheck), 8);
}

TEST_F(KeyboardCheck, AFaultReadingTheLayerEndsTheChecks) {
  ui::keyState().down['W'] = true;
  g_padFaults = true;
  frame(10);
  g_padFaults = false;
  for (int i = 0; i < 3; ++i) frame(2000);
  EXPECT_EQ(logCount("keyboard check: a fault reading the layer's input; no more checks this run"), 1) << logJoined();
  EXPECT_EQ(logCount(kCheck), 0);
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

// The layer's virtual pad (driven from the keyboard by some layers) holds RB
// while no real pad does: a short press passes after it ends, a long one at
// once; the real pad's presses are the combo step's own.
TEST_F(ComboGuard, TheLayersVirtualPadIsToldApartFromARealOne) {
  auto virtualFrame = [](double t, uint16_t layer) {
    ui::PadButtons& p = ui::padButtons();
    p.prevButtons = p.buttons;
    p.buttons = 0;  // no real pad holds anything
    g_now = uint64_t(t * 1000.0 + 0.5);
    g_layerPad.buttons = pads::gameInputButtons(layer);
    ui::padComboStep(true, t);
  };
  virtualFrame(t0, 0);
  virtualFrame(t0 + 0.016, kRB);  // a short virtual press
  EXPECT_FALSE(gameSees(t0 + 0.016, kRB));
  virtualFrame(t0 + 0.032, kRB);
  virtualFrame(t0 + 0.040, 0);  // let go after 24 ms
  EXPECT_TRUE(gameSees(t0 + 0.040, kRB));
  EXPECT_TRUE(gameSees(t0 + 0.099, kRB));  // for at least 0.06 s
  EXPECT_FALSE(gameSees(t0 + 0.101, kRB));
  // A long one (three frames and 50 ms) passes while it lasts.
  virtualFrame(t0 + 1.0, kRB);
  virtualFrame(t0 + 1.03, kRB);
  EXPECT_FALSE(gameSees(t0 + 1.03, kRB));
  virtualFrame(t0 + 1.06, kRB);
  EXPECT_TRUE(gameSees(t0 + 1.06, kRB));
}

// --- the emulated Xbox pad ---------------------------------------------------


using XInputGetStateFn = DWORD(__stdcall*)(DWORD, void*);
void** layerSlot(int ordinal) {
  auto fn = reinterpret_cast<void** (*)(int)>(reinterpret_cast<void*>(GetProcAddress(g_layerModule, "layerSlot")));
  return fn(ordinal);
}

void seePad(int kind, uint16_t buttons) {
  std::lock_guard<std::mutex> lock(pads::readerLock());
  pads::seenPads().clear();
  pads::seenPads().push_back(pads::SeenPad{7, kind, pads::PadState{buttons, 0, 0, 0, 0, 0, 0}, g_now.load()});
}

class EmulatedPad : public InputKeep {
 protected:
  void SetUp() override {
    InputKeep::SetUp();
    pads::resetEmulation();
    SetEnvironmentVariableW(L"LARP_DUALSENSE", nullptr);
    SetEnvironmentVariableW(L"DARNER_HOME", nullptr);
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    pads::setMarkerModule(g_layerModule);  // holds only the marker of larp's PlayStation reader
    ASSERT_GT(pads::xinputImportsHooked(), 0);
  }
  void TearDown() override {
    if (pads::EmulationBlock* b = pads::emulationBlock()) b->user = -1;
    std::lock_guard<std::mutex> lock(pads::readerLock());
    pads::seenPads().clear();
  }
  // Frames of 16 ms with these candidate buttons; the layer's pad never shows them.
  void frames(int n, uint16_t buttons, int kind) {
    for (int i = 0; i < n; ++i) {
      g_now += 16;
      pads::emulationDecide(buttons, kind, g_now);
    }
  }
};

TEST_F(EmulatedPad, TheLayersOwnReaderAndItsSwitches) {
  pads::detectLayerReaders(g_now);
  EXPECT_TRUE(pads::kindReadByLayer(1));
  EXPECT_TRUE(pads::kindReadByLayer(2));
  EXPECT_FALSE(pads::kindReadByLayer(3));
  EXPECT_EQ(logCount("pads: the layer: its program has a PlayStation reader of its own (larp's, as in LarpCity, "
                     "larp-amd, MiniXS, Vodka, larp-pelvorn and darner). It reads these itself, so Lumicade never "
                     "shows them to it as an Xbox pad: DualShock 4, DualSense"),
            1)
      << logJoined();
  EXPECT_EQ(logCount("pads: the other pads the layer doesn't read are shown to it as an Xbox pad"), 1);
  SetEnvironmentVariableW(L"LARP_DUALSENSE", L" Off ");
  g_now += 2000;
  pads::detectLayerReaders(g_now);
  EXPECT_FALSE(pads::kindReadByLayer(2));
  EXPECT_EQ(logCount("but LARP_DUALSENSE turns it off"), 0);  // nothing read: no list line
  EXPECT_EQ(logCount("pads: PlayStation and Switch Pro pads the layer doesn't read are shown to it as an Xbox pad"), 1);
  // The switches' values, and DARNER_ ones from darner-settings.txt.
  struct {
    const wchar_t* value;
    bool off;
  } values[] = {{L"0", true}, {L"no", true}, {L"FALSE", true}, {L"1", false}, {L"", false},
                {L"offoffoffoffoffoff", false}};
  for (const auto& v : values) {
    SetEnvironmentVariableW(L"VICTORY_HID_PADS", v.value);
    EXPECT_EQ(pads::layerSwitchOff("VICTORY_HID_PADS"), v.off) << testing::PrintToString(std::wstring(v.value));
  }
  SetEnvironmentVariableW(L"VICTORY_HID_PADS", nullptr);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring home = std::wstring(temp) + L"pads-darner-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(home.c_str(), nullptr);
  FILE* f = _wfopen((home + L"\\darner-settings.txt").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fputs("darner_dualsense = true\nother=1\n  Darner_DualSense  =  false  \n", f);
  fclose(f);
  SetEnvironmentVariableW(L"DARNER_HOME", home.c_str());
  pads::resetEmulation();
  EXPECT_TRUE(pads::layerSwitchOff("DARNER_DUALSENSE"));  // the last matching line
  EXPECT_FALSE(pads::layerSwitchOff("DARNER_GENERIC_PADS"));
  SetEnvironmentVariableW(L"DARNER_DUALSENSE", L"1");  // the environment first
  EXPECT_FALSE(pads::layerSwitchOff("DARNER_DUALSENSE"));
  SetEnvironmentVariableW(L"DARNER_DUALSENSE", nullptr);
  DeleteFileW((home + L"\\darner-settings.txt").c_str());
  RemoveDirectoryW(home.c_str());
}

TEST_F(EmulatedPad, APadWhosePressesNeverReachTheGameIsEmulatedAfter45Frames3PressesAnd2s) {
  const char kOn[] = "pads: the layer doesn't read your Switch Pro controller (none of 3 presses reached the game): "
                     "shown to the layer as an Xbox pad (XInput slot 1), inside the game, nothing installed";
  // One press held 3 s: frames and time enough, too few presses.
  const uint64_t first = g_now + 16;
  frames(190, 0x1000, 3);
  EXPECT_EQ(pads::emulationState(), 0);
  frames(3, 0, 3);
  frames(5, 0x1000, 3);
  frames(3, 0, 3);
  EXPECT_EQ(pads::emulationState(), 0);
  frames(1, 0x1000, 3);  // the third press
  EXPECT_EQ(pads::emulationState(), 1);
  EXPECT_GE(g_now - first, 2000u);
  pads::emulationOff("test");
  // Three presses at once, but fewer than 45 frames and 2 s: not yet.
  hookdouble::reset();
  const uint64_t again = g_now + 16;
  for (int i = 0; i < 3; ++i) {
    frames(10, 0x1000, 3);
    frames(3, 0, 3);
  }
  frames(20, 0x1000, 3);  // 50 frames held, under 1 s
  EXPECT_EQ(pads::emulationState(), 0);
  const uint64_t start = g_now;
  while (pads::emulationState() == 0 && g_now < start + 10000) frames(1, 0x1000, 3);
  EXPECT_GE(g_now - again, 2000u);
  EXPECT_EQ(pads::emulationState(), 1);
  EXPECT_EQ(logCount(kOn), 1) << logJoined();
  pads::EmulationBlock* b = pads::emulationBlock();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->user, 0);
  // The reader feeds it; the layer's XInput (ordinal 2 stub) shows it in slot 1.
  void** slot = layerSlot(2);
  pads::XInputRecord* rec = pads::xinputStubRecord(*slot);
  ASSERT_NE(rec, nullptr);
  rec->ticks = stubTicks;
  seePad(3, 0x1000 | 0x0001 | 0x4000);  // A, d-pad up, X
  pads::feedEmulatedPad(g_now);
  uint8_t state[16] = {};
  EXPECT_EQ(reinterpret_cast<XInputGetStateFn>(*slot)(0, state), 0u);
  uint16_t buttons;
  std::memcpy(&buttons, state + 4, 2);
  EXPECT_EQ(buttons, 0x1000 | 0x0001 | 0x4000);
  EXPECT_EQ(reinterpret_cast<XInputGetStateFn>(*slot)(1, state), 1167u);  // other users stay empty
  // With the menu holding pads: without the d-pad, A and B.
  pads::keepInputFromGame(0x002);
  EXPECT_EQ(reinterpret_cast<XInputGetStateFn>(*slot)(0, state), 0u);
  std::memcpy(&buttons, state + 4, 2);
  EXPECT_EQ(buttons, 0x4000);
  // The reader stops feeding: gone within 1 s.
  g_now += 1001;
  EXPECT_EQ(reinterpret_cast<XInputGetStateFn>(*slot)(0, state), 1167u);
  // A pad the layer reads itself connected as well: away (alive 0), logged once.
  pads::feedEmulatedPad(g_now);
  {
    std::lock_guard<std::mutex> lock(pads::readerLock());
    pads::seenPads().push_back(pads::SeenPad{8, 2, pads::PadState{0x1000, 0, 0, 0, 0, 0, 0}, g_now.load()});
  }
  pads::feedEmulatedPad(g_now);
  EXPECT_EQ(b->aliveDeadline, 0u);
  EXPECT_EQ(reinterpret_cast<XInputGetStateFn>(*slot)(0, state), 1167u);
  const auto messages = pads::takeMessages();
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& m) { return m.find("the emulated Xbox pad is away") != std::string::npos; }),
            1);
  // Turned off: the layer's slot is empty again.
  pads::emulationOff("test");
  EXPECT_EQ(b->user, -1);
  EXPECT_FALSE(pads::emulationActive());
}

TEST_F(EmulatedPad, ALayerThatHandsTheGameThePressesIsLearned) {
  g_layerPad.buttons = pads::gameInputButtons(0x1000);
  frames(3, 0x1000, 3);
  EXPECT_EQ(logCount("pads: the layer reads your Switch Pro controller itself (the game gets its presses): it isn't "
                     "shown to it as an Xbox pad"),
            1)
      << logJoined();
  EXPECT_TRUE(pads::kindReadByLayer(3));
  frames(200, 0x1000, 3);
  EXPECT_EQ(pads::emulationState(), 0);
}

TEST_F(EmulatedPad, PlayStationPadsUnderTheMarkerAreNoCandidatesAndAForcedSettingEmulatesThem) {
  frames(300, 0x1000, 2);
  EXPECT_EQ(pads::emulationState(), 0);
  settings().emulationForced = true;
  for (int i = 0; i < 3; ++i) {
    frames(20, 0x1000, 2);
    frames(2, 0, 2);
  }
  const uint64_t start = g_now;
  while (pads::emulationState() == 0 && g_now < start + 10000) frames(1, 0x1000, 2);
  EXPECT_EQ(logCount("pads: the layer doesn't read your DualSense"), 1) << logJoined();
}

TEST_F(EmulatedPad, PadEmulationOffDecidesNothing) {
  settings().emulation = false;
  frames(100, 0x1000, 3);
  EXPECT_EQ(pads::emulationState(), 0);
  EXPECT_EQ(logCount("pads:"), 0) << logJoined();
}

// The earlier installer's SDL3.dll: a synthetic file of its size whose digest
// this test puts in place of the shipped copy's.
TEST_F(EmulatedPad, TheEarlierInstallersSdl3CopyIsNotedOncePerSettingsFile) {
  const char kLine[] = " is the copy an earlier Lumicade installer put in, so the layer reads its pads through SDL and "
                       "its own PlayStation reader is off";
  const char kNotice[] = "Your PlayStation pad's adaptive triggers and light bar are off: SDL3.dll in the layer's "
                         "folder makes it read pads through SDL. Run update.sh, or delete that SDL3.dll";
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir(exe);
  dir = dir.substr(0, dir.find_last_of(L"\\/"));
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring copyDir = std::wstring(temp) + L"pads-sdl3-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(copyDir.c_str(), nullptr);
  const std::wstring copy = copyDir + L"\\SDL3.dll";
  ASSERT_TRUE(CopyFileW((dir + L"\\sdl3copy\\SDL3.dll").c_str(), copy.c_str(), FALSE));
  HANDLE h = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size{};
  size.QuadPart = 2876416;
  ASSERT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h));
  CloseHandle(h);
  uint64_t digest = 0;
  ASSERT_TRUE(pads::fileDigest(copy, digest));
  const std::wstring settingsFile = util::dataFolder() + L"settings.ini";
  DeleteFileW(settingsFile.c_str());
  HMODULE sdl = LoadLibraryW(copy.c_str());
  ASSERT_NE(sdl, nullptr);

  struct Case {
    const char* what;
    uint64_t digest;
    int lines, notices;
    bool queuedNote;  // the file without sdl3_note, sdl3_note=1 still queued for the writer
  } cases[] = {
      {"another SDL3.dll of that size", digest ^ 1, 0, 0, false},
      {"the earlier installer's copy", digest, 1, 1, false},
      {"again, with sdl3_note=1 in settings.ini", digest, 1, 0, false},
      {"again, with sdl3_note=1 still queued", digest, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pads::resetEmulation();
    hookdouble::reset();
    pads::setSdl3CopyDigest(c.digest);
    seePad(2, 0);  // a DualSense reporting
    pads::detectLayerReaders(g_now);
    if (c.queuedNote) {
      DeleteFileW(settingsFile.c_str());
      HeldWriter held;
      ASSERT_TRUE(held.holding());
      util::writeFileAsync(settingsFile, "sdl3_note=1\n");
      pads::checkSdl3Copy();
      EXPECT_TRUE(util::pendingText(settingsFile, nullptr)) << "checked while still queued";
    } else {
      pads::checkSdl3Copy();
    }
    EXPECT_EQ(logCount(kLine), c.lines) << logJoined();
    EXPECT_EQ(logCount(kNotice), c.notices) << logJoined();
  }
  util::Ini ini;
  util::readIni(ini, settingsFile);
  EXPECT_EQ(util::iniGetInt(ini, "sdl3_note", 0), 1);
  // Without a PlayStation pad reporting, nothing is looked at.
  pads::resetEmulation();
  hookdouble::reset();
  pads::setSdl3CopyDigest(digest);
  {
    std::lock_guard<std::mutex> lock(pads::readerLock());
    pads::seenPads().clear();
  }
  pads::detectLayerReaders(g_now);
  pads::checkSdl3Copy();
  EXPECT_EQ(logCount(kLine), 0);
  FreeLibrary(sdl);
  DeleteFileW(settingsFile.c_str());
  DeleteFileW(copy.c_str());
  RemoveDirectoryW(copyDir.c_str());
}

// The reader thread publishes while the layer's threads read through the
// stub: whatever packet number a read sees, the buttons and triggers are that
// packet's, and the sticks that packet's or a later one's (never an older
// state under a newer number, which the caller would keep and then drop the
// real one with the same number). Two threads for at most 2 s.
TEST_F(EmulatedPad, AReadNeverSeesAPacketNumberAheadOfItsState) {
  pads::EmulationBlock* b = pads::makeEmulationBlock();
  ASSERT_NE(b, nullptr);
  b->user = 0;
  g_now += 10001;
  pads::scanLayerImports();
  ASSERT_TRUE(pads::emulationActive());
  g_now += 10001;
  void** slot = layerSlot(2);
  pads::XInputRecord* rec = pads::xinputStubRecord(*slot);
  ASSERT_NE(rec, nullptr);
  rec->ticks = stubTicks;
  auto stateOf = [](uint32_t k) {
    const int16_t stick = int16_t(k % 30000);
    return pads::PadState{uint16_t(k), uint8_t(k), uint8_t(k >> 8), stick, stick, stick, stick};
  };
  auto publish = [&](uint32_t k) {
    {
      std::lock_guard<std::mutex> lock(pads::readerLock());
      pads::seenPads().clear();
      pads::seenPads().push_back(pads::SeenPad{7, 3, stateOf(k), g_now.load()});
    }
    pads::feedEmulatedPad(g_now);
  };
  publish(0);
  uint8_t first[16] = {};
  ASSERT_EQ(reinterpret_cast<XInputGetStateFn>(*slot)(0, first), 0u);
  uint32_t base;
  std::memcpy(&base, first, 4);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::atomic<int64_t> reads{0};
  std::string seen;
  std::thread reader([&] {
    const auto get = reinterpret_cast<XInputGetStateFn>(*slot);
    while (!stop.load() && torn.load() == 0) {
      uint8_t st[16];
      if (get(0, st) != 0) continue;
      ++reads;
      uint32_t packet;
      pads::PadState got;
      std::memcpy(&packet, st, 4);
      std::memcpy(&got, st + 4, sizeof got);
      const pads::PadState want = stateOf(packet - base);
      const int ahead = (int(got.leftX) - int(want.leftX) + 30000) % 30000;
      if (got.buttons != want.buttons || got.leftTrigger != want.leftTrigger ||
          got.rightTrigger != want.rightTrigger || ahead > 15000 || got.leftX != got.rightY) {
        seen = "packet " + std::to_string(packet - base) + " with buttons " + std::to_string(got.buttons) +
               " and sticks " + std::to_string(got.leftX);
        ++torn;
      }
    }
  });
  const ULONGLONG until = GetTickCount64() + 2000;
  uint32_t k = 1;
  while (GetTickCount64() < until && torn.load() == 0) publish(k++);
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0) << seen;
  EXPECT_GT(reads.load(), 1000);
  EXPECT_GT(k, 1000u);
  pads::emulationOff("test");
}

// After a reload the block adopted from the copy before still names user 0:
// the next scan carries the emulated pad on.
TEST_F(EmulatedPad, TheNextScanCarriesOnTheEmulatedPadOfTheCopyBefore) {
  pads::EmulationBlock* b = pads::emulationBlock();
  ASSERT_NE(b, nullptr);
  b->user = 0;
  ASSERT_EQ(pads::emulationState(), 0);
  g_now += 10001;
  pads::scanLayerImports();
  EXPECT_EQ(pads::emulationState(), 1);
  EXPECT_TRUE(pads::emulationActive());
  EXPECT_EQ(logCount("pads: carrying on the emulated Xbox pad of the copy before"), 1) << logJoined();
  // Not again while it runs.
  g_now += 10001;
  pads::scanLayerImports();
  EXPECT_EQ(logCount("pads: carrying on the emulated Xbox pad of the copy before"), 1);
}

}  // namespace
