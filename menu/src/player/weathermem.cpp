#include "player/weathermem.h"

#include <windows.h>

#include <cstring>

#include "common/guard/guard.h"

namespace weathermem {

namespace {
struct Copy {
  void* to;
  const void* from;
  size_t n;
};
void runCopy(void* arg) {
  const Copy* c = static_cast<const Copy*>(arg);
  memcpy(c->to, c->from, c->n);
}
}  // namespace

bool copy(void* to, const void* from, size_t n) {
  Copy c{to, from, n};
  return guard::callGuarded(runCopy, &c) == 0;
}

bool writeCode(void* at, const void* bytes, size_t n) {
  DWORD old = 0;
  if (!VirtualProtect(at, n, PAGE_EXECUTE_READWRITE, &old)) return false;
  const bool ok = copy(at, bytes, n);
  DWORD ignored = 0;
  VirtualProtect(at, n, old, &ignored);
  FlushInstructionCache(GetCurrentProcess(), at, n);
  return ok;
}

}  // namespace weathermem
