/*
 * Reads, writes and patches memory, with each raw access run through guard::callGuarded so that a
 * fault comes back as false. Arguments travel in a small struct because the guarded callback takes
 * a single pointer. Code patches use the same exchange as data, wrapped in a protection change.
 */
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

struct Exchange {
  volatile LONG64* word;
  uint64_t mask, expect, want;
  bool done;
};
void runExchange(void* arg) {
  Exchange* x = static_cast<Exchange*>(arg);
  LONG64 seen = *x->word;
  // Another writer of the other bytes of the word: a few more tries.
  for (int tries = 0; tries < 16; ++tries) {
    // Compares only the masked bytes; a mismatch leaves `done` false and the word unwritten.
    if (((uint64_t)seen & x->mask) != x->expect) return;
    const LONG64 next = (LONG64)(((uint64_t)seen & ~x->mask) | x->want);
    const LONG64 was = InterlockedCompareExchange64(x->word, next, seen);
    if (was == seen) {
      x->done = true;
      return;
    }
    seen = was;
  }
}
}  // namespace

bool copy(void* to, const void* from, size_t n) {
  Copy c{to, from, n};
  return guard::callGuarded(runCopy, &c) == 0;
}

bool exchange(void* at, const void* expect, const void* bytes, size_t n) {
  // At 0x1006 with n = 3, word is 0x1000 and shift is 6; 6 + 3 exceeds 8, so it is refused, while
  // n = 2 fits.
  const uintptr_t a = (uintptr_t)at, word = a & ~(uintptr_t)7;
  const size_t shift = a - word;
  if (n == 0 || shift + n > 8) return false;
  Exchange x{(volatile LONG64*)word, 0, 0, 0, false};
  for (size_t i = 0; i < n; ++i) {
    const unsigned bit = 8 * (unsigned)(shift + i);
    x.mask |= 0xFFull << bit;
    x.expect |= (uint64_t)static_cast<const uint8_t*>(expect)[i] << bit;
    x.want |= (uint64_t)static_cast<const uint8_t*>(bytes)[i] << bit;
  }
  return guard::callGuarded(runExchange, &x) == 0 && x.done;
}

bool swapCode(void* at, const void* expect, const void* bytes, size_t n) {
  void* const word = (void*)((uintptr_t)at & ~(uintptr_t)7);
  DWORD old = 0;
  if (!VirtualProtect(word, 8, PAGE_EXECUTE_READWRITE, &old)) return false;
  // The result is held so that the old protection comes back even when the exchange fails.
  const bool ok = exchange(at, expect, bytes, n);
  DWORD ignored = 0;
  VirtualProtect(word, 8, old, &ignored);
  FlushInstructionCache(GetCurrentProcess(), word, 8);
  return ok;
}

}  // namespace weathermem
