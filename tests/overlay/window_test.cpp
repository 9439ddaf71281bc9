// The painter thread end to end, in this process as the game's: a game-like
// window, draw commands handed over frame by frame, the overlay shot, the
// overlay following the window, and windows of other processes in front.
// Built twice: with Direct2D, and with the software painter forced.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "drawlist.h"
#include "fonts.h"
#include "gamewindow.h"
#include "hostinfo.h"
#include "notices.h"
#include "overlay.h"
#include "painter.h"
#include "testkit.h"
#include "textures.h"
#include "torvalen.h"

using namespace overlay;

namespace {
#ifdef OVERLAY_SOFTWARE
// Starts one game window and one painter thread for the whole run, hands frames over from the test
// thread and watches what becomes of them. Since the painter and the windows work on other
// threads, the tests poll with waitFor instead of expecting results at once. They read the outcome
// from counters, log lines, the overlay window's rectangle and a saved shot. The window's size,
// the log and the shared textures carry over between tests, so some checks depend on the order in
// which the tests stand.
constexpr bool kSoftware = true;
#else
// Chooses the painter in SetUp and loosens the checks on placement and size, because the software
// painter's picture may cover just a part of the client area.
constexpr bool kSoftware = false;
#endif

bool waitFor(const std::function<bool()>& pred, int ms = 3000) {
  for (int t = 0; t < ms; t += 20) {
    if (pred()) return true;
    Sleep(20);
  }
  // One last look after the final sleep catches a condition that came true during it. The limit
  // counts sleeps, so a slow predicate makes the wait longer.
  return pred();
}

// Waits until the painter has gone round twice: it has then taken and
// painted (or left alone) whatever it was given before the call.
bool painterCaughtUp() {
  // The turn under way may already have looked for work before the call, so the end of that one
  // proves nothing. Read at 7, the counter has to reach 9.
  const auto from = painterTurns();
  return waitFor([&] { return painterTurns() >= from + 2; }, 5000);
}

std::wstring exeDir() {
  wchar_t p[MAX_PATH];
  GetModuleFileNameW(nullptr, p, MAX_PATH);
  std::wstring s = p;
  return s.substr(0, s.find_last_of(L'\\'));
}

// A window of another process (fixture_window.cpp), killed on destruction.
struct Fixture {
  PROCESS_INFORMATION pi{};
  HWND window = nullptr;
  Fixture(const std::wstring& exe, const std::wstring& title, RECT r, const wchar_t* flags) {
    // The path is quoted because it may contain spaces. The title is not, so it has to be a single
    // word for the arguments after it to keep their places.
    std::wstring cmd = L"\"" + exe + L"\" " + title + L" " + std::to_wstring(r.left) + L" " + std::to_wstring(r.top) +
                       L" " + std::to_wstring(r.right - r.left) + L" " + std::to_wstring(r.bottom - r.top) + L" " +
                       flags;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // CreateProcessW may write to its command line, so it gets the string's own buffer. On failure
    // the handles and the window stay null, and the destructor then has nothing to end.
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      fwprintf(stderr, L"%ls did not start: error %lu\n", exe.c_str(), GetLastError());
      return;
    }
    // The predicate stores the window as it finds it. If none turns up in 10 seconds, window stays
    // null and the caller has to check it.
    waitFor([&] { return (window = FindWindowW(L"OverlayFixture", title.c_str())) != nullptr; }, 10000);
    waitFor([&] { return IsWindowVisible(window) != FALSE; }, 2000);
  }
  ~Fixture() {
    if (pi.hProcess) {
      TerminateProcess(pi.hProcess, 0);
      // Termination is not immediate. Waiting keeps the window from covering the game in the next
      // test.
      WaitForSingleObject(pi.hProcess, 5000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    Sleep(100);
  }
};

// The game: a window on a thread of its own that pumps its messages.
struct Game {
  HWND window = nullptr;
  std::thread ui;
  // Set after window is stored on the UI thread, so whoever sees it true can read window as well.
  std::atomic<bool> up{false};
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // The quit message goes to the thread that owns the window. For the game's window it ends the
    // loop in start(), which lets TearDown join the thread.
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(w, m, wp, lp);
  }
  HWND make(const wchar_t* cls, const wchar_t* title, int x, int y, int cw, int ch, DWORD style) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RegisterClassW(&wc);
    RECT r{0, 0, cw, ch};
    // cw and ch are the size of the client area; the frame is added around them, so a 640 x 360
    // request gives 640 x 360 pixels to draw on.
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowW(cls, title, style, x, y, r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance,
                         nullptr);
  }
  void start() {
    ui = std::thread([this] {
      // A window's messages go to the thread that created it, so it has to be created on the
      // thread that runs the loop.
      window = make(L"TestGameWindow", L"Test game", 100, 100, 640, 360, WS_OVERLAPPEDWINDOW);
      ShowWindow(window, SW_SHOW);
      SetForegroundWindow(window);
      up = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    });
    waitFor([this] { return up.load(); });
  }
  RECT client() const {
    RECT r;
    // The client rectangle starts at 0,0, so right and bottom are its width and height and can be
    // added to the origin on the screen.
    GetClientRect(window, &r);
    POINT o{0, 0};
    ClientToScreen(window, &o);
    return {o.x, o.y, o.x + r.right, o.y + r.bottom};
  }
};

Game& game() {
  static Game g;
  return g;
}

std::wstring& hookFolder() {
  static std::wstring d;
  return d;
}

// One game frame: the drawing, then the notifications, then the hand-over.
void frame(const std::function<void()>& draw) {
  beginFrame();
  draw();
  drawNotifications();
  submitFrame();
}

int fileTexture() {
  // Created once, so scene() queues the same id each time and two scenes compare equal. The first
  // call has to come after SetUp has set the hook folder, where the bare name is looked up.
  static int id = [] {
    const std::wstring path = hookFolder() + L"\\quad.png";
    testkit::writePicture(path, GUID_ContainerFormatPng, 4, 4, [](int x, int y) {
      const uint32_t c[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80808080};
      return c[(y / 2) * 2 + x / 2];
    });
    return createTexture("quad.png");
  }();
  return id;
}

int pixelTexture() {
  static int id = [] {
    std::vector<unsigned int> px(4, 0xFFFFFF00);
    return createTextureFromPixels(px.data(), 2, 2);
  }();
  return id;
}

// Pairs of x and y as fractions of the window: at 640 x 360 the corners are (352, 18), (608, 18)
// and (352, 162), with the sample point (400, 50) inside.
const float kTriangle[] = {0.55f, 0.05f, 0.95f, 0.05f, 0.55f, 0.45f};

void scene() {
  // Draw calls take 0xRRGGBBAA while shots are read as 0xAARRGGBB, so 0xFF0000FF here is expected
  // as 0xFFFF0000. At 640 x 360 the rectangle spans 32 to 160 and 18 to 90, with its centre at
  // (96, 54).
  drawRect(0.05f, 0.05f, 0.2f, 0.2f, 0xFF0000FF);
  drawLine(0.05f, 0.4f, 0.45f, 0.4f, 0.02f, 0x00FFFFFF);
  drawPoly(kTriangle, 3, 0x00FF00FF);
  for (unsigned f = 0; f < 6; ++f) drawTextFont("Torvalen", 0.05f, 0.5f + 0.06f * f, 0.05f, 0xFFFFFFFF, 0, f);
  // Height 0 lets the height follow from the picture's shape: 128 pixels wide gives 128 high from
  // (320, 180). The quarters are then 64 wide, with centres at x 352 and 416 and y 212 and 276.
  drawImage(fileTexture(), 0.5f, 0.5f, 0.2f, 0, 1.0f);
  drawImage(pixelTexture(), 0.75f, 0.55f, 0.1f, 0.1f, 1.0f);
}

// Asks for a shot and reads it; origin is the picture's place in the window.
bool takeShot(testkit::Picture& pic, POINT& origin) {
  // Counting the lines already there tells the new shot from earlier ones, whose lines and file
  // may still be around.
  const int before = testkit::logCount("overlay: saved TorvOverlay.png");
  requestShot();
  if (!waitFor([&] { return testkit::logCount("overlay: saved TorvOverlay.png") > before; }, 5000)) return false;
  // Goes through the whole log without stopping, so the newest shot's line is the one that sets
  // the origin.
  for (const std::string& l : testkit::logLines()) {
    int w, h;
    long x, y;
    if (sscanf(l.c_str(), "overlay: saved TorvOverlay.png, %dx%d at %ld,%ld", &w, &h, &x, &y) == 4) origin = {x, y};
  }
  return testkit::readPicture(hookFolder() + L"\\TorvOverlay.png", pic);
}

RECT overlayRect() {
  RECT r{};
  GetWindowRect(overlayWindow(), &r);
  return r;
}

class Painter : public ::testing::Environment {
 public:
  void SetUp() override {
    hookFolder() = testkit::freshDir(kSoftware ? L"painter-soft" : L"painter");
    // The folder and the choice of painter are set before startThread, so that the thread finds
    // both when it starts.
    forceSoftwarePainter(kSoftware);
    game().start();
    startThread();
    ASSERT_TRUE(waitFor([] { return painterReady(); }));
  }
  void TearDown() override {
    // Only the owning thread may destroy a window, so it is asked to close by message. Without the
    // join, destroying the running std::thread would end the program.
    PostMessageW(game().window, WM_CLOSE, 0, 0);
    game().ui.join();
  }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new Painter);

struct PainterTest : ::testing::Test {
  void SetUp() override {
    SetForegroundWindow(game().window);
    // Windows may refuse to change the foreground window, so this waits but does not fail; tests
    // that depend on the foreground check it themselves.
    waitFor([] { return GetForegroundWindow() == game().window; }, 2000);
  }
};
}  // namespace

TEST_F(PainterTest, ReadyLineNamesThePainter) {
  // Per-monitor DPI is on where SetThreadDpiAwarenessContext takes it (Wine 8's refuses).
  bool dpi = false;
  // The DPI setting belongs to the calling thread, so it is tried on a short-lived one and the
  // test thread keeps its own.
  std::thread([&] {
    if (DpiSetter set = dpiContextSetter()) dpi = set((DPI_AWARENESS_CONTEXT)-4) != nullptr;
  }).join();
  const std::string want = std::string("(per-monitor DPI ") + (dpi ? "on" : "off") + ", " +
                           (kSoftware ? "drawn in software)" : "Direct2D)");
  // The line is expected once for the whole run, so this test has to come before the ones that
  // clear the log.
  EXPECT_EQ(testkit::logCount("overlay: ready, covering the game window in front or in plain view " + want), 1);
  EXPECT_EQ(softwarePainter(), kSoftware);
}

TEST_F(PainterTest, ShotShowsTheScene) {
  // Added before the frame, because frame() draws the notifications that exist at that moment.
  showNotification("note");
  frame(scene);
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  testkit::Picture pic;
  POINT o{};
  ASSERT_TRUE(takeShot(pic, o));
  if (!kSoftware) {
    EXPECT_EQ(pic.w, 640);
    EXPECT_EQ(pic.h, 360);
    EXPECT_EQ(o.x, 0);
  }
  // Samples are given in client pixels; taking off the origin turns them into pixels of the shot.
  // Picture::at does not check its range.
  auto at = [&](int x, int y) { return pic.at(x - o.x, y - o.y); };
  struct Point {
    const char* what;
    int x, y;
    uint32_t want;
  } points[] = {
      {"rect", 96, 54, 0xFFFF0000},         {"line", 150, 144, 0xFF00FFFF},
      {"polygon", 400, 50, 0xFF00FF00},     {"file picture, red", 352, 212, 0xFFFF0000},
      {"file picture, green", 416, 212, 0xFF00FF00}, {"file picture, blue", 352, 276, 0xFF0000FF},
      {"file picture, half white", 416, 276, 0x80808080}, {"pixel picture", 512, 216, 0xFFFFFF00},
      {"notification card", 190, 318, 0xE80D0F16}, {"notification bar", 11, 316, 0xFFFF3E9A},
      {"nothing", 600, 150, 0},
  };
  for (const Point& p : points) {
    // Outside the shot nothing was painted, which is what an empty sample expects, so it is
    // skipped instead of read out of range.
    if (p.want == 0 && (p.x < o.x || p.y < o.y || p.x >= o.x + pic.w || p.y >= o.y + pic.h)) continue;
    EXPECT_LE(testkit::distance(at(p.x, p.y), p.want), 3) << p.what << std::hex << " " << at(p.x, p.y);
  }
  // Text in each font: white ink in its line.
  for (int f = 0; f < 6; ++f) {
    // Font 0 starts at row 180 and font 1 at 201, each 18 rows high (0.05 of 360). Columns 32 to
    // 299 stay left of the file picture at 320, so its pixels are not counted as ink.
    const int top = (int)(360 * (0.5f + 0.06f * f));
    int ink = 0;
    for (int y = top; y < top + 18; ++y)
      for (int x = 32; x < 300; ++x) ink += (at(x, y) >> 24) > 160 && (at(x, y) & 0xFF) > 160;
    EXPECT_GT(ink, 30) << "font " << f;
  }
  // The overlay lies over the game's client area.
  const RECT c = game().client(), r = overlayRect();
  EXPECT_EQ(r.left, c.left + o.x);
  EXPECT_EQ(r.top, c.top + o.y);
  EXPECT_EQ(r.right - r.left, pic.w);
  EXPECT_EQ(r.bottom - r.top, pic.h);
  // frame() draws whatever notifications are left, so this one would otherwise turn up in later
  // tests' frames.
  clearNotices();
}

TEST_F(PainterTest, EqualFrameWakesNoPainter) {
  frame(scene);
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  // The first scene must be fully dealt with before the counters are read, or its own update would
  // be taken for one caused by the equal frames.
  ASSERT_TRUE(painterCaughtUp());
  const auto updates = painterUpdates();
  const auto paints = paintCounter();
  for (int i = 0; i < 10; ++i) {
    frame(scene);
    // The pause gives the painter a chance to see the frames one by one instead of just the last.
    Sleep(30);
  }
  ASSERT_TRUE(painterCaughtUp());
  EXPECT_EQ(painterUpdates(), updates);
  EXPECT_EQ(paintCounter(), paints);
  // A different frame has to move the counter, which shows that the standstill above was not a
  // stuck painter.
  frame([] { drawRect(0.5f, 0.5f, 0.1f, 0.1f, 0xFFFFFFFF); });
  EXPECT_TRUE(waitFor([&] { return painterUpdates() > updates; }));
}

TEST_F(PainterTest, NewPixelsAreShownWithTheSameCommands) {
  frame(scene);
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  // Lets updates from the first scene die down, so that the growth below comes from the new
  // pixels.
  Sleep(400);
  for (uint32_t colour : {0xFF0000FFu, 0xFFFFFF00u}) {  // blue, then back to the scene's yellow
    const auto updates = painterUpdates();
    std::vector<unsigned int> px(4, colour);
    ASSERT_EQ(setTexturePixels(pixelTexture(), px.data(), 2, 2), 1);
    frame(scene);  // commands equal to the shown ones
    // Repainted: woken, and the picture's area counts as changed.
    EXPECT_TRUE(waitFor([&] { return painterUpdates() > updates; })) << std::hex << colour;
    testkit::Picture pic;
    POINT o{};
    ASSERT_TRUE(takeShot(pic, o));
    EXPECT_LE(testkit::distance(pic.at(512 - o.x, 216 - o.y), colour), 3) << std::hex << colour;
  }
}

TEST_F(PainterTest, EmptyListHidesTheWindow) {
  frame(scene);
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  testkit::clearLog();
  frame([] {});
  EXPECT_TRUE(waitFor([] { return !overlayShown() && !IsWindowVisible(overlayWindow()); }));
  // An empty list is no menu, so hiding it must not be reported as a menu that could not be shown.
  EXPECT_EQ(testkit::logCount("not shown"), 0);
}

TEST_F(PainterTest, OverlayFollowsTheWindow) {
  // A rectangle over the whole window makes the overlay as large as the client area with the
  // software painter too, so one comparison serves both builds.
  frame([] { drawRect(0, 0, 1, 1, 0x20202080); });
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  for (RECT to : {RECT{300, 200, 300 + 640, 200 + 360}, RECT{50, 80, 50 + 800, 80 + 450}}) {
    RECT r{0, 0, to.right - to.left, to.bottom - to.top};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(game().window, nullptr, to.left, to.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The target position is that of the outer frame, so the client area is read back instead of
    // worked out from it.
    const RECT c = game().client();
    EXPECT_TRUE(waitFor([&] {
      const RECT o = overlayRect();
      return o.left == c.left && o.top == c.top && o.right == c.right && o.bottom == c.bottom;
    })) << "client " << c.left << "," << c.top << " " << c.right - c.left << "x" << c.bottom - c.top << "; overlay "
        << overlayRect().left << "," << overlayRect().top;
  }
  EXPECT_GE(testkit::logCount("overlay: covering window"), 1);
}

TEST_F(PainterTest, CoveringWindowHidesTheOverlay) {
  frame(scene);
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  const RECT c = game().client();
  {
    // Topmost: under Wine (X11, no window manager) hiding the overlay raises
    // the game above an ordinary window that covers it.
    Fixture cover(exeDir() + L"\\overlay_fixture.exe", L"Cover", {c.left + 100, c.top + 50, c.left + 400, c.top + 300},
                  L"front topmost");
    ASSERT_NE(cover.window, nullptr);
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == cover.window; }));
    EXPECT_TRUE(waitFor([] { return !overlayShown(); }));
    // The painter hides first and logs after.
    EXPECT_TRUE(waitFor([] {
      return testkit::logCount("overlay: a menu is drawn but not shown: another program's window is in front and "
                               "covers the game") >= 1;
    }));
    EXPECT_FALSE(gameVisible());
    EXPECT_EQ(gameInView(), 0);
  }
  // The covering program has ended with the block above. The game is brought forward by hand,
  // since Windows may pass the foreground to another window.
  SetForegroundWindow(game().window);
  EXPECT_TRUE(waitFor([] { return overlayShown(); }));
  EXPECT_EQ(gameInView(), 1);
}

TEST_F(PainterTest, ProgramBesideTheGameLeavesItInView) {
  frame(scene);
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  testkit::clearLog();
  const RECT c = game().client();
  Fixture beside(exeDir() + L"\\overlay_fixture.exe", L"Beside", {c.right + 20, c.top, c.right + 220, c.top + 150},
                 L"front");
  ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == beside.window; }));
  const char* stays = "overlay: another program is in front, but the game is in plain view: the menu stays on it";
  EXPECT_TRUE(waitFor([&] { return testkit::logCount(stays) >= 1; }));
  // After the line has appeared, further turns of the painter must not repeat it; the exact count
  // is checked after them.
  ASSERT_TRUE(painterCaughtUp());
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(testkit::logCount(stays), 1);
  EXPECT_TRUE(waitFor([] { return gameVisible(); }));
}

TEST_F(PainterTest, OwnWindowsInFront) {
  frame(scene);
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  // A small launcher window of the game's process: the game stays the target.
  HWND launcher = game().make(L"TestLauncher", L"launcher", 200, 200, 300, 200, WS_POPUP);
  ShowWindow(launcher, SW_SHOW);
  SetForegroundWindow(launcher);
  EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == launcher; }));
  ASSERT_TRUE(painterCaughtUp());
  EXPECT_TRUE(overlayShown());
  int reason = -1;
  // The launcher is in front, but it belongs to the game's process, so the window passed in is
  // still chosen.
  EXPECT_EQ(chooseTarget(game().window, reason), game().window);
  EXPECT_EQ(chooseTarget(nullptr, reason), nullptr);
  EXPECT_EQ(reason, 7);
  DestroyWindow(launcher);
  // The hook's console window in front: nothing is shown.
  HWND console = game().make(L"ConsoleWindowClass", L"console", 120, 120, 500, 300, WS_OVERLAPPEDWINDOW);
  ShowWindow(console, SW_SHOW);
  SetForegroundWindow(console);
  EXPECT_TRUE(waitFor([] { return testkit::logCount("Torvalen's own console or overlay window is in front") >= 1; }));
  EXPECT_FALSE(overlayShown());
  // With the console in front even a valid game window is turned down, and reason tells this case
  // from the missing window above.
  EXPECT_EQ(chooseTarget(game().window, reason), nullptr);
  EXPECT_EQ(reason, 4);
  DestroyWindow(console);
}

TEST_F(PainterTest, ScalerOverTheGame) {
  frame(scene);
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  // A click-through topmost window of a process named LosslessScaling.exe.
  const std::wstring scalerExe = hookFolder() + L"\\LosslessScaling.exe";
  CopyFileW((exeDir() + L"\\overlay_fixture.exe").c_str(), scalerExe.c_str(), FALSE);
  const RECT c = game().client();
  {
    Fixture scaler(scalerExe, L"Scaler", {0, 0, 800, 600}, L"topmost clickthrough");
    ASSERT_NE(scaler.window, nullptr);
    SetForegroundWindow(game().window);
    EXPECT_TRUE(waitFor([] { return testkit::logCount("overlay: a scaler shows the game") == 1; }));
    // Letter-boxed in the scaler: 640 x 360 scaled by 1.25 to 800 x 450, 75 down.
    const double s = std::min(800.0 / (c.right - c.left), 600.0 / (c.bottom - c.top));
    const int pw = (int)((c.right - c.left) * s + 0.5), ph = (int)((c.bottom - c.top) * s + 0.5);
    if (!kSoftware) {
      EXPECT_TRUE(waitFor([&] {
        const RECT o = overlayRect();
        return o.left == (800 - pw) / 2 && o.top == (600 - ph) / 2 && o.right - o.left == pw && o.bottom - o.top == ph;
      })) << overlayRect().left << "," << overlayRect().top << " " << overlayRect().right - overlayRect().left;
    }
    DWORD affinity = 0;
    GetWindowDisplayAffinity(overlayWindow(), &affinity);
    const bool asked = testkit::logCount("Windows refused to keep the overlay out of capture") == 0;
    // Fails just when exclusion is supported, no refusal was logged and the window still lacks the
    // flag. asked is true as long as no refusal is in the log.
    EXPECT_TRUE(affinity == WDA_EXCLUDEFROMCAPTURE || !asked || !captureExclusionSupported());
  }
  EXPECT_TRUE(waitFor([] { return testkit::logCount("overlay: no scaler shows the game any more") == 1; }));
  if (!kSoftware) EXPECT_TRUE(waitFor([&] { return overlayRect().left == c.left && overlayRect().top == c.top; }));
}

TEST_F(PainterTest, TenThousandCommands) {
  const auto before = painterUpdates();
  frame([] {
    for (int i = 0; i < 10000; ++i) {
      char t[16];
      snprintf(t, sizeof t, "%d", i);
      // Lays the numbers out on a grid of 100 by 100: 2345 goes to x 0.45 and y 0.23. The texts
      // all differ, so no two can share a layout.
      drawText(t, (i % 100) / 100.0f, (i / 100) / 100.0f, 0.01f, 0xFFFFFFFF, 0);
    }
  });
  // Ten thousand texts can take far longer than the usual limit, most of all in software, so up to
  // a minute is allowed.
  ASSERT_TRUE(waitFor([&] { return painterUpdates() > before; }, 60000));
  // The lists are not cut; Direct2D's layout cache is, at 6000 (the software
  // painter keeps no layouts).
  if (!kSoftware) {
    EXPECT_GT(layoutCount(), 0u);
    EXPECT_LE(layoutCount(), 6000u);
  }
  // The painter goes on with the next frame.
  const auto u = painterUpdates();
  frame([] { drawRect(0, 0, 0.1f, 0.1f, 0xFF0000FF); });
  EXPECT_TRUE(waitFor([&] { return painterUpdates() > u; }));
}

TEST_F(PainterTest, ShotWhileCoveredPaintsWithoutShowing) {
  frame(scene);
  ASSERT_TRUE(waitFor([] { return overlayShown(); }));
  const RECT c = game().client();
  Fixture cover(exeDir() + L"\\overlay_fixture.exe", L"Cover2", {c.left, c.top, c.right, c.bottom}, L"front topmost");
  ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == cover.window; }));
  ASSERT_TRUE(waitFor([] { return !overlayShown(); }));
  testkit::Picture pic;
  POINT o{};
  ASSERT_TRUE(takeShot(pic, o));
  // The point lies inside the red rectangle at 640 x 360 and also at 800 x 450, where the
  // rectangle spans 40 to 200 across and about 23 to 112 down.
  EXPECT_LE(testkit::distance(pic.at(96 - o.x, 54 - o.y), 0xFFFF0000u), 3);
  // Taking the shot must not bring the overlay up over the covering window.
  EXPECT_FALSE(overlayShown());
}
