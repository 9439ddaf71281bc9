// Asks for one plugin reload per process once the menu's stub sits in the
// layer host's GetAsyncKeyState import slot.
#include <windows.h>

#include "plugin.h"

static bool mainSlotStubbed() {
  auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  void* plain = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetAsyncKeyState"));
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    auto* names = reinterpret_cast<uint64_t*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<void**>(base + d->FirstThunk);
    for (int i = 0; slots[i]; ++i) {
      if (names[i] & IMAGE_ORDINAL_FLAG64) continue;
      if (!strcmp(reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names[i])->Name, "GetAsyncKeyState"))
        return slots[i] != plain;
    }
  }
  return false;
}

static void script() {
  for (;;) {
    if (!GetEnvironmentVariableW(L"PADS_TEST_RELOADED", nullptr, 0) && mainSlotStubbed()) {
      SetEnvironmentVariableW(L"PADS_TEST_RELOADED", L"1");
      say("padsreload: asking, previous %d", requestPluginReload());
    }
    scriptWait(0);
  }
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
