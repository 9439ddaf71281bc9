// Plays a copy of the menu: its read-only data carries the menu's log prefix
// and one of its row labels (and, built with WAITS, the one-copy marker). Its
// script logs a tick a second until it is stopped.
#include <cstdio>

#include "torvalen.h"

// Kept in the read-only data even where nothing reads it (a build without
// debug information would otherwise carry the texts nowhere).
#ifdef WAITS
__attribute__((used)) static const char kTexts[] = "[Lumicade] |Despawn Previous|Lumicade-SingleInstance/1";
#else
__attribute__((used)) static const char kTexts[] = "[Lumicade] |Despawn Previous";
#endif
static HMODULE g_self;

static void script() {
  for (int n = 1;; ++n) {
    char line[96];
    snprintf(line, sizeof line, "%s copy ticks %d (%zu)", WHO, n, sizeof kTexts);
    logLine(line);
    scriptWait(1000);
  }
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_self = module;
    scriptRegister(module, script);
  }
  return TRUE;
}
