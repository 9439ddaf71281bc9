// A plugin that draws the overlay's test scene every frame, shows one
// notification and reports what the overlay tells it.
#include <windows.h>

#include <cstdio>

#include "torvalen.h"

// On DLL attach this registers a script whose endless loop queues the same rectangle, line,
// triangle, text and image on every pass, and hands control back through scriptWait(0).
static HMODULE self;

// Both values travel as doubles, so fmt needs floating conversions such as %.0f even for whole
// numbers like texture ids.
static void say(const char* fmt, double a = 0, double b = 0) {
  char buf[256];
  snprintf(buf, sizeof buf, fmt, a, b);
  logLine(buf);
}

static void script() {
  unsigned int px[4] = {0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00};
  const int fromPixels = createTextureFromPixels(px, 2, 2);
  const int missing = createTexture("no-such-picture.png");
  say("drawer: textures %.0f and %.0f", fromPixels, missing);
  showNotification("drawer: hello");
  const float tri[] = {0.55f, 0.05f, 0.95f, 0.05f, 0.55f, 0.45f};
  for (int n = 0;; ++n) {
    drawRect(0.05f, 0.05f, 0.2f, 0.2f, 0xFF0000FF);
    drawLine(0.05f, 0.4f, 0.45f, 0.4f, 0.02f, 0x00FFFFFF);
    drawPoly(tri, 3, 0x00FF00FF);
    // Each font gets its own row 0.06 lower, so font 5 sits at 0.5 + 0.30 = 0.80.
    for (unsigned f = 0; f < 6; ++f) drawTextFont("Torvalen", 0.05f, 0.5f + 0.06f * f, 0.05f, 0xFFFFFFFF, 0, f);
    drawImage(fromPixels, 0.75f, 0.55f, 0.1f, 0.1f, 1.0f);
    if (n == 100) say("drawer: text width %.4f, in view %.0f", getTextWidth("Torvalen", 0.05f), gameInView());
    scriptWait(0);
  }
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = h;
    scriptRegister(h, script);
  }
  return TRUE;
}
