// Guarded memory copies behind memRead, memWrite and hookInstall's check.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace mem {
constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;  // 0xEE
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY;                  // 0x0C
constexpr size_t kMaxCopy = 0x4000000;
// The user address range a copy may touch.
constexpr uintptr_t kLowest = 0x10000, kHighest = 0x7FFFFFFEFFFF;

// Whether [address, address + n) is all committed memory with one of the
// wanted protection bits (and neither PAGE_NOACCESS nor PAGE_GUARD).
bool rangeOk(const void* address, size_t n, DWORD wanted);
// Copies behind a fault guard; 1, or 0 when the copy faulted.
int copyGuarded(void* to, const void* from, size_t n);
}  // namespace mem
