// A plugin-like DLL holding the menu's input stubs: loaded under two file
// names it stands for two copies of the menu, one after the other, as a
// plug-in reload makes them. Its calls are the frame steps and the unload.
#include <windows.h>

#include "ui/inputkeep.h"
#include "ui/keystubs.h"
#include "ui/pads.h"
#include "ui/padscan.h"
#include "ui/padtables.h"

namespace {
void* g_image = nullptr;
void* gameBase() { return g_image; }
}  // namespace

extern "C" {
// The game image whose GameInput the upkeep opens.
__declspec(dllexport) void copySetGameBase(void* image) {
  g_image = image;
  pads::setGameBaseSource(gameBase);
}
// The GameInput step of the frame: opens it and hooks the reading tables there are.
__declspec(dllexport) void copyGameInputUpkeep() { pads::gameInputUpkeep(); }
// The import scan's hook of one GetAsyncKeyState slot.
__declspec(dllexport) int copyHookKeySlot(void** slot) { return pads::hookKeyboardSlot(slot, pads::kKeyState, nullptr); }
// A frame of a mode that holds the pad (noclip, the free camera).
__declspec(dllexport) void copyModeFrame() { pads::keepPadFromGame(false); }
// A frame of the open menu: its keys and the pad's d-pad, A and B kept.
__declspec(dllexport) void copyMenuFrame() {
  pads::keepInputFromGame(0x102);
  pads::publishKeyboardFilter(GetTickCount64());
}
__declspec(dllexport) void copyShutdown() { pads::shutdown(); }
// The held-button mask in the record of the pad-table stub at code, null when it is none.
__declspec(dllexport) volatile uint32_t* copyHeldMaskOf(void* code) {
  pads::PadTableRecord* r = pads::padTableRecord(code);
  return r ? &r->heldMask : nullptr;
}
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
