// The fault guard around every call into game and plugin code.
#include "common/guard/guard.h"
#include "core.h"

#include <cstring>

namespace core {
thread_local void* passOfThread = nullptr;

uint32_t callGuarded(void (*fn)(void*), void* arg) {
  void* const pass = passOfThread;
  const uint32_t code = guard::callGuarded(fn, arg);
  if (code) passOfThread = pass;
  return code;
}

namespace {
struct Copy {
  void* to;
  const void* from;
  size_t n;
};
void copyThunk(void* p) {
  Copy* c = (Copy*)p;
  memcpy(c->to, c->from, c->n);
}
}  // namespace

uint32_t copyGuarded(void* to, const void* from, size_t n) {
  Copy c{to, from, n};
  return guard::callGuarded(copyThunk, &c);
}
}  // namespace core
