// The text guard in a DLL that is freed while a window message is inside
// it (inside the window's own procedure, which the guard passed it to): the
// unload leaves the module a reference that the message gives back as it
// leaves, so the window thread never returns into unmapped code.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ui/forwarder.h"

namespace {

constexpr UINT kSlow = WM_APP + 1;
const wchar_t kDll[] = L"menu_textguard_probe.dll";
const wchar_t kProperty[] = L"Lumicade.TextGuard.WndProcForwarder.1";

std::atomic<bool> g_slowInside{false}, g_slowDone{false};
std::atomic<int> g_keys{0};

LRESULT CALLBACK baseProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case kSlow:
      g_slowInside = true;
      Sleep(600);
      g_slowDone = true;
      return 0;
    case WM_KEYDOWN: ++g_keys; return 0;
    default: return DefWindowProcW(h, m, wp, lp);
  }
}

std::wstring beside(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.find_last_of(L"\\/") + 1) + name;
}

// One window on its own thread for the program: the subclassing stays.
struct GuardWindow {
  HWND hwnd = nullptr;
  GuardWindow() {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread([this, ready] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = baseProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TextGuardModuleWindow";
      RegisterClassExW(&wc);
      hwnd = CreateWindowExW(0, wc.lpszClassName, L"guard", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                             nullptr, nullptr, wc.hInstance, nullptr);
      SetForegroundWindow(hwnd);
      SetEvent(ready);
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    }).detach();  // left to the process end, as the game's window thread
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
  }
};

HWND window() {
  static GuardWindow* w = new GuardWindow;
  return w->hwnd;
}

struct Probe {
  HMODULE module = nullptr;
  int (*guard)() = nullptr;
  void (*shutdown)(int) = nullptr;
  bool load() {
    module = LoadLibraryW(beside(kDll).c_str());
    if (!module) return false;
    guard = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "probeGuard")));
    shutdown = reinterpret_cast<void (*)(int)>(reinterpret_cast<void*>(GetProcAddress(module, "probeShutdown")));
    return guard && shutdown;
  }
};

bool waitUntil(const std::atomic<bool>& flag, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!flag && GetTickCount() - start < ms) Sleep(1);
  return flag;
}

bool goneWithin(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetModuleHandleW(kDll) && GetTickCount() - start < ms) Sleep(5);
  return GetModuleHandleW(kDll) == nullptr;
}

TEST(TextGuardModule, AMessageInsideAtUnloadKeepsTheModuleUntilItHasLeft) {
  HWND w = window();
  ASSERT_NE(w, nullptr);
  SetForegroundWindow(w);
  ASSERT_EQ(GetForegroundWindow(), w) << "the test window is not in front";
  Probe p;
  ASSERT_TRUE(p.load());
  ASSERT_EQ(p.guard(), 1);
  auto* f = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
  ASSERT_NE(f, nullptr);
  g_slowInside = g_slowDone = false;
  PostMessageW(w, kSlow, 0, 0);
  ASSERT_TRUE(waitUntil(g_slowInside, 5000));
  p.shutdown(50);
  EXPECT_FALSE(g_slowDone) << "the unload waited for the message (the wait is 50 ms)";
  FreeLibrary(p.module);
  EXPECT_EQ(GetModuleHandleW(kDll), p.module) << "the module went while a message was inside it";
  ASSERT_TRUE(waitUntil(g_slowDone, 5000));
  // The message has left the guard: the module goes (its last reference).
  EXPECT_TRUE(goneWithin(5000)) << "the reference the unload left was never given back";
  EXPECT_EQ(GetPropW(w, kProperty), f);
  // The window still works, its messages passed on by the block alone.
  const int keys = g_keys;
  SendMessageW(w, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(g_keys, keys + 1);
}

TEST(TextGuardModule, WithNothingInsideTheModuleGoesAtOnceAndTheNextCopyTakesTheBlockOver) {
  HWND w = window();
  ASSERT_NE(w, nullptr);
  SetForegroundWindow(w);
  ASSERT_EQ(GetForegroundWindow(), w) << "the test window is not in front";
  auto* before = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
  Probe p;
  ASSERT_TRUE(p.load());
  ASSERT_EQ(p.guard(), 1);
  auto* f = static_cast<spooner::WndProcForwarder*>(GetPropW(w, kProperty));
  if (before) EXPECT_EQ(f, before) << "a copy subclassed the window again";
  EXPECT_NE(f->handler.load(), nullptr);
  const int keys = g_keys;
  SendMessageW(w, WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(g_keys, keys) << "typing: the key is kept from the window";
  p.shutdown(50);
  FreeLibrary(p.module);
  EXPECT_EQ(GetModuleHandleW(kDll), nullptr);
  SendMessageW(w, WM_KEYUP, 'B', 0);
  SendMessageW(w, WM_KEYDOWN, 'C', 0);
  EXPECT_EQ(g_keys, keys + 1);
}

}  // namespace
