// The id of the current game run.
#include <windows.h>

#include "core/folders.h"
#include "core/format.h"

namespace util {

namespace {
INIT_ONCE g_sessionOnce = INIT_ONCE_STATIC_INIT;
std::string g_session;

BOOL CALLBACK makeSessionId(PINIT_ONCE, PVOID, PVOID*) {
  FILETIME created, exited, kernel, user;
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
    g_session = format("%08lX%08lX-%lu", (unsigned long)created.dwHighDateTime,
                       (unsigned long)created.dwLowDateTime, (unsigned long)GetCurrentProcessId());
  return TRUE;
}
}  // namespace

std::string sessionId() {
  InitOnceExecuteOnce(&g_sessionOnce, makeSessionId, nullptr, nullptr);
  return g_session;
}

}  // namespace util
