// Game window tracking and visibility.
#include "gamewindow.h"

#include <dwmapi.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "log.h"
#include "torvalen.h"

namespace overlay {
namespace {
// Picks the game's window out of this process's top-level windows and judges from the Z order
// whether other programs hide it. The painter calls chooseTarget each time it has something to
// draw and stores the result with setGameWindow; other threads read it through gameWindow,
// gameShown and viewSize. inPlainView is the test that chooseTarget and gameVisible share, and
// gameVisible keeps its answer briefly under visMutex. The rest finds scaler windows over the
// game, checks what lies above the overlay, and writes log texts.
std::atomic<HWND> game{nullptr};
// One per thread, so a gameVisible call elsewhere can't replace the window the painter is about to
// name in its log.
thread_local HWND covering = nullptr;
std::atomic<bool> shotFlag{false};
// Keeps the log line in chooseTarget to one per stretch of another program being in front.
bool anotherInFront = false;  // painter thread only
// Guards visResult and visTime, which gameVisible reads and writes from several threads.
std::mutex visMutex;
bool visResult = false;
uint64_t visTime = 0;
std::vector<std::pair<DWORD, bool>> scalerCache;  // painter thread only

bool className(HWND w, wchar_t* buf, int size) {
  // Emptied first because describeWindow and logPlacement print the buffer without checking the
  // result.
  buf[0] = 0;
  return GetClassNameW(w, buf, size) > 0;
}

bool classIs(HWND w, const wchar_t* const* names, size_t n) {
  wchar_t cls[64];
  if (!className(w, cls, 64)) return false;
  for (size_t i = 0; i < n; ++i)
    if (wcscmp(cls, names[i]) == 0) return true;
  return false;
}

const wchar_t* const kShell[] = {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"};

// The count must follow the length of kShell.
bool isShell(HWND w) { return classIs(w, kShell, 4); }

DWORD processOf(HWND w) {
  // Stays 0 for a window that is already gone, so ofGame answers false for it.
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

// The code runs inside the game's process, so the game's windows are those with the current
// process id. That includes the overlay and console, which isOwnWindow tells apart.
bool ofGame(HWND w) { return processOf(w) == GetCurrentProcessId(); }

bool cloaked(HWND w) {
  DWORD value = 0;
  // A failed query counts as not cloaked, so the window can still cover the game.
  return SUCCEEDED(DwmGetWindowAttribute(w, DWMWA_CLOAKED, &value, sizeof value)) && value != 0;
}

bool clientArea(HWND w, LONG& width, LONG& height) {
  RECT r;
  if (!GetClientRect(w, &r)) return false;
  width = r.right - r.left;
  height = r.bottom - r.top;
  return true;
}

bool clientScreenRect(HWND w, RECT& out) {
  RECT r;
  if (!GetClientRect(w, &r)) return false;
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  if (!ClientToScreen(w, &a) || !ClientToScreen(w, &b)) return false;
  out = {a.x, a.y, b.x, b.y};
  return true;
}

bool intersects(const RECT& a, const RECT& b) {
  RECT i;
  return IntersectRect(&i, &a, &b) != 0;
}

std::wstring exeName(DWORD pid) {
  std::wstring name;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) return name;
  wchar_t path[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  if (QueryFullProcessImageNameW(h, 0, path, &size)) {
    name = path;
    const size_t slash = name.find_last_of(L'\\');
    if (slash != std::wstring::npos) name = name.substr(slash + 1);
  }
  CloseHandle(h);
  return name;
}

// Carried through EnumWindows. With weak set, minimized and undersized windows are candidates too;
// best stays null if no window has a client area above 0.
struct Search {
  bool weak;
  HWND best;
  LONG area;
};

BOOL CALLBACK searchProc(HWND w, LPARAM lp) {
  Search& s = *(Search*)lp;
  // TRUE keeps the enumeration going, so the largest window is found and not the first that fits.
  if (!ofGame(w) || !IsWindowVisible(w) || isOwnWindow(w)) return TRUE;
  if (!s.weak && IsIconic(w)) return TRUE;
  LONG cw, ch;
  if (!clientArea(w, cw, ch)) return TRUE;
  if (!s.weak && (cw < kMinGameWidth || ch < kMinGameHeight)) return TRUE;
  const LONG area = cw * ch;
  // Strictly larger: of two windows with equal areas, the one enumerated first stays.
  if (area > s.area) {
    s.area = area;
    s.best = w;
  }
  return TRUE;
}

HWND search(bool weak) {
  Search s{weak, nullptr, 0};
  EnumWindows(searchProc, (LPARAM)&s);
  return s.best;
}

bool usable(HWND w) { return w && IsWindow(w) && IsWindowVisible(w) && !IsIconic(w); }
}  // namespace

HWND gameWindow() { return game.load(); }
void setGameWindow(HWND w) { game.store(w); }
HWND coveringWindow() { return covering; }

bool isOwnWindow(HWND w) {
  static const wchar_t* const own[] = {L"ConsoleWindowClass", L"TorvalenOverlay"};
  return classIs(w, own, 2);
}

HWND findGameWindow() { return search(false); }
HWND findAnyGameWindow() { return search(true); }

DpiSetter dpiContextSetter() {
  // Looked up once and null where user32.dll lacks the export; callers check before using it.
  static const DpiSetter fn =
      (DpiSetter)(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext");
  return fn;
}

// Walks the Z order from the top down to g and stops at the first foreign window that overlaps its
// client area. The thread's DPI context is switched for the walk so that window rectangles and DWM
// frame bounds are in the same physical pixels, and put back at the single exit.
bool inPlainView(HWND g) {
  covering = nullptr;
  DpiSetter setDpi = dpiContextSetter();
  DPI_AWARENESS_CONTEXT previous = setDpi ? setDpi((DPI_AWARENESS_CONTEXT)-4) : nullptr;
  bool result = false;
  RECT gr;
  if (g && IsWindow(g) && IsWindowVisible(g) && !IsIconic(g) && clientScreenRect(g, gr)) {
    result = true;
    HWND w = GetTopWindow(nullptr);
    // Reaching g, the end of the list or the 4096 limit leaves the result true.
    for (int n = 0; w && w != g && n < 4096; ++n, w = GetWindow(w, GW_HWNDNEXT)) {
      if (!IsWindowVisible(w) || IsIconic(w) || ofGame(w) || isShell(w)) continue;
      const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
      // Tool windows and click-through windows don't count as covering the game here, though
      // isCovered does count them.
      if (ex & (WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT)) continue;
      if (cloaked(w)) continue;
      RECT r;
      // The DWM bounds leave out the invisible resize borders, which GetWindowRect includes; it
      // serves as the fallback.
      if (FAILED(DwmGetWindowAttribute(w, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)) && !GetWindowRect(w, &r))
        continue;
      MONITORINFO mi{};
      mi.cbSize = sizeof mi;
      if (GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi)) {
        RECT clipped;
        // Clipping drops the overhang of a maximized window. One spanning -8 to 1928 on a monitor
        // of 0 to 1920 becomes 0 to 1920 and no longer touches a game that starts at 1920 on the
        // next monitor.
        if (!IntersectRect(&clipped, &r, &mi.rcMonitor)) continue;
        r = clipped;
      }
      if (intersects(r, gr)) {
        covering = w;
        result = false;
        break;
      }
    }
  }
  if (setDpi && previous) setDpi(previous);
  return result;
}

// Three cases: a window of the game is in front, another program's is, or none is. In the first
// the window is taken without a Z order walk; in the others the previous target is tried before a
// new search, and either must pass inPlainView. Success sets reason to 0.
HWND chooseTarget(HWND previous, int& reason) {
  HWND f = GetForegroundWindow();
  HWND target = nullptr;
  if (f && ofGame(f)) {
    anotherInFront = false;
    if (isOwnWindow(f)) return reason = 4, nullptr;
    if (!IsWindowVisible(f)) return reason = 5, nullptr;
    if (IsIconic(f)) return reason = 6, nullptr;
    LONG cw = 0, ch = 0;
    if (clientArea(f, cw, ch) && cw >= kMinGameWidth && ch >= kMinGameHeight) {
      target = f;
    } else if (usable(previous)) {
      // A small window of the game, such as a dialog, is in front: the overlay stays on the
      // previous target if that is still usable.
      target = previous;
    } else {
      return reason = 7, nullptr;
    }
  } else if (f) {
    target = previous;
    if (!target || !IsWindow(target) || !inPlainView(target)) {
      target = findGameWindow();
      if (!target || !inPlainView(target)) {
        anotherInFront = false;
        return reason = 3, nullptr;
      }
    }
    if (!anotherInFront) core::log("overlay: another program is in front, but the game is in plain view: the menu stays on it");
    anotherInFront = true;
  } else {
    if (previous && IsWindow(previous) && inPlainView(previous)) {
      target = previous;
    } else {
      target = findGameWindow();
      if (!target || !inPlainView(target)) return reason = 2, nullptr;
    }
  }
  reason = 0;
  return target;
}

bool gameVisible() {
  HWND f = GetForegroundWindow();
  if (f && ofGame(f)) return true;
  std::lock_guard<std::mutex> lock(visMutex);
  const uint64_t now = GetTickCount64();
  // An answer computed at tick 1000 is reused up to 1099 and renewed at 1100, which limits how
  // often the Z order is walked.
  if (now - visTime > 99) {
    const bool before = visResult;
    HWND g = findGameWindow();
    visResult = g && inPlainView(g);
    visTime = now;
    if (visResult != before)
      core::log(visResult ? "focus: another program is in front, but the game is in plain view: pads still reach plugins"
                          : "focus: another program covers the game or it's minimized: pads wait until it's in view");
  }
  return visResult;
}

bool gameShown() {
  HWND g = gameWindow();
  // A minimized game window fails here even if another window of the game is in front, which
  // gameVisible would accept.
  if (!g || !IsWindow(g) || IsIconic(g)) return false;
  if (GetForegroundWindow() == g) return true;
  return gameVisible();
}

bool viewSize(float& width, float& height) {
  HWND g = gameWindow();
  LONG cw, ch;
  if (!g || !clientArea(g, cw, ch) || cw < 1 || ch < 1) return false;
  width = (float)cw;
  height = (float)ch;
  return true;
}

bool isScalerProcess(DWORD pid) {
  for (const auto& e : scalerCache)
    if (e.first == pid) return e.second;
  // An unreadable process gives an empty name and is kept as not a scaler.
  const std::wstring name = exeName(pid);
  const bool yes = _wcsicmp(name.c_str(), L"LosslessScaling.exe") == 0 || _wcsicmp(name.c_str(), L"Magpie.exe") == 0;
  // Emptying the whole list bounds its size and drops ids that may since have passed to other
  // processes.
  if (scalerCache.size() >= 257) scalerCache.clear();
  scalerCache.emplace_back(pid, yes);
  return yes;
}

// Finds a topmost scaler window that overlaps at least half of the game's client area.
HWND scalerOverGame(HWND g) {
  RECT gr;
  if (!g || !IsWindow(g) || !clientScreenRect(g, gr)) return nullptr;
  const long long area = (long long)(gr.right - gr.left) * (gr.bottom - gr.top);
  if (area <= 0) return nullptr;
  HWND w = GetTopWindow(nullptr);
  for (int n = 0; w && n < 512; ++n, w = GetWindow(w, GW_HWNDNEXT)) {
    // Topmost windows come before all others in the Z order, so the first one without the style
    // ends the search.
    if (!(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST)) break;
    if (!IsWindowVisible(w) || IsIconic(w) || ofGame(w)) continue;
    if (!isScalerProcess(processOf(w))) continue;
    RECT r, i;
    if (!GetWindowRect(w, &r) || !IntersectRect(&i, &r, &gr)) continue;
    // For a 1920x1080 game of 2073600 pixels, an overlap of 960x1080 is exactly enough: twice
    // 1036800.
    if (2 * (long long)(i.right - i.left) * (i.bottom - i.top) >= area) return w;
  }
  return nullptr;
}

bool isCovered(HWND o) {
  RECT orc;
  if (!GetWindowRect(o, &orc)) return false;
  HWND w = GetTopWindow(nullptr);
  // Any overlap counts, however small, because the painter uses the answer to raise the overlay
  // again.
  for (int n = 0; w && w != o && n < 4096; ++n, w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w) || IsIconic(w) || ofGame(w) || isShell(w) || cloaked(w)) continue;
    RECT r;
    if (GetWindowRect(w, &r) && intersects(r, orc)) return true;
  }
  return false;
}

void describeWindow(HWND w, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  if (!w) {
    snprintf(buffer, size, "no window");
    return;
  }
  wchar_t cls[64];
  className(w, cls, 64);
  RECT r{};
  GetWindowRect(w, &r);
  const DWORD pid = processOf(w);
  snprintf(buffer, size, "window %p, class %ls, %ldx%ld, process %lu %ls (this game is %lu)", (void*)w, cls,
           r.right - r.left, r.bottom - r.top, pid, exeName(pid).c_str(), GetCurrentProcessId());
}

// The coordinates are what was asked for; the overlay's real rectangle is read back and a
// difference is added to the line.
void logPlacement(const char* word, HWND g, HWND o, int x, int y, int w, int h) {
  using DpiFn = UINT(WINAPI*)(HWND);
  static const DpiFn getDpi = (DpiFn)(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
  wchar_t cls[64];
  className(g, cls, 64);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(g, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT& m = mi.rcMonitor;
  RECT orc{};
  GetWindowRect(o, &orc);
  const bool moved = orc.left != x || orc.top != y || orc.right - orc.left != w || orc.bottom - orc.top != h;
  core::log("overlay: %s window %p (class %ls, %dx%d at %ld,%ld, monitor %ldx%ld at %ld,%ld, dpi %u, style 0x%08lX); "
            "overlay %ldx%ld at %ld,%ld, %s%s",
            word, (void*)g, cls, w, h, (long)x, (long)y, m.right - m.left, m.bottom - m.top, m.left, m.top,
            getDpi ? getDpi(g) : 0u, (unsigned long)GetWindowLongW(g, GWL_STYLE), orc.right - orc.left,
            orc.bottom - orc.top, orc.left, orc.top, IsWindowVisible(o) ? "visible" : "NOT visible",
            moved ? ", NOT where it was asked to go" : "");
}

// Requests made before the painter takes one merge into a single shot. shotRequested looks without
// clearing, so the request survives until a picture exists.
bool requestShot() { return shotFlag.exchange(true); }
bool takeShotRequest() { return shotFlag.exchange(false); }
bool shotRequested() { return shotFlag.load(); }
}  // namespace overlay

// 1 while the game can be seen (a window of the game is in front or it is in
// plain view behind another program).
TORVALEN_API int gameInView(void) { return overlay::gameVisible() ? 1 : 0; }
