// The stand-in game as the process's main module.
#include <windows.h>
#include <shellapi.h>

#include "testgame/game.h"

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  int rc = game::run(argc, argv);
  LocalFree(argv);
  return rc;
}
