// The fault guard around every call into game and plugin code.
#include "common/guard/guard.h"
#include "core.h"

#include <cstring>

namespace core {
uint32_t callGuarded(void (*fn)(void*), void* arg) { return guard::callGuarded(fn, arg); }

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
