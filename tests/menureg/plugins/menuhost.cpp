// Hosts the registry's pages: reads them back, sets and uses items on the
// game thread and from a thread of its own, and asks for one reload.
#include <windows.h>

#include "plugin.h"

static void listAll(const char* when) {
  int ids[16];
  const int n = menuPageList(ids, 16);
  say("menuhost: %s: %d pages, version %u", when, n, menuRegistryVersion());
  for (int i = 0; i < n && i < 16; ++i) {
    char title[64];
    const int items = menuPageInfo(ids[i], title, sizeof title);
    say("menuhost: page %d \"%s\" with %d items", ids[i], title, items);
    for (int j = 0; j < items; ++j) {
      MenuItemDesc d{};
      d.size = sizeof d;
      char label[64], text[64];
      const int kind = menuItemInfo(ids[i], j, &d, label, sizeof label, text, sizeof text);
      say("menuhost: item %d kind %d \"%s\" value %d min %d max %d target %d", j, kind, label, d.value, d.min, d.max,
          d.target);
    }
  }
}

static int demoPage = 0, morePage = 0;

static DWORD WINAPI offThread(void*) {
  say("menuhost: off-thread use gives %d", menuItemUse(demoPage, 0, 0));
  return 0;
}

static void script() {
  while (menuPageList(nullptr, 0) < 2) scriptWait(0);
  int ids[2];
  menuPageList(ids, 2);
  demoPage = ids[0];
  morePage = ids[1];
  listAll("start");
  say("menuhost: set list 7 gives %d", menuItemSet(demoPage, 1, 7));
  say("menuhost: set slider -5 gives %d", menuItemSet(demoPage, 2, -5));
  say("menuhost: use toggle 5 gives %d", menuItemUse(demoPage, 0, 5));
  say("menuhost: use link gives %d", menuItemUse(demoPage, 3, 1));
  HANDLE t = CreateThread(nullptr, 0, offThread, nullptr, 0, nullptr);
  WaitForSingleObject(t, 5000);
  CloseHandle(t);
  say("menuhost: use boom gives %d", menuItemUse(morePage, 0, 0));
  const int opened = menuPageOpen(demoPage);
  say("menuhost: open demo gives %d, taken %d", opened, menuTakeOpen());
  listAll("after");
  if (!GetEnvironmentVariableW(L"TORVALEN_TEST_MENU_RELOAD", nullptr, 0)) {
    SetEnvironmentVariableW(L"TORVALEN_TEST_MENU_RELOAD", L"1");
    scriptWait(0);
    requestPluginReload();
  }
  for (;;) scriptWait(0);
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(h, script);
  return TRUE;
}
