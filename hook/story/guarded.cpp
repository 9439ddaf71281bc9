// Guarded reads of game memory: a page test, then a copy behind a fault guard.
#include <windows.h>

#include <cstring>

#include "core.h"
#include "image.h"
#include "spawn.h"

namespace spawn {
namespace {
// The mask holds every PAGE_ protection bit that allows reading; PAGE_NOACCESS (0x01) and
// execute-only PAGE_EXECUTE (0x10) are left out.
constexpr DWORD kReadable = 0xEE;
constexpr DWORD kNoAccess = PAGE_NOACCESS | PAGE_GUARD;

bool pageOk(const MEMORY_BASIC_INFORMATION& mi) {
  return mi.State == MEM_COMMIT && !(mi.Protect & kNoAccess) && (mi.Protect & kReadable);
}
}  // namespace

// Walks region by region and needs every page of the range to pass. An address below 0x10000 or a
// range that wraps past the top of the address space is refused.
bool readable(uint64_t address, uint64_t length) {
  if (address < 0x10000) return false;
  const uint64_t end = address + length;
  if (end < address) return false;
  uint64_t page = address & ~0xFFFull;
  // Zero length at a page start passes without a query; elsewhere the do loop still tests the one
  // page.
  if (length == 0) {
    if (page == address) return true;
  }
  do {
    MEMORY_BASIC_INFORMATION mi{};
    if (!VirtualQuery((const void*)(uintptr_t)page, &mi, sizeof mi)) return false;
    if (!pageOk(mi)) return false;
    // A region is alike throughout: go on from its end.
    uint64_t next = (uint64_t)(uintptr_t)mi.BaseAddress + mi.RegionSize;
    if (next <= page) return false;
    page = next;
  } while (page < end);
  return true;
}

bool copyGuarded(void* to, const void* from, uint64_t length) {
  if (length == 0) return true;
  return core::copyGuarded(to, from, (size_t)length) == 0;
}

// The page test can go stale before the copy, as another thread may free the memory, so the copy
// keeps its own fault guard.
bool readGuarded(uint64_t address, void* out, uint64_t length) {
  if (!readable(address, length)) return false;
  return copyGuarded(out, (const void*)(uintptr_t)address, length);
}

bool inGameImage(uint64_t address) {
  const uint64_t base = (uint64_t)(uintptr_t)image::base();
  if (!base) return false;
  uint32_t ntOffset = 0, size = 0;
  // 0x3C holds the offset of the PE header, and 0x50 into that header is SizeOfImage.
  if (!readGuarded(base + 0x3C, &ntOffset, 4)) return false;
  if (!readGuarded(base + ntOffset + 0x50, &size, 4)) return false;
  return address >= base && address < base + size;
}
}  // namespace spawn
