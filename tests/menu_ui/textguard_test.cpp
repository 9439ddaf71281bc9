// The text guard in-process: a window of this process on its own thread,
// subclassed through the forwarder; messages sent to it from the test's
// thread (the script thread's part), the window's own procedure counting
// what reaches it.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "hook_double.h"
#include "keys_fixture.h"
#include "app/app.h"
#include "spawner/spooner.h"
#include "spawner/spooner_window.h"
#include "ui/forwarder.h"
#include "ui/keys.h"
#include "ui/textentry.h"

namespace {

constexpr UINT kSlow = WM_APP + 1;         // handled slowly
constexpr UINT kShutInside = WM_APP + 2;  // runs ui::shutdown from inside the message
constexpr UINT kHeld = WM_APP + 3;        // stays inside until released
const wchar_t kProperty[] = L"Lumicade.TextGuard.WndProcForwarder.1";

std::atomic<int> g_down[256], g_up[256], g_chars[256], g_sysDown[256];
std::atomic<bool> g_slowInside{false}, g_slowDone{false};
std::atomic<DWORD> g_shutMs{0};
std::atomic<bool> g_heldInside{false}, g_heldDone{false};
HANDLE g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);

LRESULT CALLBACK baseProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  const int vk = (int)(wp & 0xFF);
  switch (m) {
    case WM_KEYDOWN: ++g_down[vk]; return 0;
    case WM_KEYUP: ++g_up[vk]; return 0;
    case WM_CHAR: ++g_chars[vk]; return 0;
    case WM_SYSKEYDOWN: ++g_sysDown[vk]; return 0;
    case kSlow:
      g_slowInside = true;
      Sleep(400);
      g_slowDone = true;
      return 7;
    case kHeld:
      g_heldInside = true;
      WaitForSingleObject(g_release, 20000);
      g_heldDone = true;
      return 0;
    case kShutInside: {
      const DWORD t = GetTickCount();
      ui::shutdown();
      g_shutMs = GetTickCount() - t;
      return 0;
    }
    default: return DefWindowProcW(h, m, wp, lp);
  }
}

// One window on its own thread for the whole program: the subclassing
// stays on it for good, as on the game's window.
struct GuardWindow {
  HWND hwnd = nullptr;
  std::thread thread;
  GuardWindow() {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = std::thread([this, ready] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = baseProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TextGuardTestWindow";
      RegisterClassExW(&wc);
      hwnd = CreateWindowExW(0, wc.lpszClassName, L"guard", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                             nullptr, nullptr, wc.hInstance, nullptr);
      SetForegroundWindow(hwnd);
      SetFocus(hwnd);
      SetEvent(ready);
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
  }
  ~GuardWindow() {
    PostMessageW(hwnd, WM_QUIT, 0, 0);
    thread.join();
  }
};

GuardWindow& window() {
  static GuardWindow* w = new GuardWindow;  // left to the process end
  return *w;
}

struct TextGuard : keysfx::Keys {
  HWND w = nullptr;
  void SetUp() override {
    keysfx::Keys::SetUp();
    w = window().hwnd;
    ASSERT_NE(w, nullptr);
    SetForegroundWindow(w);
    for (int i = 0; i < 256; ++i) g_down[i] = g_up[i] = g_chars[i] = g_sysDown[i] = 0;
  }
  void TearDown() override {
    ui::shutdownWaitMs = 3000;
    ui::shutdown();
    keysfx::Keys::TearDown();
  }
  LRESULT send(UINT m, WPARAM wp, LPARAM lp = 0) { return SendMessageW(w, m, wp, lp); }
  // Installs on (or takes over) the test window; false when it is not in front.
  bool guard() {
    if (GetForegroundWindow() != w) return false;
    ui::textGuardStep(true);
    return GetPropW(w, kProperty) != nullptr;
  }
};

TEST_F(TextGuard, KeysAreKeptWhileTypingAndTheirReleasesAfter) {
  ASSERT_TRUE(guard()) << "the test window is not in front";
  auto* f = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), spooner::forwarderEntry(f));
  EXPECT_EQ(f->previous, baseProc);
  EXPECT_EQ(keysfx::countLog("text input: key messages of window"), 1);

  send(WM_KEYDOWN, 'A');
  send(WM_CHAR, 'a');
  send(WM_KEYUP, 'A');
  send(WM_SYSKEYDOWN, VK_F4);  // Alt+F4 still reaches the game
  send(WM_SYSKEYDOWN, 'X');
  send(WM_SYSKEYUP, 'X');
  EXPECT_EQ(g_down['A'], 0);
  EXPECT_EQ(g_chars['a'], 0);
  EXPECT_EQ(g_up['A'], 0);
  EXPECT_EQ(g_sysDown[VK_F4], 1);
  EXPECT_EQ(g_sysDown['X'], 0);

  // B goes down while typing and is still held when typing ends.
  keysfx::press('B');
  send(WM_KEYDOWN, 'B');
  EXPECT_EQ(ui::textGuardStep(false), 1);
  send(WM_KEYDOWN, 'B');  // its auto-repeat: still kept
  send(WM_CHAR, 'b');
  send(WM_KEYDOWN, 'C');  // a new key goes to the game
  EXPECT_EQ(g_down['B'], 0);
  EXPECT_EQ(g_chars['b'], 0);
  EXPECT_EQ(g_down['C'], 1);
  EXPECT_EQ(ui::textGuardStep(false), 2);
  send(WM_KEYUP, 'B');
  EXPECT_EQ(g_up['B'], 0);
  keysfx::release('B');
  EXPECT_EQ(ui::textGuardStep(false), 2);
  EXPECT_EQ(ui::textGuardStep(false), 0);
  send(WM_KEYDOWN, 'B');
  send(WM_CHAR, 'b');
  send(WM_KEYUP, 'B');
  EXPECT_EQ(g_down['B'], 1);
  EXPECT_EQ(g_chars['b'], 1);
  EXPECT_EQ(g_up['B'], 1);
  // A raw input message that cannot be read is passed on.
  EXPECT_EQ(send(WM_INPUT, 0, 12345), 0);
}

// The hook reads keys down before the game's window has had their messages:
// the entry waits a frame for them and takes them in the order the window
// got them; keys whose messages never come are typed a frame late, in
// key-code order. Until the window's messages come, keys do not wait.
TEST_F(TextGuard, KeysTheWindowHasNotHadYetWaitAFrameForTheirOrder) {
  std::vector<std::string> entered;
  double now = 10.0;
  auto frame = [&] {
    now += 1.0 / 60;
    ui::inputFrame(now);
    ui::textEntryStep(now);
    ui::textGuardStep(ui::isTyping());
  };
  ui::beginTextEntry("Name", "a", [&](const std::string& t) { entered.push_back(t); });
  frame();  // the guard goes on the window in front
  ASSERT_TRUE(ui::textGuardWatching()) << "the test window is not in front";
  send(WM_KEYDOWN, 'B');
  keysfx::press('B');
  frame();
  EXPECT_EQ(ui::textEntry().text, "ab");
  keysfx::release('B');
  send(WM_KEYUP, 'B');
  keysfx::press('X');
  keysfx::press(VK_RETURN);
  frame();
  EXPECT_TRUE(ui::isTyping());
  EXPECT_EQ(ui::textEntry().text, "ab");
  EXPECT_FALSE(ui::keyPressed('X')) << "the entry's key, kept from the hotkeys";
  send(WM_KEYDOWN, 'X');
  send(WM_KEYDOWN, VK_RETURN);
  frame();
  EXPECT_FALSE(ui::isTyping());
  EXPECT_EQ(entered, std::vector<std::string>{"abx"});
  keysfx::release('X');
  keysfx::release(VK_RETURN);
  send(WM_KEYUP, 'X');
  send(WM_KEYUP, VK_RETURN);

  ui::beginTextEntry("Name", "", nullptr);
  frame();
  ASSERT_TRUE(ui::textGuardWatching());
  send(WM_KEYDOWN, 'C');
  keysfx::press('C');
  frame();
  keysfx::release('C');
  send(WM_KEYUP, 'C');
  ASSERT_EQ(ui::textEntry().text, "c");
  keysfx::press('B');
  keysfx::press('A');
  frame();
  EXPECT_EQ(ui::textEntry().text, "c");
  frame();
  EXPECT_EQ(ui::textEntry().text, "cab");
  keysfx::release('A');
  keysfx::release('B');
  ui::stopTyping();
  frame();
}

// The key state reads a key up before its key-up message reaches the window
// (the message is still queued): the release is swallowed all the same; a
// key-up that never comes ends the draining a moment later.
TEST_F(TextGuard, AKeyUpThatComesAfterTheKeyStateStillGoes) {
  ASSERT_TRUE(guard());
  keysfx::press('E');
  keysfx::press('F');
  send(WM_KEYDOWN, 'E');
  send(WM_KEYDOWN, 'F');
  ui::textGuardStep(false);
  keysfx::release('E');
  keysfx::release('F');
  EXPECT_EQ(ui::textGuardStep(false), 2);
  send(WM_KEYUP, 'E');
  EXPECT_EQ(g_up['E'], 0);
  EXPECT_EQ(ui::textGuardStep(false), 2) << "F's key-up is still to come";
  Sleep(300);
  EXPECT_EQ(ui::textGuardStep(false), 2);
  EXPECT_EQ(ui::textGuardStep(false), 0);
  send(WM_KEYUP, 'F');
  EXPECT_EQ(g_up['F'], 1);
}

TEST_F(TextGuard, AfterUnloadEverythingPassesAndTheNextCopyTakesTheForwarderOver) {
  ASSERT_TRUE(guard());
  auto* f = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
  ui::shutdown();
  EXPECT_EQ(f->handler.load(), nullptr);
  send(WM_KEYDOWN, 'D');
  EXPECT_EQ(g_down['D'], 1);
  hookdouble::reset();
  ASSERT_TRUE(guard());
  EXPECT_EQ(GetPropW(w, kProperty), f);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), spooner::forwarderEntry(f));
  EXPECT_EQ(f->previous, baseProc);
  EXPECT_NE(f->handler.load(), nullptr);
  EXPECT_EQ(keysfx::countLog("text input: key messages of window"), 0);
  send(WM_KEYDOWN, 'D');
  EXPECT_EQ(g_down['D'], 1);
}

// A message already inside the guard (here inside the window's own
// procedure) when the menu unloads: the unload waits until it has left.
TEST_F(TextGuard, UnloadWaitsForAMessageInsideTheGuard) {
  ASSERT_TRUE(guard());
  auto* f = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
  g_slowInside = g_slowDone = false;
  PostMessageW(w, kSlow, 0, 0);
  for (int i = 0; i < 2000 && !g_slowInside; ++i) Sleep(1);
  ASSERT_TRUE(g_slowInside);
  EXPECT_EQ(ui::textGuardInside(), 1);
  EXPECT_EQ(spooner::forwarderInside(f), 1);
  ui::shutdown();
  EXPECT_TRUE(g_slowDone) << "the unload returned while a message was inside the guard";
  EXPECT_EQ(spooner::forwarderInside(f), 0);
  EXPECT_EQ(keysfx::countLog("text input: a window message is still inside the menu"), 0);
}

// The wait is bounded: a message still inside after it leaves the module a
// reference with the forwarder, which the message gives back on its way out;
// an unload from inside a message does not wait for itself.
TEST_F(TextGuard, TheWaitIsBoundedAndAnUnloadFromInsideDoesNotWaitForItself) {
  ASSERT_TRUE(guard());
  auto* f = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
  auto holds = [f] {
    int n = 0;
    for (const auto& h : f->holds) n += h.load() != nullptr;
    return n;
  };
  send(kShutInside, 0);
  EXPECT_LT(g_shutMs.load(), 500u);
  EXPECT_EQ(keysfx::countLog("text input: unloading from inside a window message; the menu stays loaded until it "
                             "has left"),
            1);
  EXPECT_EQ(holds(), 0) << "the message gave the reference back as it left";
  ASSERT_TRUE(guard());
  ui::shutdownWaitMs = 100;
  g_slowInside = g_slowDone = false;
  PostMessageW(w, kSlow, 0, 0);
  for (int i = 0; i < 2000 && !g_slowInside; ++i) Sleep(1);
  const DWORD t = GetTickCount();
  ui::shutdown();
  EXPECT_LT(GetTickCount() - t, 350u);
  EXPECT_FALSE(g_slowDone);
  EXPECT_EQ(keysfx::countLog("text input: a window message is still inside the menu after 100 ms; the menu stays "
                             "loaded until it has left"),
            1);
  EXPECT_EQ(holds(), 1);
  for (int i = 0; i < 2000 && !g_slowDone; ++i) Sleep(1);
  for (int i = 0; i < 2000 && holds(); ++i) Sleep(1);
  EXPECT_EQ(holds(), 0);
  EXPECT_EQ(spooner::forwarderInside(f), 0);
}

// A block an older build left (no layout mark: it counts nothing) is not
// taken over: a new block goes in front of it.
TEST_F(TextGuard, AnOlderBuildsBlockGetsANewOneInFront) {
  ASSERT_TRUE(guard());
  auto* old = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
  ui::shutdown();
  old->layout = 0;
  hookdouble::reset();
  ASSERT_TRUE(guard());
  auto* f = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
  EXPECT_NE(f, old);
  EXPECT_TRUE(spooner::forwarderCurrent(f));
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), spooner::forwarderEntry(f));
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(f->previous), spooner::forwarderEntry(old));
  EXPECT_EQ(keysfx::countLog("text input: key messages of window"), 1);
  send(WM_KEYDOWN, 'G');
  EXPECT_EQ(g_down['G'], 0);
  ui::shutdown();
  send(WM_KEYUP, 'G');
  send(WM_KEYDOWN, 'G');
  EXPECT_EQ(g_down['G'], 1) << "through both blocks to the window's own procedure";
}

}  // namespace

// At process end the other threads are gone, perhaps inside a handler, and
// the loader lock is held: the detach waits for no message inside the text
// guard or the Spooner's wheel handler (both in front of this window).
TEST_F(TextGuard, ProcessEndDetachWaitsForNoMessageInsideAHandler) {
  ASSERT_TRUE(guard());
  ASSERT_TRUE(spooner::installWheel());
  g_heldInside = g_heldDone = false;
  ResetEvent(g_release);
  PostMessageW(w, kHeld, 0, 0);
  for (int i = 0; i < 5000 && !g_heldInside; ++i) Sleep(1);
  ASSERT_TRUE(g_heldInside);
  EXPECT_GT(ui::textGuardInside(), 0);
  app::resetUndo();
  const DWORD t = GetTickCount();
  app::detach(true);
  const DWORD took = GetTickCount() - t;
  SetEvent(g_release);
  for (int i = 0; i < 5000 && !g_heldDone; ++i) Sleep(1);
  EXPECT_LT(took, 1000u) << "the process-end detach waited for the held message";
  EXPECT_TRUE(g_heldDone);
  app::resetUndo();
  send(WM_KEYDOWN, 'Q');
  EXPECT_EQ(g_down['Q'], 1) << "both blocks pass everything on after the detach";
}
