// memRead / memWrite and the range check they share with hookInstall.
#include "mem.h"

#include <cstring>

#include "core.h"
#include "torvalen.h"

namespace mem {
bool rangeOk(const void* address, size_t n, DWORD wanted) {
  const uintptr_t from = (uintptr_t)address;
  // The last test refuses a range that wraps past the top of the address space.
  if (!address || n == 0 || n > kMaxCopy || from + n < from) return false;
  if (from < kLowest || from + n - 1 > kHighest) return false;
  const uintptr_t end = from + n;
  // A range may span regions with different protection, so each one is queried until end is
  // reached.
  for (uintptr_t at = from; at < end;) {
    MEMORY_BASIC_INFORMATION mbi;
    if (!VirtualQuery((const void*)at, &mbi, sizeof mbi)) return false;
    if (mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || !(mbi.Protect & wanted))
      return false;
    const uintptr_t next = (uintptr_t)mbi.BaseAddress + mbi.RegionSize;
    if (next <= at) return false;
    at = next;
  }
  return true;
}

int copyGuarded(void* to, const void* from, size_t n) {
  // The core call reports 0 for success; this turns it into the 1 that plugins expect.
  return core::copyGuarded(to, from, n) == 0 ? 1 : 0;
}
}  // namespace mem

TORVALEN_API int memRead(const void* address, void* out, size_t n) {
  // Protection can change after the range check, so the copy still runs guarded.
  if (!out || !mem::rangeOk(address, n, mem::kReadable)) return 0;
  return mem::copyGuarded(out, address, n);
}

TORVALEN_API int memWrite(void* address, const void* in, size_t n) {
  // kWritable has no executable protections, so a write to a code page is refused.
  if (core::standingDown() || !in || !mem::rangeOk(address, n, mem::kWritable)) return 0;
  return mem::copyGuarded(address, in, n);
}
