#include "testgame/window.h"

#include <windows.h>

namespace window {

namespace {

HWND hwnd = nullptr;
bool closed = false;

LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      closed = true;
      DestroyWindow(h);
      return 0;
    case WM_DESTROY:
      hwnd = nullptr;
      return 0;
    case WM_SYSCOMMAND:
      // No Alt menu, as in games: Windows' menu mode would take the mouse,
      // and under Wine that grab sets every held key to X's view (up).
      if ((wp & 0xFFF0) == SC_KEYMENU) return 0;
      return DefWindowProcW(h, msg, wp, lp);
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

bool create() {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = CreateSolidBrush(RGB(0x20, 0x30, 0x48));
  wc.lpszClassName = kClass;
  if (!RegisterClassExW(&wc)) return false;
  DWORD style = WS_OVERLAPPEDWINDOW;
  RECT r{0, 0, kWidth, kHeight};
  AdjustWindowRect(&r, style, FALSE);
  hwnd = CreateWindowExW(0, kClass, kTitle, style, 40, 40, r.right - r.left, r.bottom - r.top,
                         nullptr, nullptr, inst, nullptr);
  if (!hwnd) return false;
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  return true;
}

bool pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return !closed;
}

}  // namespace window
