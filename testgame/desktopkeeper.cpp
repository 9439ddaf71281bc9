// Keeps Wine's desktop process up for a whole test run. Wine ends its desktop
// (explorer.exe /desktop) when no program uses the desktop any more, and the
// next program that needs it starts it again with its own output handles:
// a test runner then waits for that output to close long after the test is
// done. Started once by ./dev with its output on /dev/null; ended with the
// Wine server.
#include <windows.h>

int main() {
  GetDesktopWindow();
  Sleep(INFINITE);
  return 0;
}
