#include "common/guard/guard.h"
#include "weapons/ammo.h"

namespace ammo {
namespace {
struct CopyArgs {
  const uint8_t* from;
  uint8_t* to;
  size_t n;
};
// A block copy in which every aligned 8- and 4-byte value is read in one
// access and written in one: game threads read and write them meanwhile, and
// a value copied in pieces can be torn. The steps follow the source's
// alignment (the destination's when only it is aligned); the other side takes
// unaligned accesses where the two differ.
template <class T>
void copyWord(const uint8_t* from, uint8_t* to) {
  T v;
  if (((uintptr_t)from & (sizeof(T) - 1)) == 0)
    v = __atomic_load_n(reinterpret_cast<const T*>(from), __ATOMIC_RELAXED);
  else
    __builtin_memcpy(&v, from, sizeof(T));
  if (((uintptr_t)to & (sizeof(T) - 1)) == 0)
    __atomic_store_n(reinterpret_cast<T*>(to), v, __ATOMIC_RELAXED);
  else
    __builtin_memcpy(to, &v, sizeof(T));
}
void copyByte(const uint8_t* from, uint8_t* to) {
  *reinterpret_cast<volatile uint8_t*>(to) = *reinterpret_cast<const volatile uint8_t*>(from);
}
void copyBlock(void* p) {
  auto* a = static_cast<CopyArgs*>(p);
  const uint8_t* from = a->from;
  uint8_t* to = a->to;
  size_t n = a->n;
  const bool byDestination = ((uintptr_t)from & 3) != 0 && ((uintptr_t)to & 3) == 0;
  auto lead = [&] { return byDestination ? (uintptr_t)to : (uintptr_t)from; };
  for (; n && (lead() & 3); --n) copyByte(from++, to++);
  if (n >= 4 && (lead() & 7)) {
    copyWord<uint32_t>(from, to);
    from += 4, to += 4, n -= 4;
  }
  for (; n >= 8; from += 8, to += 8, n -= 8) copyWord<uint64_t>(from, to);
  if (n >= 4) {
    copyWord<uint32_t>(from, to);
    from += 4, to += 4, n -= 4;
  }
  for (; n; --n) copyByte(from++, to++);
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
  CopyArgs a{static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination), count};
  return guard::callGuarded(copyBlock, &a) == 0;
}

bool guardedCompareExchange(volatile uint32_t* word, uint32_t expected, uint32_t value) {
  if (!word) return false;
  SwapArgs a{word, expected, value, false};
  return guard::callGuarded(swapWord, &a) == 0 && a.swapped;
}
}  // namespace ammo
