// Tells tools/wine-run that this program began: before main runs it writes
// the file the runner names in TORVALEN_STARTED (a Windows path). A program
// that ends without it never started: Wine ended first. With
// TORVALEN_STARTED_ONLY set the program ends right there (the runner's second
// start, which only looks at what Wine says while loading it).
#include <windows.h>

namespace {
struct Started {
  Started() {
    char path[1024];
    const DWORD n = GetEnvironmentVariableA("TORVALEN_STARTED", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    // The programs this one starts are not this program.
    SetEnvironmentVariableA("TORVALEN_STARTED", nullptr);
    const HANDLE f = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      DWORD wrote = 0;
      WriteFile(f, "1", 1, &wrote, nullptr);
      CloseHandle(f);
    }
    if (GetEnvironmentVariableA("TORVALEN_STARTED_ONLY", nullptr, 0)) ExitProcess(0);
  }
};
// Before every other constructor of the program.
Started started __attribute__((init_priority(101)));
}  // namespace
