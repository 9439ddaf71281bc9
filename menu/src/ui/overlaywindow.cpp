// Game window, overlay window, capture hiding and the overlay diagnostic.
#include "ui/overlaywindow.h"

#include <cwchar>

#include "core/process.h"
#include "core/clock.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "ui/inputcontext.h"

#ifndef WDA_EXCLUDEFROMCAPTURE
// For SDK headers that don't define it.
#define WDA_EXCLUDEFROMCAPTURE 0x11
#endif

namespace ui {

namespace {
HWND g_overlay = nullptr;
// Far in the past, so the first search isn't held back by the one-second limit.
double g_overlaySearchedAt = -1e9;
bool g_hide = false;
// 0 not hidden, 1 hidden, -1 Windows refused.
int g_captureState = 0;
double g_captureCheckAt = 0.0;
double g_missingSince = 0.0;
bool g_reported = false;
bool g_checkNow = false;
GetAffinity g_getAffinity = GetWindowDisplayAffinity;
SetAffinity g_setAffinity = SetWindowDisplayAffinity;

// The pid stays 0 if the window is gone, so a dead or null handle is not ours.
bool ours(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return w && pid == GetCurrentProcessId();
}

// The room is the buffer length handed to Windows and must not exceed 64; longer class names are
// cut, and the match is exact.
bool classIs(HWND w, const wchar_t* name, int room) {
  wchar_t cls[64] = {};
  if (!GetClassNameW(w, cls, room)) return false;
  return wcscmp(cls, name) == 0;
}

// Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK findOverlay(HWND w, LPARAM out) {
  if (!ours(w) || !classIs(w, L"TorvalenOverlay", 32)) return TRUE;
  *reinterpret_cast<HWND*>(out) = w;
  return FALSE;
}
}  // namespace

void setAffinityCalls(GetAffinity get, SetAffinity set) {
  g_getAffinity = get ? get : GetWindowDisplayAffinity;
  g_setAffinity = set ? set : SetWindowDisplayAffinity;
}

void resetOverlayWindow() {
  g_overlay = nullptr;
  g_overlaySearchedAt = -1e9;
  g_hide = false;
  g_captureState = 0;
  g_captureCheckAt = 0.0;
  g_missingSince = 0.0;
  g_reported = false;
}

bool gameVisible() {
  if (ours(GetForegroundWindow())) return true;
  // Only an answer of exactly 1 from the hook counts as in view.
  return hookapi::gameInView() == 1;
}

// Keeps the visible top-level window of this process with the largest client area, so it returns
// TRUE throughout to see them all. The pick should start at zero size; on a tie the earlier window
// stays.
BOOL CALLBACK pickGameWindow(HWND w, LPARAM lp) {
  auto* pick = reinterpret_cast<GameWindowPick*>(lp);
  if (!IsWindowVisible(w) || !ours(w) || GetAncestor(w, GA_ROOT) != w) return TRUE;
  if (classIs(w, L"ConsoleWindowClass", 64) || classIs(w, L"TorvalenOverlay", 64)) return TRUE;
  RECT r{};
  if (!GetClientRect(w, &r)) return TRUE;
  const long width = r.right - r.left, height = r.bottom - r.top;
  // Multiplied in 64 bits, because long is 32 bits on Windows.
  if (static_cast<long long>(width) * height > static_cast<long long>(pick->width) * pick->height) {
    pick->window = w;
    pick->width = width;
    pick->height = height;
  }
  return TRUE;
}

// The handle is kept while the window exists. After a failed search, calls within the next second
// return null without enumerating again.
HWND findOverlayWindow(double now) {
  if (g_overlay && IsWindow(g_overlay)) return g_overlay;
  g_overlay = nullptr;
  if (now - g_overlaySearchedAt < 1.0) return nullptr;
  g_overlaySearchedAt = now;
  HWND found = nullptr;
  EnumWindows(findOverlay, reinterpret_cast<LPARAM>(&found));
  g_overlay = found;
  return found;
}

void setHideOverlayFromCapture(bool on) {
  g_hide = on;
  // Skips the 2-second wait, so the switch takes effect at once if the overlay exists.
  g_checkNow = true;
  applyCaptureHiding(util::now());
}

int overlayCaptureState() { return g_captureState; }

void applyCaptureHiding(double now) {
  if (!g_checkNow && now < g_captureCheckAt) return;
  g_checkNow = false;
  g_captureCheckAt = now + 2.0;
  // Nothing to hide and nothing to undo, so the window's affinity is left alone.
  if (!g_hide && g_captureState == 0) return;
  HWND w = findOverlayWindow(now);
  if (!w) {
    if (!g_hide) g_captureState = 0;
    return;
  }
  const DWORD wanted = g_hide ? WDA_EXCLUDEFROMCAPTURE : WDA_NONE;
  DWORD current = 0;
  // Asking first avoids setting and logging every 2 seconds, and a recreated overlay, which starts
  // without the setting, is noticed and hidden again.
  if (g_getAffinity(w, &current) && current == wanted) {
    g_captureState = g_hide ? 1 : 0;
    return;
  }
  if (g_setAffinity(w, wanted)) {
    g_captureState = g_hide ? 1 : 0;
    util::log("capture: overlay %s screen capture", g_hide ? "hidden from" : "visible to");
    return;
  }
  // A failed attempt to show it again leaves the state nonzero, so the next check retries.
  if (!g_hide) return;
  // Read before logging, which could overwrite the error.
  const unsigned long err = GetLastError();
  // Logged when refusals begin, not on every retry.
  if (g_captureState != -1)
    util::log("capture: Windows refused to hide the overlay from capture (error %lu)", err);
  g_captureState = -1;
}

// An open menu overrides clean recording.
bool hudHidden() { return app::cleanRecording && !isOpen(); }

// Logs once per menu opening, after the game has been in front without a visible overlay for 2
// seconds on end. Closing the menu arms it again.
void checkOverlayShowing(double now, bool menuOpen) {
  if (!menuOpen) {
    g_reported = false;
    g_missingSince = 0.0;
    return;
  }
  HWND front = GetForegroundWindow();
  HWND overlay = ours(front) ? findOverlayWindow(now) : nullptr;
  // Another program in front, or a visible overlay, restarts the 2 seconds.
  if (!ours(front) || (overlay && IsWindowVisible(overlay))) {
    g_missingSince = 0.0;
    return;
  }
  if (g_missingSince == 0.0) g_missingSince = now;
  if (g_reported || now - g_missingSince < 2.0) return;
  g_reported = true;
  wchar_t cls[64] = {};
  GetClassNameW(front, cls, 64);
  RECT r{};
  GetWindowRect(front, &r);
  MONITORINFO mi{};
  // GetMonitorInfoW fails unless the size is filled in first.
  mi.cbSize = sizeof mi;
  RECT mon{};
  if (GetMonitorInfoW(MonitorFromWindow(front, MONITOR_DEFAULTTONEAREST), &mi)) mon = mi.rcMonitor;
  // Compared with <= and >=, so a window reaching past the monitor's edges also counts as filling
  // it.
  const bool fills = r.left <= mon.left && r.top <= mon.top && r.right >= mon.right && r.bottom >= mon.bottom;
  HWND owner = overlay ? GetWindow(overlay, GW_OWNER) : nullptr;
  util::log(
      "menu open but Torvalen's overlay isn't showing: game window %p (class %ls, %ldx%ld%s, style 0x%08lX), "
      "overlay %s, drawn over window %p%s. Use the Torvalen.dll from the latest Lumicade download (its log has an "
      "\"overlay: ready\" line); with it, the overlay: lines above say why the menu is hidden.",
      static_cast<void*>(front), cls, long(r.right - r.left), long(r.bottom - r.top), fills ? ", fills the screen" : "",
      static_cast<unsigned long>(GetWindowLongW(front, GWL_STYLE)), overlay ? "exists" : "not created",
      static_cast<void*>(owner), owner && owner != front ? " (not the window in front: Torvalen picked another window)" : "");
}

}  // namespace ui
