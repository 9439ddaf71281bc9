#include "near_alloc.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nearmem {
namespace {

constexpr size_t kBlockSize = 0x10000;
constexpr uintptr_t kReach = 0x7FFF0000;  // keeps rel32 from anywhere in a block valid

struct Block {
  uint8_t* base;
  void* freeHead;   // free slots are linked through their first word
  size_t used;
};

std::vector<Block> blocks;

uintptr_t alignDown(uintptr_t v, uintptr_t a) { return v / a * a; }
uintptr_t alignUp(uintptr_t v, uintptr_t a) { return (v + a - 1) / a * a; }

void* tryAlloc(uintptr_t at) {
  return VirtualAlloc(reinterpret_cast<void*>(at), kBlockSize, MEM_RESERVE | MEM_COMMIT,
                      PAGE_EXECUTE_READWRITE);
}

// Probes free regions below, then above, the target.
uint8_t* allocNear(uintptr_t target, uintptr_t lo, uintptr_t hi, uintptr_t gran) {
  MEMORY_BASIC_INFORMATION mbi;
  uintptr_t addr = alignDown(target, gran);
  while (addr >= lo && addr >= gran) {
    if (!VirtualQuery(reinterpret_cast<void*>(addr), &mbi, sizeof mbi)) break;
    uintptr_t base = reinterpret_cast<uintptr_t>(mbi.BaseAddress);
    uintptr_t end = base + mbi.RegionSize;
    if (mbi.State == MEM_FREE && end - base >= kBlockSize) {
      uintptr_t cand = alignDown(std::min(addr, end - kBlockSize), gran);
      if (cand >= base && cand >= lo)
        if (void* p = tryAlloc(cand)) return static_cast<uint8_t*>(p);
    }
    uintptr_t below = mbi.State == MEM_FREE ? base : reinterpret_cast<uintptr_t>(mbi.AllocationBase);
    if (below < gran || below > addr) break;
    addr = alignDown(below - 1, gran);
  }
  addr = alignDown(target, gran);
  while (addr <= hi) {
    if (!VirtualQuery(reinterpret_cast<void*>(addr), &mbi, sizeof mbi)) break;
    uintptr_t base = reinterpret_cast<uintptr_t>(mbi.BaseAddress);
    uintptr_t end = base + mbi.RegionSize;
    if (mbi.State == MEM_FREE) {
      uintptr_t cand = alignUp(std::max(addr, base), gran);
      if (cand + kBlockSize <= end && cand <= hi)
        if (void* p = tryAlloc(cand)) return static_cast<uint8_t*>(p);
    }
    uintptr_t next = alignUp(end, gran);
    if (next <= addr) break;
    addr = next;
  }
  return nullptr;
}

}  // namespace

void* allocSlot(void* targetPtr) {
  uintptr_t target = reinterpret_cast<uintptr_t>(targetPtr);
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  uintptr_t gran = si.dwAllocationGranularity ? si.dwAllocationGranularity : kBlockSize;
  uintptr_t minApp = reinterpret_cast<uintptr_t>(si.lpMinimumApplicationAddress);
  uintptr_t maxApp = reinterpret_cast<uintptr_t>(si.lpMaximumApplicationAddress);
  uintptr_t lo = target > minApp + kReach ? target - kReach : minApp;
  uintptr_t hi = target < maxApp - kReach ? target + kReach - kBlockSize : maxApp - kBlockSize;
  lo = alignUp(lo, gran);

  Block* blk = nullptr;
  for (Block& b : blocks) {
    uintptr_t base = reinterpret_cast<uintptr_t>(b.base);
    if (b.freeHead && base >= lo && base <= hi) {
      blk = &b;
      break;
    }
  }
  if (!blk) {
    uint8_t* base = allocNear(target, lo, hi, gran);
    if (!base) return nullptr;
    Block b{base, nullptr, 0};
    for (size_t off = kBlockSize; off >= kSlotSize; off -= kSlotSize) {
      void* slot = base + off - kSlotSize;
      *static_cast<void**>(slot) = b.freeHead;
      b.freeHead = slot;
    }
    blocks.push_back(b);
    blk = &blocks.back();
  }
  void* slot = blk->freeHead;
  blk->freeHead = *static_cast<void**>(slot);
  ++blk->used;
  return slot;
}

void freeSlot(void* slot) {
  auto* p = static_cast<uint8_t*>(slot);
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block& b = blocks[i];
    if (p < b.base || p >= b.base + kBlockSize) continue;
    *static_cast<void**>(slot) = b.freeHead;
    b.freeHead = slot;
    if (--b.used == 0) {
      VirtualFree(b.base, 0, MEM_RELEASE);
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

void freeAll() {
  for (Block& b : blocks) VirtualFree(b.base, 0, MEM_RELEASE);
  blocks.clear();
}

}  // namespace nearmem
