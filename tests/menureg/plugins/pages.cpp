// Contributes two pages: a toggle, a list, a slider and a link on the
// first, a faulting action on the second.
#include "plugin.h"

static void onToggle(int32_t page, int32_t item, int32_t value, void*) {
  say("pages: toggle %d of page %d item %d at frame %d", value, page, item, frameCount());
}
static void boom(int32_t, int32_t, int32_t, void*) { *(volatile int*)nullptr = 1; }

static MenuItemDesc desc(int kind, const char* label) {
  MenuItemDesc d{};
  d.size = sizeof d;
  d.kind = kind;
  d.label = label;
  return d;
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  const int demo = menuPageAdd(h, "Demo");
  const int more = menuPageAdd(h, "More");
  MenuItemDesc t = desc(1, "God mode");
  t.callback = onToggle;
  MenuItemDesc l = desc(2, "Weather");
  l.text = "Sunny\nRain\nFog";
  MenuItemDesc s = desc(3, "Speed");
  s.value = 50;
  s.max = 10;
  s.step = 1;
  MenuItemDesc k = desc(4, "More...");
  k.target = more;
  MenuItemDesc b = desc(0, "Boom");
  b.callback = boom;
  const int i0 = menuItemAdd(demo, &t), i1 = menuItemAdd(demo, &l), i2 = menuItemAdd(demo, &s);
  const int i3 = menuItemAdd(demo, &k), i4 = menuItemAdd(more, &b);
  say("pages: added pages %d %d, items %d %d %d %d %d", demo, more, i0, i1, i2, i3, i4);
  return TRUE;
}
