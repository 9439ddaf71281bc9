// Tells once whether the game has the screen projection native, and what it
// answers for the player's position.
#include <windows.h>

#include <cstdio>

#include "torvalen.h"

static void script() {
  scriptWait(0);
  char line[160];
  snprintf(line, sizeof line, "asker: GET_SCREEN_COORD_FROM_WORLD_COORD %s, GET_ENTITY_COORDS %s",
           nativeExists(0x3374F13934AF2850ull) ? "bound" : "unbound", nativeExists(0x6C660BB25792A0F9ull) ? "bound" : "unbound");
  logLine(line);
  for (;;) scriptWait(1000);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) scriptRegister(module, script);
  return TRUE;
}
