// Spooner Mode's raw mouse input: the handler in front of the game window's
// procedure (wheel steps, clicks kept from the game while the mode holds the
// mouse), its installation and unloading, the mouse-button reader and the
// focus test.
#include <windows.h>

#include <atomic>

#include "core/log.h"
#include "spawner/spooner.h"
#include "spawner/spooner_window.h"
#include "ui/forwarder.h"
#include "ui/layer.h"

namespace spooner {

int shutdownWaitMs = 3000;

namespace {
const wchar_t kProperty[] = L"Lumicade.Spooner.WndProcForwarder.1";
constexpr LONG_PTR kUnwantedStyles = 0x080800A0;  // tool window, transparent, layered, no-activate

ModeState& g = mode();
std::atomic<WndProcForwarder*> g_forwarder{nullptr};
HWND g_window = nullptr;
std::atomic<bool> g_leftPassedToGame{false};
// The window thread's own: a withheld press withholds its release.
bool g_leftSwallowed = false, g_rightSwallowed = false, g_middleSwallowed = false;
// This thread's calls of the handler not yet returned (an unload from inside
// a message does not wait for itself).
thread_local int t_inside = 0;

using KeyStateFn = SHORT(WINAPI*)(int);
std::atomic<KeyStateFn> g_keyState{nullptr};

bool ours(HWND w) {
  DWORD pid = 0;
  return w && GetWindowThreadProcessId(w, &pid) && pid == GetCurrentProcessId();
}

bool plainStyle(HWND w) { return (GetWindowLongPtrW(w, GWL_EXSTYLE) & kUnwantedStyles) == 0; }

struct Search {
  HWND best = nullptr;
  LONG area = 0;
};

LRESULT passOn(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  WndProcForwarder* f = g_forwarder.load();
  if (f && f->previous) return CallWindowProcW(f->previous, w, m, wp, lp);
  return DefWindowProcW(w, m, wp, lp);
}

LRESULT decide(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  const bool c = g.capture.load();
  switch (m) {
    case WM_MOUSEWHEEL:
      g.wheel.fetch_add((int)(short)HIWORD(wp) / WHEEL_DELTA);
      return c ? 0 : passOn(w, m, wp, lp);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!c) return passOn(w, m, wp, lp);
      const int kind = ui::layerKind();
      RECT clip{};
      if (kind >= 2 && kind <= 4 && GetClipCursor(&clip) &&
          (clip.right - clip.left > 4 || clip.bottom - clip.top > 4)) {
        g_leftPassedToGame.store(true);
        return passOn(w, m, wp, lp);
      }
      g_leftSwallowed = true;
      return 0;
    }
    case WM_LBUTTONUP:
      if (!g_leftSwallowed) return passOn(w, m, wp, lp);
      g_leftSwallowed = false;
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (!c) return passOn(w, m, wp, lp);
      g_rightSwallowed = true;
      return 0;
    case WM_RBUTTONUP:
      if (!g_rightSwallowed) return passOn(w, m, wp, lp);
      g_rightSwallowed = false;
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      if (!c) return passOn(w, m, wp, lp);
      g_middleSwallowed = true;
      return 0;
    case WM_MBUTTONUP:
      if (!g_middleSwallowed) return passOn(w, m, wp, lp);
      g_middleSwallowed = false;
      return 0;
    default:
      return passOn(w, m, wp, lp);
  }
}

KeyStateFn keyState() {
  KeyStateFn fn = g_keyState.load();
  if (fn) return fn;
  HMODULE win32u = GetModuleHandleW(L"win32u.dll");
  fn = win32u ? reinterpret_cast<KeyStateFn>(reinterpret_cast<void*>(GetProcAddress(win32u, "NtUserGetAsyncKeyState"))) : nullptr;
  const bool fallback = fn == nullptr;
  if (fallback) fn = GetAsyncKeyState;
  KeyStateFn none = nullptr;
  if (g_keyState.compare_exchange_strong(none, fn) && fallback)
    util::log("spooner: NtUserGetAsyncKeyState not found, using GetAsyncKeyState (clicks may not register)");
  return g_keyState.load();
}

HWND gameWindow() {
  HWND fg = GetForegroundWindow();
  if (ours(fg) && plainStyle(fg)) return fg;
  Search search;
  EnumWindows(findGameWindow, reinterpret_cast<LPARAM>(&search));
  return search.best;
}
}  // namespace

BOOL __stdcall findGameWindow(HWND w, LPARAM searchRecord) {
  Search* s = reinterpret_cast<Search*>(searchRecord);
  RECT r{};
  if (ours(w) && IsWindowVisible(w) && !GetWindow(w, GW_OWNER) && plainStyle(w) && GetClientRect(w, &r)) {
    const LONG area = (r.right - r.left) * (r.bottom - r.top);
    if (!s->best || area > s->area) {
      s->best = w;
      s->area = area;
    }
  }
  return TRUE;
}

LRESULT CALLBACK wheelWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  ++t_inside;
  const LRESULT r = decide(w, m, wp, lp);
  --t_inside;
  return r;
}

bool installWheel() {
  HWND w = gameWindow();
  if (!w) return false;
  g_window = w;
  WndProcForwarder* f = g_forwarder.load();
  if (!f) {
    f = static_cast<WndProcForwarder*>(GetPropW(w, kProperty));
    // A block an older build left counts nothing: a new one goes in front of it.
    if (f && !forwarderCurrent(f)) f = nullptr;
  }
  if (!f) {
    f = makeWndProcForwarder();
    if (!f || !f->callWindowProc) return false;
    // Messages that come while the slot changes already find their way on.
    f->previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC));
    if (!f->previous) return false;
    const LONG_PTR before = SetWindowLongPtrW(w, GWLP_WNDPROC, forwarderEntry(f));
    if (!before) return false;
    f->previous = reinterpret_cast<WNDPROC>(before);
    SetPropW(w, kProperty, f);
  }
  g_forwarder.store(f);
  f->handler.exchange(wheelWndProc);
  return true;
}

bool shutdown(bool processEnding) {
  const bool was = g.capture.exchange(false);
  WndProcForwarder* f = g_forwarder.load();
  if (!f) return was;
  f->handler.exchange(nullptr);
  // At process end the other threads are gone, perhaps inside the handler,
  // and nothing frees the module: wait for none.
  if (processEnding) return was;
  // A message inside the handler (perhaps inside the game's own procedure)
  // still returns into this module: wait for it a while, then leave the
  // module a reference that the last message out gives back.
  const DWORD start = GetTickCount();
  while (forwarderInside(f) > t_inside && GetTickCount() - start < (DWORD)shutdownWaitMs) Sleep(1);
  const bool waitedOut = forwarderInside(f) > t_inside;
  const int held = holdModuleWhileInside(f, reinterpret_cast<const void*>(&wheelWndProc));
  if (held != 0) {
    const char* until = held == 1 ? "until it has left" : "for good";
    if (waitedOut)
      util::log("spooner: a window message is still inside the menu after %d ms; the menu stays loaded %s",
                shutdownWaitMs, until);
    else
      util::log("spooner: unloading from inside a window message; the menu stays loaded %s", until);
  }
  return was;
}

bool keyDown(int virtualKey) {
  if (!ours(GetForegroundWindow())) return false;
  const bool down = (keyState()(virtualKey) & 0x8000) != 0;
  if (virtualKey == VK_LBUTTON) {
    if (!down) {
      g_leftPassedToGame.exchange(false);
      return false;
    }
    if (g_leftPassedToGame.load()) return false;
  }
  return down;
}

bool gameWindowFocused() { return ours(GetForegroundWindow()); }

}  // namespace spooner
