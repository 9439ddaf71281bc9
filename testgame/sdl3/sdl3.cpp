// A stand-in for the SDL3.dll an emulation layer loads: the gamepad reads the
// hook detours, answering from pad states the stand-in game scripts.
#include <windows.h>

#include <cstdint>

namespace {
struct Gamepad {
  uint32_t id;
  volatile int type;
  volatile uint32_t buttons;
  volatile int16_t axes[6];
};
Gamepad pads[4] = {{0, 0, 0, {}}, {1, 0, 0, {}}, {2, 0, 0, {}}, {3, 0, 0, {}}};

Gamepad* valid(void* p) {
  for (Gamepad& g : pads)
    if (p == &g) return &g;
  return nullptr;
}
}  // namespace

extern "C" {
__declspec(dllexport) void* SDL_OpenGamepad(uint32_t id) { return id < 4 ? &pads[id] : nullptr; }

__declspec(dllexport) bool SDL_GetGamepadButton(void* gamepad, int button) {
  Gamepad* g = valid(gamepad);
  if (!g || button < 0 || button >= 32) return false;
  return (g->buttons >> button) & 1;
}

__declspec(dllexport) int16_t SDL_GetGamepadAxis(void* gamepad, int axis) {
  Gamepad* g = valid(gamepad);
  if (!g || axis < 0 || axis >= 6) return 0;
  return g->axes[axis];
}

__declspec(dllexport) int SDL_GetGamepadType(void* gamepad) {
  Gamepad* g = valid(gamepad);
  return g ? g->type : 0;
}

// Test control: pad id's type, buttons (bit n for button n) and axes.
__declspec(dllexport) void tgsdlSetPad(uint32_t id, int type, uint32_t buttons, const int16_t* axes) {
  if (id >= 4) return;
  pads[id].type = type;
  pads[id].buttons = buttons;
  for (int a = 0; a < 6; ++a) pads[id].axes[a] = axes ? axes[a] : 0;
}
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
