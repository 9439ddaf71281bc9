#include "common/guard/guard.h"
#include "weapons/ammo.h"

namespace ammo {
namespace {
struct CopyArgs {
  const volatile uint8_t* from;
  volatile uint8_t* to;
  size_t n;
};
void copyBytes(void* p) {
  auto* a = static_cast<CopyArgs*>(p);
  for (size_t i = 0; i < a->n; ++i) a->to[i] = a->from[i];
}
struct SwapArgs {
  volatile uint32_t* word;
  uint32_t expected, value;
  bool swapped;
};
void swapWord(void* p) {
  auto* a = static_cast<SwapArgs*>(p);
  uint32_t e = a->expected;
  a->swapped = __atomic_compare_exchange_n(a->word, &e, a->value, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
}  // namespace

bool guardedCopy(const void* source, void* destination, size_t count) {
  if (!source || !destination) return false;
  CopyArgs a{static_cast<const volatile uint8_t*>(source), static_cast<volatile uint8_t*>(destination), count};
  return guard::callGuarded(copyBytes, &a) == 0;
}

bool guardedCompareExchange(volatile uint32_t* word, uint32_t expected, uint32_t value) {
  if (!word) return false;
  SwapArgs a{word, expected, value, false};
  return guard::callGuarded(swapWord, &a) == 0 && a.swapped;
}
}  // namespace ammo
