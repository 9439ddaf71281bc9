// The id of the current game run.
#include <windows.h>

#include <cstdio>

#include "core/folders.h"

namespace util {

namespace {
INIT_ONCE g_sessionOnce = INIT_ONCE_STATIC_INIT;
std::string g_session;

BOOL CALLBACK makeSessionId(PINIT_ONCE, PVOID, PVOID*) {
  FILETIME created, exited, kernel, user;
  // Not util::format: the id must not go through translation.
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    char id[40];
    snprintf(id, sizeof id, "%08lX%08lX-%lu", (unsigned long)created.dwHighDateTime,
             (unsigned long)created.dwLowDateTime, (unsigned long)GetCurrentProcessId());
    g_session = id;
  }
  return TRUE;
}
}  // namespace

std::string sessionId() {
  InitOnceExecuteOnce(&g_sessionOnce, makeSessionId, nullptr, nullptr);
  return g_session;
}

}  // namespace util
