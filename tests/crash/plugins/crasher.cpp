// Calls some natives, then crashes the process from a thread of its own,
// outside any guard. TORVALEN_TEST_CRASH: write (through a null pointer),
// exec (runs code in memory outside every module), filter (installs its own
// unhandled-exception filter first, crashes 6.5 s later); TORVALEN_TEST_CALLS:
// how many natives its script calls first (the last one TEST_ECHO).
#include <cstdlib>
#include <cstring>

#include "plugin.h"

static char mode[16];
static LPTOP_LEVEL_EXCEPTION_FILTER before = nullptr;
static wchar_t marker[MAX_PATH];

// Notes whether the hook's report was there when it ran.
static LONG WINAPI otherFilter(EXCEPTION_POINTERS* ep) {
  const bool report = GetFileAttributesW(L"mods\\Torvalen-crash.txt") != INVALID_FILE_ATTRIBUTES;
  HANDLE f = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD done;
    WriteFile(f, report ? "report 1\n" : "report 0\n", 9, &done, nullptr);
    CloseHandle(f);
  }
  return before ? before(ep) : EXCEPTION_CONTINUE_SEARCH;
}

static DWORD WINAPI crashThread(void*) {
  if (strcmp(mode, "exec") == 0) {
    void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    memset(page, 0xC3, 4096);
    say("crasher: running code at %p", page);
    ((void (*)())page)();
  }
  *(volatile int*)nullptr = 1;
  return 0;
}

static void script() {
  char calls[16] = "0";
  GetEnvironmentVariableA("TORVALEN_TEST_CALLS", calls, sizeof calls);
  const int n = atoi(calls);
  for (int i = 0; i < n; ++i) {
    if (i == n - 1) {
      nativeInit(kTestEcho);
      nativeCall();
    } else {
      frameCount();
    }
  }
  if (strcmp(mode, "filter") == 0) scriptWait(6500);
  say("crasher: crashing (%s) after %d native calls", mode, n);
  CloseHandle(CreateThread(nullptr, 0, crashThread, nullptr, 0, nullptr));
  for (;;) scriptWait(0);
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    GetEnvironmentVariableA("TORVALEN_TEST_CRASH", mode, sizeof mode);
    if (strcmp(mode, "filter") == 0) {
      DWORD len = GetCurrentDirectoryW(MAX_PATH - 32, marker);
      wcscpy(marker + len, L"\\other-filter-ran.txt");
      before = SetUnhandledExceptionFilter(otherFilter);
    }
    scriptRegister(h, script);
  }
  return TRUE;
}
