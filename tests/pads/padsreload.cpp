// Asks for plugin reloads, one at a time, each once the menu's stub sits in
// the layer host's GetAsyncKeyState import slot and (with the stand-in's
// GameInput loaded) the copy has opened GameInput; PADS_TEST_RELOADS of them
// (1 without it). The count asked lives in the process environment, since
// this plugin is reloaded too. After the last, says the stand-in's GameInput
// counts once.
#include <windows.h>

#include <cstdlib>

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

static int envInt(const wchar_t* name, int otherwise) {
  wchar_t v[16];
  DWORD n = GetEnvironmentVariableW(name, v, 16);
  return n > 0 && n < 16 ? int(wcstol(v, nullptr, 10)) : otherwise;
}

using CountsFn = void (*)(long*, long*, long*);
static CountsFn gameInputCounts() {
  HMODULE gi = GetModuleHandleW(L"GameInput.dll");
  return gi ? reinterpret_cast<CountsFn>(reinterpret_cast<void*>(GetProcAddress(gi, "tgGameInputCounts"))) : nullptr;
}

// The copy that came after `asked` reloads is in place: its import stub, and
// its own GameInput (the image's, one per copy before, and its own made).
static bool copyReady(int asked) {
  if (!mainSlotStubbed()) return false;
  CountsFn counts = gameInputCounts();
  if (!counts) return true;
  long created = 0, live = 0, peak = 0;
  counts(&created, &live, &peak);
  return created >= 2 + asked;
}

static void script() {
  bool said = false;
  for (;;) {
    const int asked = envInt(L"PADS_TEST_RELOADED", 0);
    const int wanted = envInt(L"PADS_TEST_RELOADS", 1);
    if (asked < wanted && copyReady(asked)) {
      wchar_t v[16];
      _itow(asked + 1, v, 10);
      SetEnvironmentVariableW(L"PADS_TEST_RELOADED", v);
      say("padsreload: asking, previous %d", requestPluginReload());
    } else if (asked >= wanted && !said && copyReady(asked)) {
      said = true;
      long created = 0, live = 0, peak = 0;
      if (CountsFn counts = gameInputCounts()) counts(&created, &live, &peak);
      say("padsreload: done after %d reload(s); GameInput made %ld, alive %ld, at most %ld at once", asked, created,
          live, peak);
    }
    scriptWait(0);
  }
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
