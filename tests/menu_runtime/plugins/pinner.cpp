// Pins the menu's module across one plugin reload, as the menu's own threads
// do, and lets it go a little later from a thread of its own.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "torvalen.h"

static HMODULE g_self;
static HMODULE g_menu;

static HMODULE findMenu() {
  // The menu claims the game once its UI script runs: wait for its record.
  wchar_t name[64];
  swprintf(name, 64, L"Local\\Lumicade.Instance.%lu", GetCurrentProcessId());
  HANDLE m = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
  if (!m) return nullptr;
  const int64_t* owner = (const int64_t*)MapViewOfFile(m, FILE_MAP_READ, 0, 0, 8);
  HMODULE menu = owner ? (HMODULE)(uintptr_t)*owner : nullptr;
  if (owner) UnmapViewOfFile(owner);
  CloseHandle(m);
  return menu;
}

static DWORD WINAPI letGo(LPVOID) {
  Sleep(2000);
  wchar_t path[MAX_PATH];
  const bool stillThere = GetModuleFileNameW(g_menu, path, MAX_PATH) != 0;
  logLine(stillThere ? "pinner: the old copy is still loaded; letting it go" : "pinner: the old copy is gone already");
  FreeLibrary(g_menu);
  logLine(GetModuleFileNameW(g_menu, path, MAX_PATH) ? "pinner: the old copy stays" : "pinner: the old copy is freed");
  FreeLibraryAndExitThread(g_self, 0);
  return 0;
}

static void script() {
  if (GetEnvironmentVariableW(L"PINNER_DONE", nullptr, 0)) {
    for (;;) scriptWait(1000);
  }
  HMODULE menu = nullptr;
  while (!(menu = findMenu())) scriptWait(50);
  HMODULE pinned = nullptr, self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCWSTR)menu, &pinned) ||
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCWSTR)&script, &self)) {
    logLine("pinner: could not pin");
    for (;;) scriptWait(1000);
  }
  g_menu = pinned;
  g_self = self;
  SetEnvironmentVariableW(L"PINNER_DONE", L"1");
  logLine("pinner: Lumicade pinned, asking for a reload");
  HANDLE t = CreateThread(nullptr, 0, letGo, nullptr, 0, nullptr);
  if (t) CloseHandle(t);
  requestPluginReload();
  for (;;) scriptWait(1000);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(module, script);
  return TRUE;
}
