#include "core/readable.h"

#include <windows.h>

#include "common/guard/guard.h"

namespace carry {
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
}  // namespace

bool guardedCopy(const void* source, void* destination, size_t count) {
  if (!source || !destination) return false;
  CopyArgs a{static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination), count};
  return guard::callGuarded(copyBlock, &a) == 0;
}

bool isReadable(const void* address, size_t length) {
  const uintptr_t start = (uintptr_t)address;
  if (start <= 0xFFFF) return false;
  const uintptr_t end = start + length;
  if (end < start) return false;
  const DWORD kRead = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                      PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  uintptr_t p = start;
  do {
    MEMORY_BASIC_INFORMATION mi{};
    if (!VirtualQuery((const void*)p, &mi, sizeof mi)) return false;
    if (mi.State != MEM_COMMIT) return false;
    if (mi.Protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
    if (!(mi.Protect & kRead)) return false;
    const uintptr_t next = (uintptr_t)mi.BaseAddress + mi.RegionSize;
    if (next <= p) return false;
    p = next;
  } while (p < end);
  return true;
}

}  // namespace carry
