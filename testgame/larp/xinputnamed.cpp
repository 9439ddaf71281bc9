// xinput_larp.dll: an XInput-named module in the layer host's folder (its own
// imports are never the layer's to patch): GetAsyncKeyState and XInputGetState
// by ordinal 100.
#include <windows.h>
#include <xinput.h>

extern "C" __declspec(dllimport) DWORD WINAPI larpXInputOrdinal100(DWORD user, XINPUT_STATE* state);

extern "C" __declspec(dllexport) int xinputLarpPoll(int vk) {
  XINPUT_STATE s{};
  const bool pad = larpXInputOrdinal100(0, &s) == ERROR_SUCCESS;
  return ((GetAsyncKeyState(vk) & 0x8000) ? 1 : 0) | (pad ? 2 : 0);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
