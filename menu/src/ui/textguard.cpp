// The text guard: while text is typed, the key messages of the game's
// focused window are swallowed through a window-procedure forwarder, and
// the releases of keys swallowed then are swallowed after typing ends.
// The window procedure runs on the window's thread and shares only atomics
// with the script thread.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "common/keytext/pressorder.h"
#include "core/log.h"
#include "ui/forwarder.h"
#include "ui/keys.h"
#include "ui/textentry.h"

namespace ui {

int shutdownWaitMs = 3000;

namespace {
const wchar_t kProperty[] = L"Lumicade.TextGuard.WndProcForwarder.1";

std::atomic<int> g_state{0};
std::atomic<bool> g_swallowedDown[256];
std::atomic<bool> g_rawDown[256];
// This thread's calls of the guard's procedure not yet returned (a shutdown
// from inside a message does not wait for itself). The forwarders count all
// threads.
thread_local int t_inside = 0;

struct Guarded {
  HWND window;
  spooner::WndProcForwarder* forwarder;
};
std::vector<Guarded> g_windows;
// The guarded windows' forwarders as the window thread finds them: the
// window property holds the same, but reading a property costs a server
// call under Wine on every message. Written by the script thread before a
// forwarder's handler is set.
constexpr int kKnown = 8;
std::atomic<HWND> g_knownWindow[kKnown];
std::atomic<spooner::WndProcForwarder*> g_knownForwarder[kKnown];

void remember(HWND w, spooner::WndProcForwarder* f) {
  for (int i = 0; i < kKnown; ++i)
    if (g_knownWindow[i].load() == w || !g_knownWindow[i].load()) {
      g_knownForwarder[i].store(f);
      g_knownWindow[i].store(w);
      return;
    }
}

spooner::WndProcForwarder* forwarderOf(HWND w) {
  for (int i = 0; i < kKnown; ++i)
    if (g_knownWindow[i].load() == w) return g_knownForwarder[i].load();
  return static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
}

// Key-downs taken while typing, in the order the window got them (the script
// thread reads them).
pressorder::Ring g_order;

void noteKeyDown(int vk) { pressorder::push(g_order, (uint8_t)vk); }

// When the menu first saw a marked key up (script thread); 0 while down.
ULONGLONG g_upSince[256];
// A key-up message can reach the window after the key state reads the key
// up: the mark waits this long for it before it is dropped.
constexpr ULONGLONG kKeyUpGraceMs = 250;

bool ours(HWND w) {
  DWORD pid = 0;
  return w && GetWindowThreadProcessId(w, &pid) && pid == GetCurrentProcessId();
}

HWND typingWindow() {
  HWND fg = GetForegroundWindow();
  if (!ours(fg)) return nullptr;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(fg, nullptr), &info) && info.hwndFocus && ours(info.hwndFocus))
    return info.hwndFocus;
  return fg;
}

LRESULT passOn(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  spooner::WndProcForwarder* f = forwarderOf(w);
  if (f && f->previous) return CallWindowProcW(f->previous, w, m, wp, lp);
  return DefWindowProcW(w, m, wp, lp);
}

std::atomic<int> g_caps{-1};

LRESULT guardMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  const int state = g_state.load();
  const int vk = (int)(wp & 0xFF);
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP)
    g_caps.store((GetKeyState(VK_CAPITAL) & 1) ? 1 : 0);
  switch (m) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (m == WM_SYSKEYDOWN && vk == VK_F4) return passOn(w, m, wp, lp);
      if (state == 1) {
        g_swallowedDown[vk].store(true);
        if (!(lp & 0x40000000)) noteKeyDown(vk);  // not the window's auto-repeat
        return 0;
      }
      if (state == 2 && g_swallowedDown[vk].load()) return 0;
      return passOn(w, m, wp, lp);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (g_swallowedDown[vk].exchange(false)) return 0;
      return passOn(w, m, wp, lp);
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
    case WM_UNICHAR:
      if (state == 1 || state == 2) return 0;
      return passOn(w, m, wp, lp);
    case WM_INPUT: {
      if (state == 0) return passOn(w, m, wp, lp);
      RAWINPUT raw{};
      UINT size = sizeof raw;
      const UINT got = GetRawInputData(reinterpret_cast<HRAWINPUT>(lp), RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER));
      if (got == (UINT)-1 || got < sizeof(RAWINPUTHEADER) || raw.header.dwType != RIM_TYPEKEYBOARD)
        return passOn(w, m, wp, lp);
      const int key = raw.data.keyboard.VKey & 0xFF;
      if (raw.data.keyboard.Flags & RI_KEY_BREAK) {
        if (g_rawDown[key].exchange(false)) return DefWindowProcW(w, m, wp, lp);
        return passOn(w, m, wp, lp);
      }
      if (state == 1) {
        g_rawDown[key].store(true);
        return DefWindowProcW(w, m, wp, lp);
      }
      if (g_rawDown[key].load()) return DefWindowProcW(w, m, wp, lp);
      return passOn(w, m, wp, lp);
    }
    default:
      return passOn(w, m, wp, lp);
  }
}

LRESULT CALLBACK guardProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  ++t_inside;
  const LRESULT r = guardMessage(w, m, wp, lp);
  --t_inside;
  return r;
}

int64_t insideAll(const std::vector<Guarded>& list) {
  int64_t n = 0;
  for (const Guarded& g : list) n += spooner::forwarderInside(g.forwarder);
  return n;
}

bool anyMarked() {
  for (int k = 0; k < 256; ++k)
    if (g_swallowedDown[k].load() || g_rawDown[k].load()) return true;
  return false;
}
}  // namespace

intptr_t __stdcall textGuardWndProc(void* window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  return guardProc(static_cast<HWND>(window), message, wParam, lParam);
}

int takeKeyDownOrder(uint8_t* keys, int max) { return pressorder::take(g_order, keys, max); }

bool textGuardWatching() { return g_state.load() == 1 && !g_windows.empty(); }

int textGuardInside() { return (int)insideAll(g_windows); }

int textGuardCapsLock() { return g_caps.load(); }
void forgetTextGuardCapsLock() { g_caps.store(-1); }

int textGuardStep(bool typing) {
  const int previous = g_state.load();
  if (typing) {
    HWND w = typingWindow();
    if (w) {
      bool listed = false;
      for (const Guarded& g : g_windows)
        if (g.window == w && g.forwarder) listed = true;
      if (!listed) {
        auto* f = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
        // A block an older build left counts nothing: a new one goes in front of it.
        if (f && !spooner::forwarderCurrent(f)) f = nullptr;
        if (!f) {
          f = spooner::makeWndProcForwarder();
          if (f && f->callWindowProc) {
            // Messages that come while the slot changes already find their way on.
            f->previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC));
            const LONG_PTR before = f->previous ? SetWindowLongPtrW(w, GWLP_WNDPROC, spooner::forwarderEntry(f)) : 0;
            if (before) {
              f->previous = reinterpret_cast<WNDPROC>(before);
              SetPropW(w, kProperty, f);
              util::log("text input: key messages of window %p kept from the game and other mods while typing",
                        static_cast<void*>(w));
            } else {
              f = nullptr;  // the block is abandoned
            }
          } else {
            f = nullptr;
          }
        }
        if (f) {
          g_windows.push_back(Guarded{w, f});
          remember(w, f);
          f->handler.exchange(guardProc);
        }
      }
    }
    g_state.exchange(1);
    return previous;
  }
  if (previous == 0) return previous;
  const ULONGLONG now = GetTickCount64();
  for (int k = 0; k < 256; ++k) {
    if (keyDown(k) || !(g_swallowedDown[k].load() || g_rawDown[k].load())) {
      g_upSince[k] = 0;
      continue;
    }
    if (!g_upSince[k]) g_upSince[k] = now;
    if (now - g_upSince[k] < kKeyUpGraceMs) continue;
    g_upSince[k] = 0;
    g_swallowedDown[k].store(false);
    g_rawDown[k].store(false);
  }
  g_state.exchange(anyMarked() ? 2 : 0);
  return previous;
}

void shutdown(bool processEnding) {
  g_state.exchange(0);
  const std::vector<Guarded> list = g_windows;
  for (const Guarded& g : list)
    if (g.forwarder) g.forwarder->handler.exchange(nullptr);
  g_windows.clear();
  for (int i = 0; i < kKnown; ++i) g_knownWindow[i].store(nullptr);
  // At process end the other threads are gone, perhaps inside the guard,
  // and nothing frees the module: wait for none.
  if (processEnding) return;
  // A message already inside the guard (often inside the game's own
  // procedure) still returns into this module: wait for it a while, then
  // leave the module a reference that the last message out gives back.
  const DWORD start = GetTickCount();
  while (insideAll(list) > t_inside && GetTickCount() - start < (DWORD)shutdownWaitMs) Sleep(1);
  const bool waitedOut = insideAll(list) > t_inside;
  int held = 0;
  for (const Guarded& g : list)
    held = std::max(held, spooner::holdModuleWhileInside(g.forwarder, reinterpret_cast<const void*>(&guardProc)));
  if (held == 0) return;
  const char* until = held == 1 ? "until it has left" : "for good";
  if (waitedOut)
    util::log("text input: a window message is still inside the menu after %d ms; the menu stays loaded %s",
              shutdownWaitMs, until);
  else
    util::log("text input: unloading from inside a window message; the menu stays loaded %s", until);
}

}  // namespace ui
