// larp-input.dll: a module in the layer host's folder reading keys and pads
// through its own imports (GetKeyState, XInputGetState by name).
#include <windows.h>
#include <xinput.h>

extern "C" __declspec(dllexport) int larpInputPoll(int vk) {
  XINPUT_STATE s{};
  const bool pad = XInputGetState(0, &s) == ERROR_SUCCESS;
  return ((GetKeyState(vk) & 0x8000) ? 1 : 0) | (pad ? 2 : 0);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
