// The keyboard handler chain over given key and pad reads.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <vector>

#include "console.h"
#include "harness.h"
#include "input.h"
#include "keys.h"
#include "pluginlist.h"
#include "plugins.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
struct Event {
  int who;
  uint32_t vk;
  uint16_t repeats;
  uint8_t scan;
  int32_t ext, alt, was, up;
  bool inContext;
  bool operator==(const Event&) const = default;
};
std::vector<Event> events;
void record(int who, uint32_t vk, uint16_t r, uint8_t s, int32_t e, int32_t a, int32_t w, int32_t u) {
  events.push_back({who, vk, r, s, e, a, w, u, scripts::current() != nullptr});
}
void first(uint32_t vk, uint16_t r, uint8_t s, int32_t e, int32_t a, int32_t w, int32_t u) { record(1, vk, r, s, e, a, w, u); }
void second(uint32_t vk, uint16_t r, uint8_t s, int32_t e, int32_t a, int32_t w, int32_t u) { record(2, vk, r, s, e, a, w, u); }
void faulting(uint32_t vk, uint16_t r, uint8_t s, int32_t e, int32_t a, int32_t w, int32_t u) {
  record(3, vk, r, s, e, a, w, u);
  *(volatile int*)nullptr = 0;
}

// The key board as the pass reads it.
bool down[256];
int keyDown(int vk) { return vk > 0 && vk < 256 && down[vk] ? 1 : 0; }

struct Keys : ::testing::Test {
  static void SetUpTestSuite() { harness::setUp(); }
  keys::Reads r;
  void SetUp() override {
    r.front = true;
    r.keyDown = keyDown;
    release();
    events.clear();
  }
  void TearDown() override {
    keyboardHandlerUnregister(first);
    keyboardHandlerUnregister(second);
    keyboardHandlerUnregister(faulting);
    release();
    if (console::isOpen()) console::toggle();
  }
  // Everything up, passed once so the chain's states are up too.
  void release() {
    for (bool& d : down) d = false;
    keys::Reads up = r;
    up.padButtons = 0, up.padTriggers = 0, up.alt = 0;
    keyboardHandlerUnregister(first);
    keys::pollWith(up);
    keyboardHandlerRegister(first);
    events.clear();
  }
  void press(int vk, bool d = true) {
    down[vk] = d;
    keys::pollWith(r);
  }
  static uint8_t scan(unsigned vk) { return (uint8_t)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC); }
};

int scriptResult = -1, scriptIndex = 0;
unsigned scriptCode = 0;
void setKeyScript() { scriptResult = setHookKey(scriptIndex, scriptCode); }
int setFromScript(int index, unsigned code) {
  scriptIndex = index, scriptCode = code, scriptResult = -1;
  scriptRegister((HMODULE)0x9100000, setKeyScript);
  harness::runFrame();
  return scriptResult;
}
}  // namespace

TEST_F(Keys, PressAndReleaseGiveOneEventEachInRegistrationOrder) {
  keyboardHandlerRegister(second);
  keyboardHandlerRegister(first);  // twice: every event twice
  press('W');
  press('W');  // held: nothing new
  press('W', false);
  const uint8_t s = scan('W');
  const std::vector<Event> want = {
      {1, 'W', 1, s, 0, 0, 0, 0, true}, {2, 'W', 1, s, 0, 0, 0, 0, true}, {1, 'W', 1, s, 0, 0, 0, 0, true},
      {1, 'W', 1, s, 0, 0, 1, 1, true}, {2, 'W', 1, s, 0, 0, 1, 1, true}, {1, 'W', 1, s, 0, 0, 1, 1, true}};
  EXPECT_EQ(events, want);
  keyboardHandlerUnregister(first);  // every entry of it
  events.clear();
  press('Q');
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].who, 2);
}

TEST_F(Keys, AltMouseButtonsAndTheForeground) {
  r.alt = 1;
  press(VK_F4);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].alt, 1);
  EXPECT_EQ(events[0].repeats, 1);
  EXPECT_EQ(events[0].ext, 0);
  r.alt = 0;
  press(VK_F4, false);
  press(VK_LBUTTON);  // the left mouse button is code 1 like any key
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].vk, 1u);
  EXPECT_EQ(events[2].up, 0);
  // The game loses the front while W and the mouse button are held: both are released at the next pass.
  press('W');
  events.clear();
  r.front = false;
  keys::pollWith(r);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].vk, 1u);
  EXPECT_EQ(events[0].up, 1);
  EXPECT_EQ(events[1].vk, (uint32_t)'W');
  EXPECT_EQ(events[1].was, 1);
}

TEST_F(Keys, PadButtonsAndTriggersAreKeyCodes) {
  r.front = false;  // pads count without the front (the caller reads them when the game can be seen)
  r.padButtons = 0x1000;
  keys::pollWith(r);
  r.padButtons = 0x1000 | 0x0001;
  r.padTriggers = 2;
  keys::pollWith(r);
  r.padButtons = 0, r.padTriggers = 0;
  keys::pollWith(r);
  std::vector<std::pair<uint32_t, int>> got;
  for (const Event& e : events) got.emplace_back(e.vk, e.up);
  const std::vector<std::pair<uint32_t, int>> want = {{0xC3, 0}, {0xCA, 0}, {0xCB, 0}, {0xC3, 1}, {0xCA, 1}, {0xCB, 1}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(events[0].was, 0);
  EXPECT_EQ(events[3].was, 1);
}

TEST_F(Keys, ConsoleKeyAndReloadKeyNeverReachHandlersAndTheOpenConsoleTakesTheKeys) {
  ASSERT_EQ(getHookKey(0), 192);
  ASSERT_EQ(getHookKey(1), 45);
  press('E');  // pressed before the console opens
  events.clear();
  press(192);
  EXPECT_TRUE(console::isOpen());
  press(192, false);
  press('F');
  press('F', false);
  EXPECT_TRUE(events.empty());
  press('E', false);  // the handlers had its press: its release reaches them too
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].vk, (uint32_t)'E');
  EXPECT_EQ(events[0].up, 1);
  events.clear();
  press(192);
  press(192, false);
  EXPECT_FALSE(console::isOpen());
  press('G');
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].vk, (uint32_t)'G');
  // The reload key sets the reload flag and goes no further.
  events.clear();
  press(45);
  press(45, false);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(plugins::requestReload(), 1);
}

// Frames as the tick runs them: the pass, the console's script (it keeps the
// keyboard from the game every frame it is open), the block update. The game
// reads its keys between ticks.
TEST_F(Keys, AKeyTheConsoleTakesIsTakenWhole) {
  auto tick = [&] {
    keys::pollWith(r);
    if (console::isOpen()) blockGameInput(1);
    input::update();
  };
  std::vector<int> seenDown;  // keys the game saw down, at any read
  auto gameReads = [&] {
    for (int vk : {(int)'W', (int)'F', VK_ESCAPE, 192})
      if (down[vk] && !input::keyBlocked(vk)) seenDown.push_back(vk);
  };
  auto step = [&](int vk, bool d) {
    down[vk] = d;
    gameReads();
    tick();
    gameReads();
  };
  auto held = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      tick();
      gameReads();
    }
  };
  step('W', true);  // held by the player before the console opens: the handlers have its press
  ASSERT_EQ(events.size(), 1u);
  step(192, true);
  ASSERT_TRUE(console::isOpen());
  seenDown.clear();  // until the console opens the game sees W and the console key
  step(192, false);
  step('F', true);  // typed into the console, held past its close
  step(VK_ESCAPE, true);
  EXPECT_FALSE(console::isOpen());
  held(3);  // Esc, F and W still held after the close
  EXPECT_TRUE(seenDown.empty()) << seenDown.front();
  EXPECT_EQ(events.size(), 1u);
  step(VK_ESCAPE, false);  // its press was the console's: no lone release
  step('F', false);
  EXPECT_EQ(events.size(), 1u);
  step('W', false);  // its press was theirs
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].vk, (uint32_t)'W');
  EXPECT_EQ(events[1].up, 1);
  EXPECT_TRUE(seenDown.empty());
  // Once released, the keys are the game's and the handlers' again.
  events.clear();
  step(VK_ESCAPE, true);
  step('F', true);
  EXPECT_FALSE(input::keyBlocked(VK_ESCAPE));
  EXPECT_FALSE(input::keyBlocked('F'));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].vk, (uint32_t)VK_ESCAPE);
  EXPECT_EQ(events[0].up, 0);
  step(VK_ESCAPE, false);
  step('F', false);
  EXPECT_EQ(events.size(), 4u);
  // The console key that closes it, held: kept from the game until released.
  step(192, true);
  step(192, false);
  ASSERT_TRUE(console::isOpen());
  seenDown.clear();
  step(192, true);
  EXPECT_FALSE(console::isOpen());
  EXPECT_TRUE(events.size() == 4u);
  held(2);
  EXPECT_TRUE(seenDown.empty());
  step(192, false);
  input::update();
  input::update();
}

TEST_F(Keys, ANewConsoleKeyHeldWhenChosenDoesNotActOnItsRelease) {
  press(VK_F7);  // held, delivered as a plain key
  ASSERT_EQ(setFromScript(0, VK_F7), 1);
  events.clear();
  press(VK_F7, false);
  EXPECT_FALSE(console::isOpen());
  EXPECT_TRUE(events.empty());
  press(VK_F7);
  EXPECT_TRUE(console::isOpen());
  press(VK_F7, false);
  press(VK_F7);
  EXPECT_FALSE(console::isOpen());
  press(VK_F7, false);
  ASSERT_EQ(setFromScript(0, 192), 1);
  // A new key pressed on the frame it is chosen is taken as held as well.
  ASSERT_EQ(setFromScript(1, VK_F8), 1);
  press(VK_F8);
  EXPECT_TRUE(events.empty());
  press(VK_F8, false);
  ASSERT_EQ(setFromScript(1, 45), 1);
}

TEST_F(Keys, AFaultingHandlerIsUnregisteredChargedToItsPluginAndTheOthersStillRun) {
  // This program as a loaded plugin, so that its handlers belong to one.
  HMODULE self = GetModuleHandleW(nullptr);
  MODULEINFO mi{};
  ASSERT_TRUE(GetModuleInformation(GetCurrentProcess(), self, &mi, sizeof mi));
  {
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    plugins::records.push_back(new plugins::PluginRecord{self, (uintptr_t)mi.lpBaseOfDll,
                                                         (uintptr_t)mi.lpBaseOfDll + mi.SizeOfImage,
                                                         plugins::rows.size(), 0, 0, {}});
    plugins::rows.push_back({L"self.asi", 0, -1.0f, -1.0f});
  }
  keyboardHandlerRegister(faulting);
  keyboardHandlerRegister(second);
  keyboardHandlerRegister(faulting);
  const uint64_t mark = harness::mark();
  press('K');
  // One call of the faulting handler, then both its entries are gone; the others got the event.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].who, 1);
  EXPECT_EQ(events[1].who, 3);
  EXPECT_EQ(events[2].who, 2);
  char line[128];
  snprintf(line, sizeof line, "keyboard handler %p (module %p) faulted: unregistered", (void*)&faulting, (void*)self);
  EXPECT_EQ(harness::countLines(mark, line), 1);
  snprintf(line, sizeof line, "plugin %p: its keyboard handler faulted (1 of 3 before it is switched off)", (void*)self);
  EXPECT_EQ(harness::countLines(mark, line), 1);
  events.clear();
  press('K', false);
  EXPECT_EQ(events.size(), 2u);
  // Switched off after its third fault: every handler inside its image goes.
  EXPECT_EQ(keys::handlerCount(), 2u);
  plugins::fault(self, "its script");
  plugins::fault(self, "its script");
  EXPECT_EQ(keys::handlerCount(), 0u);
  {
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    for (auto* rec : plugins::records) delete rec;
    plugins::records.clear();
    plugins::rows.clear();
  }
}

TEST_F(Keys, RemoveRangeTakesOnlyHandlersInsideIt) {
  keyboardHandlerRegister(second);
  keyboardHandlerRegister(nullptr);  // refused
  EXPECT_EQ(keys::handlerCount(), 2u);
  keys::removeRange((const void*)((uintptr_t)&second + 1), (const void*)((uintptr_t)&second + 2));
  EXPECT_EQ(keys::handlerCount(), 2u);
  keys::removeRange((const void*)&second, (const void*)((uintptr_t)&second + 1));
  EXPECT_EQ(keys::handlerCount(), 1u);
  press('Z');
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].who, 1);
}

namespace {
// A window on a thread of its own that pumps its messages, as the game's
// window does: key messages posted to it reach its thread's message hook.
struct GameWindow {
  HWND window = nullptr;
  HANDLE thread = nullptr, ready = nullptr;
  static constexpr UINT kSync = WM_APP + 7;
  HANDLE synced = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  static constexpr UINT kSetCaps = WM_APP + 8;
  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == kSync) SetEvent((HANDLE)lp);
    if (m == kSetCaps) {
      BYTE state[256];
      GetKeyboardState(state);
      state[VK_CAPITAL] = wp ? 1 : 0;
      SetKeyboardState(state);
    }
    return DefWindowProcW(h, m, wp, lp);
  }
  static DWORD WINAPI main(void* p) {
    auto* g = (GameWindow*)p;
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KeysTestGameWindow";
    RegisterClassW(&wc);
    g->window = CreateWindowW(wc.lpszClassName, L"game", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
    SetEvent(g->ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
  }
  GameWindow() {
    ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, main, this, 0, nullptr);
    WaitForSingleObject(ready, 5000);
  }
  ~GameWindow() {
    PostMessageW(window, WM_QUIT, 0, 0);
    WaitForSingleObject(thread, 5000);
  }
  // The key-downs as the window's thread takes them, then every one of them taken.
  void keyDowns(const std::vector<int>& vks) {
    for (int vk : vks) PostMessageW(window, WM_KEYDOWN, (WPARAM)vk, 1);
    PostMessageW(window, kSync, 0, (LPARAM)synced);
    WaitForSingleObject(synced, 5000);
  }
};
}  // namespace

// Keys pressed in one frame reach the console in the order the game's window
// took them, not in key-code order: a fast "the" types "the", and a letter
// typed just before Enter is in the line Enter ends. A key the window has not
// had yet when the pass sees it waits a frame for its place.
TEST_F(Keys, TheConsoleTypesAFramesKeysInTheOrderPressed) {
  GameWindow game;
  ASSERT_TRUE(game.window);
  keys::watchWindow(game.window);
  ASSERT_TRUE(keys::watching());
  press(VK_OEM_3);
  press(VK_OEM_3, false);
  ASSERT_TRUE(console::isOpen());
  console::acceptCompletion("");
  const size_t pendingBefore = console::pendingCount();
  auto frameOf = [&](const std::vector<int>& vks) {
    game.keyDowns(vks);
    for (int vk : vks) down[vk] = true;
    keys::pollWith(r);
    for (int vk : vks) down[vk] = false;
    keys::pollWith(r);
  };
  frameOf({'T', 'H', 'E'});
  EXPECT_EQ(console::editLine(), "the");
  frameOf({VK_SPACE, 'X', VK_RETURN});
  EXPECT_EQ(console::editLine(), "");
  ASSERT_EQ(console::pendingCount(), pendingBefore + 1);
  EXPECT_EQ(console::history().back(), "the x");
  // 'B' seen down before the window has its message: it waits a frame, and
  // 'A', whose message came first, goes before it.
  game.keyDowns({'A'});
  down['A'] = down['B'] = true;
  keys::pollWith(r);
  EXPECT_EQ(console::editLine(), "a");
  game.keyDowns({'B'});
  keys::pollWith(r);
  EXPECT_EQ(console::editLine(), "ab");
  down['A'] = down['B'] = false;
  keys::pollWith(r);
  console::acceptCompletion("");
  console::toggle();
}

// Caps Lock as the game window's thread has it (the thread the keys are
// typed in), not as the thread asking sees it.
TEST_F(Keys, CapsLockIsTheGameWindowThreads) {
  GameWindow game;
  ASSERT_TRUE(game.window);
  keys::watchWindow(game.window);
  auto capsOnWindowThread = [&](bool on) {
    PostMessageW(game.window, GameWindow::kSetCaps, on, 0);
    game.keyDowns({VK_SHIFT});  // a key message after the change
  };
  capsOnWindowThread(true);
  EXPECT_EQ(keys::capsLock(), 1);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0) << "this thread's own view is off";
  char buf[8];
  EXPECT_EQ(keyToText('Q', buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "Q");
  capsOnWindowThread(false);
  EXPECT_EQ(keys::capsLock(), 0);
  EXPECT_EQ(keyToText('Q', buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "q");
}
