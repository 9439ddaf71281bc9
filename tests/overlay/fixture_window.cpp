// A window of another process for the overlay's window tests:
//   overlay_fixture <title> <x> <y> <w> <h> [topmost] [clickthrough] [front]
// shows a popup window at that screen rectangle until it is killed.
#include <windows.h>

#include <cstdlib>
#include <cstring>

static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(GRAY_BRUSH));
    EndPaint(w, &ps);
    return 0;
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, m, wp, lp);
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 6) return 2;
  bool topmost = false, through = false, front = false;
  for (int i = 6; i < argc; ++i) {
    topmost |= wcscmp(argv[i], L"topmost") == 0;
    through |= wcscmp(argv[i], L"clickthrough") == 0;
    front |= wcscmp(argv[i], L"front") == 0;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"OverlayFixture";
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassW(&wc);
  DWORD ex = (topmost ? WS_EX_TOPMOST : 0) | (through ? WS_EX_TRANSPARENT | WS_EX_LAYERED : 0);
  HWND w = CreateWindowExW(ex, L"OverlayFixture", argv[1], WS_POPUP, _wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]),
                           _wtoi(argv[5]), nullptr, nullptr, wc.hInstance, nullptr);
  if (!w) return 3;
  if (through) SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA);
  ShowWindow(w, front ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (front) SetForegroundWindow(w);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
