// The game's windows, made here (this program is the game's process): the
// window pick, capture hiding of the overlay and the overlay diagnostic.
#include <windows.h>

#include <map>

#include "core/process.h"
#include "core/clock.h"
#include "hook_double.h"
#include "keys_fixture.h"
#include "ui/overlaywindow.h"

#ifndef WDA_EXCLUDEFROMCAPTURE
#define WDA_EXCLUDEFROMCAPTURE 0x11
#endif

namespace {

// Registering a name twice fails and leaves the first class in place, so the result is not looked
// at and tests can reuse a class name.
void registerClass(const wchar_t* name) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

// A visible popup with the given client size.
HWND makeWindow(const wchar_t* cls, int w, int h, DWORD exStyle = 0) {
  registerClass(cls);
  // A popup without a border or caption has a client area as large as the window, so w and h are
  // also the client size.
  HWND hw = CreateWindowExW(exStyle, cls, L"test", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  return hw;
}

// Handles what is waiting for this thread's windows and returns at once when nothing is left.
// Showing, focus and destruction are partly done through messages, so tests call it before they
// look at the result.
void pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// Owns the windows a test makes. They have to be gone before the next test, since the code under
// test searches all windows of this process and would find leftovers.
struct Windows : keysfx::Keys {
  std::vector<HWND> made;
  HWND make(const wchar_t* cls, int w, int h, DWORD ex = 0) {
    HWND hw = makeWindow(cls, w, h, ex);
    made.push_back(hw);
    pump();
    return hw;
  }
  void TearDown() override {
    for (HWND w : made) DestroyWindow(w);
    pump();
    keysfx::Keys::TearDown();
  }
  // The overlay as the hook makes it: layered, transparent, never activated.
  HWND overlay() { return make(L"TorvalenOverlay", 400, 300, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE); }
};

// The console and the overlay are made larger than both game windows, so a pick by size alone
// would take one of them. They are ruled out by class.
TEST_F(Windows, TheLargerGameWindowIsPickedNeverTheConsoleOrOverlay) {
  HWND small = make(L"GameSmall", 1280, 720);
  HWND large = make(L"GameLarge", 1920, 1080);
  make(L"ConsoleWindowClass", 2400, 1400);
  make(L"TorvalenOverlay", 2600, 1500);
  RECT r{};
  GetClientRect(large, &r);
  // A small display can shrink a new window, and then the sizes expected below would mean nothing.
  ASSERT_EQ(r.right, 1920) << "the window kept its size";
  ui::GameWindowPick pick;
  // EnumWindows calls back before it returns, so a pointer to a local is valid for the whole
  // search.
  EnumWindows(ui::pickGameWindow, reinterpret_cast<LPARAM>(&pick));
  EXPECT_EQ(pick.window, large);
  EXPECT_EQ(pick.width, 1920);
  EXPECT_EQ(pick.height, 1080);
  // Only a strictly larger area replaces the pick.
  ui::GameWindowPick same;
  // Starts with the area of the large window under the small one's handle. Both areas are 1920 x
  // 1080, so the tie must keep the window that was there first.
  same.window = small;
  same.width = 1920;
  same.height = 1080;
  ui::pickGameWindow(large, reinterpret_cast<LPARAM>(&same));
  EXPECT_EQ(same.window, small);
}

// The hook's answer wins when it has one: 1 means in view and 0 means not, whatever is in front.
// At -1 the foreground window decides, and it counts only if it belongs to this process.
TEST_F(Windows, GameInViewWithoutTheHooksAnswer) {
  HWND front = GetForegroundWindow();
  DWORD pid = 0;
  GetWindowThreadProcessId(front, &pid);
  if (front && pid == GetCurrentProcessId()) GTEST_SKIP() << "a window of this process is already in front";
  hookdouble::inView = -1;
  EXPECT_FALSE(ui::gameVisible()) << "no export: only a window in front counts";
  hookdouble::inView = 1;
  EXPECT_TRUE(ui::gameVisible());
  hookdouble::inView = 0;
  EXPECT_FALSE(ui::gameVisible());
  hookdouble::inView = -1;
  HWND game = make(L"GameFront", 800, 600);
  SetForegroundWindow(game);
  pump();
  // Windows may refuse a focus change, and then the last check would fail for a reason that has
  // nothing to do with the code.
  if (GetForegroundWindow() != game) GTEST_SKIP() << "the display gave the window no focus";
  EXPECT_TRUE(ui::gameVisible());
}

// A Windows that keeps every window's affinity and counts the calls.
std::map<HWND, DWORD> g_affinity;
int g_setCalls = 0;
// A window not seen before gets an entry of 0, which is WDA_NONE, the affinity a new window has.
BOOL WINAPI fakeGet(HWND w, DWORD* out) {
  *out = g_affinity[w];
  return TRUE;
}
BOOL WINAPI fakeSet(HWND w, DWORD a) {
  ++g_setCalls;
  g_affinity[w] = a;
  return TRUE;
}
// Fails the way Windows does, with the reason in the last error. ERROR_NOT_SUPPORTED is 50, the
// number the log line is expected to show. The kept affinities don't change.
BOOL WINAPI refuseSet(HWND, DWORD) {
  ++g_setCalls;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// Clears the kept affinities and the call count for each test, since a handle value can be used
// again for a later window. Null calls in TearDown go back to the real functions, which one test
// below relies on.
struct Capture : Windows {
  void SetUp() override {
    Windows::SetUp();
    g_affinity.clear();
    g_setCalls = 0;
  }
  void TearDown() override {
    ui::setAffinityCalls(nullptr, nullptr);
    Windows::TearDown();
  }
};

TEST_F(Capture, OnOffAndARecreatedOverlay) {
  ui::setAffinityCalls(fakeGet, fakeSet);
  HWND ov = overlay();
  // Off when never on: the overlay is not touched.
  ui::setHideOverlayFromCapture(false);
  EXPECT_EQ(ui::overlayCaptureState(), 0);
  EXPECT_EQ(g_setCalls, 0);

  ui::setHideOverlayFromCapture(true);
  EXPECT_EQ(ui::overlayCaptureState(), 1);
  EXPECT_EQ(g_affinity[ov], DWORD(WDA_EXCLUDEFROMCAPTURE));
  EXPECT_EQ(keysfx::countLog("[Lumicade] capture: overlay hidden from screen capture"), 1);
  // On again with the affinity already set: nothing called, nothing logged.
  ui::setHideOverlayFromCapture(true);
  EXPECT_EQ(ui::overlayCaptureState(), 1);
  EXPECT_EQ(g_setCalls, 1);
  EXPECT_EQ(keysfx::countLog("capture: "), 1);

  // The hook makes the overlay again: hidden again within 2 s.
  DestroyWindow(ov);
  // The overlay was the first window made here. Its handle must leave the list, or TearDown would
  // destroy it a second time, by when the value could belong to another window.
  made.erase(made.begin());
  HWND again = overlay();
  // Starts at the real clock and runs ahead of it in 16 ms steps, so the 2 s pass in about 125
  // calls with no waiting.
  const double start = util::now();
  double t = start;
  while (t < start + 2.0 && g_affinity[again] != DWORD(WDA_EXCLUDEFROMCAPTURE)) {
    t += 0.016;
    ui::applyCaptureHiding(t);
  }
  EXPECT_EQ(g_affinity[again], DWORD(WDA_EXCLUDEFROMCAPTURE)) << "not hidden within 2 s";
  // One line from the first hiding and one from hiding the new window.
  EXPECT_EQ(keysfx::countLog("[Lumicade] capture: overlay hidden from screen capture"), 2);

  ui::setHideOverlayFromCapture(false);
  EXPECT_EQ(ui::overlayCaptureState(), 0);
  EXPECT_EQ(g_affinity[again], DWORD(WDA_NONE));
  EXPECT_EQ(keysfx::countLog("[Lumicade] capture: overlay visible to screen capture"), 1);
}

TEST_F(Capture, ARefusalIsLoggedOnceUntilHidingWorks) {
  ui::setAffinityCalls(fakeGet, refuseSet);
  overlay();
  ui::setHideOverlayFromCapture(true);
  EXPECT_EQ(ui::overlayCaptureState(), -1);
  EXPECT_EQ(keysfx::countLog("[Lumicade] capture: Windows refused to hide the overlay from capture (error 50)"), 1);
  const double start = util::now();
  // 7 s in steps of 0.1 is about 70 calls. With a retry every 2 s few of them reach Windows, and
  // the first refusal's line remains the only one.
  for (double t = start; t < start + 7.0; t += 0.1) ui::applyCaptureHiding(t);
  EXPECT_GE(g_setCalls, 3) << "tried again every 2 s";
  EXPECT_EQ(keysfx::countLog("capture: "), 1);
  // Off: the overlay was never hidden, so it is visible to capture.
  ui::setHideOverlayFromCapture(false);
  EXPECT_EQ(ui::overlayCaptureState(), 0);
  ui::setAffinityCalls(fakeGet, fakeSet);
  ui::setHideOverlayFromCapture(true);
  EXPECT_EQ(ui::overlayCaptureState(), 1);
  // Un-hiding that fails changes nothing.
  ui::setAffinityCalls(fakeGet, refuseSet);
  ui::setHideOverlayFromCapture(false);
  // The state reports what the overlay really is, not what was asked for: the refused call left it
  // hidden.
  EXPECT_EQ(ui::overlayCaptureState(), 1);
  EXPECT_EQ(keysfx::countLog("visible to screen capture"), 0);
}

// Wine's own answer: hidden, or refused with its one line.
TEST_F(Capture, WindowsOwnCallsGiveOneOfTheTwoStates) {
  overlay();
  ui::setHideOverlayFromCapture(true);
  const int state = ui::overlayCaptureState();
  // Puts the state in the test report, since either outcome passes and the result alone wouldn't
  // tell which one the system gave.
  RecordProperty("capture_state", state);
  if (state == 1) {
    EXPECT_EQ(keysfx::countLog("[Lumicade] capture: overlay hidden from screen capture"), 1);
  } else {
    EXPECT_EQ(state, -1);
    // The text stops before the error number, which depends on the system.
    EXPECT_EQ(keysfx::countLog("[Lumicade] capture: Windows refused to hide the overlay from capture (error "), 1);
  }
  ui::setHideOverlayFromCapture(true);
  EXPECT_EQ(ui::overlayCaptureState(), state);
  // Asking again adds no line in either state: hidden needs nothing, and the refusal has been
  // reported.
  EXPECT_EQ(keysfx::countLog("capture: "), 1);
}

TEST_F(Capture, NoOverlayWaitsAndReadsZeroWhileOff) {
  ui::setAffinityCalls(fakeGet, fakeSet);
  ui::setHideOverlayFromCapture(true);
  // The request is kept although there is no window for it; applyCaptureHiding carries it out once
  // an overlay exists.
  EXPECT_EQ(ui::overlayCaptureState(), 0) << "nothing to hide yet";
  HWND ov = overlay();
  const double start = util::now();
  double t = start;
  while (t < start + 2.5 && ui::overlayCaptureState() != 1) {
    t += 0.05;
    ui::applyCaptureHiding(t);
  }
  EXPECT_EQ(ui::overlayCaptureState(), 1);
  EXPECT_EQ(g_affinity[ov], DWORD(WDA_EXCLUDEFROMCAPTURE));
}

TEST_F(Windows, OpenMenuWithoutOverlayIsReportedOncePerOpening) {
  HWND game = make(L"GameDiag", 1024, 768);
  SetForegroundWindow(game);
  pump();
  if (GetForegroundWindow() != game) GTEST_SKIP() << "the display gave the window no focus";
  const char line[] = "[Lumicade] menu open but Torvalen's overlay isn't showing: game window ";
  double t = 50.0;
  // Keeps t between calls, so the runs form one timeline in 50 ms steps, and a stretch with open
  // false ends an opening.
  auto run = [&](double seconds, bool open) {
    const double end = t + seconds;
    while (t < end) {
      t += 0.05;
      ui::checkOverlayShowing(t, open);
    }
  };
  run(1.9, true);
  EXPECT_EQ(keysfx::countLog(line), 0) << "not before 2 s";
  // Brings the opening to about 2.2 s, just past the limit that 1.9 s stayed under.
  run(0.3, true);
  EXPECT_EQ(keysfx::countLog(line), 1);
  EXPECT_EQ(keysfx::countLog("(class GameDiag, 1024x768"), 1);
  EXPECT_EQ(keysfx::countLog("overlay not created, drawn over window "), 1);
  run(5.0, true);
  EXPECT_EQ(keysfx::countLog(line), 1) << "once per opening";
  run(0.2, false);
  // The 0.2 s closed started the count afresh, so a full 2 s must pass again before the second
  // line.
  run(2.2, true);
  EXPECT_EQ(keysfx::countLog(line), 2) << "once more after a reopen";

  // A visible overlay: nothing to report.
  overlay();
  // Closing first matters: this opening has been reported already and would stay silent with or
  // without an overlay.
  run(0.2, false);
  run(4.0, true);
  EXPECT_EQ(keysfx::countLog(line), 2);
}

TEST_F(Windows, HudHiddenInCleanRecordingWhileClosed) {
  EXPECT_FALSE(ui::hudHidden());
  app::cleanRecording = true;
  EXPECT_TRUE(ui::hudHidden());
  // An open menu must be seen to be used, so it overrides the clean recording setting.
  ui::setOpen(true);
  EXPECT_FALSE(ui::hudHidden());
  app::cleanRecording = false;
}

}  // namespace
