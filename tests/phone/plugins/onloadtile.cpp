// A plugin for the in-process phone test: its TorvalenOnLoad registers a
// phone app tile. It takes the hook's exports from the test program.
#include <windows.h>

#include <cstdint>

namespace {
int added = -1;
}

extern "C" __declspec(dllexport) void TorvalenOnLoad(void) {
  auto add = (int (*)(int32_t, uint64_t))(void*)GetProcAddress(GetModuleHandleW(nullptr), "phoneAppAdd");
  added = add ? add(0x0A70AD, 77) : -2;
}

extern "C" __declspec(dllexport) int onLoadTileAdded(void) { return added; }
