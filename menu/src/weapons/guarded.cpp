/*
 * Gives the ammo code memory access that answers false on a fault: the copy is handed on to carry,
 * and the compare-exchange runs swapWord under the guard.
 */
#include "common/guard/guard.h"
#include "core/readable.h"
#include "weapons/ammo.h"

namespace ammo {
namespace {
struct SwapArgs {
  volatile uint32_t* word;
  uint32_t expected, value;
  bool swapped;
};
void swapWord(void* p) {
  auto* a = static_cast<SwapArgs*>(p);
  // On a mismatch the builtin writes the value it found into e, so expected itself stays as
  // passed.
  uint32_t e = a->expected;
  a->swapped = __atomic_compare_exchange_n(a->word, &e, a->value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
}  // namespace

bool guardedCopy(const void* source, void* destination, size_t count) {
  return carry::guardedCopy(source, destination, count);
}

bool guardedCompareExchange(volatile uint32_t* word, uint32_t expected, uint32_t value) {
  if (!word) return false;
  SwapArgs a{word, expected, value, false};
  return guard::callGuarded(swapWord, &a) == 0 && a.swapped;
}
}  // namespace ammo
