#include "core/readable.h"

#include <windows.h>

namespace carry {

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
