/*
 * Runs a compare-and-swap and a memory copy through guard::callGuarded, which takes a function and
 * one pointer, so the operands travel in a struct on the stack. Null pointers are refused first,
 * and a nonzero guard result becomes false.
 */
#include <cstring>

#include "common/guard/guard.h"
#include "weapons/ammo.h"

namespace ammo {

namespace {
struct Swap {
  volatile uint32_t* word;
  uint32_t expected, desired;
  bool swapped;
};
void runSwap(void* arg) {
  Swap* s = static_cast<Swap*>(arg);
  // A failed exchange overwrites this local, leaving the request unchanged.
  uint32_t expected = s->expected;
  s->swapped = __atomic_compare_exchange_n(s->word, &expected, s->desired, false, __ATOMIC_SEQ_CST,
                                           __ATOMIC_SEQ_CST);
}
struct Copy {
  const void* from;
  void* to;
  size_t n;
};
void runCopy(void* arg) {
  const Copy* c = static_cast<const Copy*>(arg);
  memcpy(c->to, c->from, c->n);
}
}  // namespace

bool guardedCompareExchange(volatile uint32_t* word, uint32_t expected, uint32_t desired) {
  if (!word) return false;
  Swap s{word, expected, desired, false};
  if (guard::callGuarded(runSwap, &s) != 0) return false;
  return s.swapped;
}

bool guardedCopy(const void* from, void* to, size_t n) {
  if (!from || !to) return false;
  Copy c{from, to, n};
  return guard::callGuarded(runCopy, &c) == 0;
}

}  // namespace ammo
