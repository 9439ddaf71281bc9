// Walks over the script heaps: old space, then young space, word by word.
#include <windows.h>

#include "spawn.h"
#include "engine.h"

namespace spawn {
namespace {
constexpr int kOldSpace = 5, kYoungSpace = 4;
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_EXECUTE_READWRITE;
constexpr uint64_t kChunk = 0x10000;  // bytes read at a time

// Kept between searches so that findObject need not allocate a chunk buffer each time; overlapping
// searches would overwrite each other's words.
std::vector<uint64_t> findBuffer;

uint64_t readU64(uint64_t address) {
  uint64_t v = 0;
  return readGuarded(address, &v, 8) ? v : 0;
}

bool query(uint64_t address, MEMORY_BASIC_INFORMATION* mi) {
  return VirtualQuery((const void*)(uintptr_t)address, mi, sizeof *mi) != 0;
}

// The pattern leads to a global holding a pointer into the space, and that pointer's allocation is
// walked region by region until another allocation begins. The budget is a reference, so what is
// used here is gone for the next space.
void walkSpace(int index, HeapVisitor visit, void* capture, std::vector<uint64_t>& buffer, uint64_t& budget) {
  const uint64_t global = spawn::patternAddress(index);
  if (!global) return;
  const uint64_t inside = readU64(global);
  if (!inside) return;
  MEMORY_BASIC_INFORMATION mi{};
  if (!query(inside, &mi)) return;
  const uint64_t allocation = (uint64_t)(uintptr_t)mi.AllocationBase;
  // The pointer may lie in the middle of the space, so the query is repeated at the allocation's
  // start; otherwise the regions before it would be missed.
  if (!query(allocation, &mi)) return;
  while ((uint64_t)(uintptr_t)mi.AllocationBase == allocation && budget > 0) {
    const uint64_t base = (uint64_t)(uintptr_t)mi.BaseAddress;
    if (mi.State == MEM_COMMIT && (mi.Protect & kWritable)) {
      const uint64_t n = budget < mi.RegionSize ? budget : mi.RegionSize;
      budget -= n;
      for (uint64_t at = 0; at < n; at += kChunk) {
        // A region of 0x18000 bytes is read as 0x10000 and then 0x8000. A chunk that cannot be
        // read is skipped, though the budget has already paid for it.
        const uint64_t part = n - at < kChunk ? n - at : kChunk;
        buffer.resize(part / 8);
        if (readGuarded(base + at, buffer.data(), part))
          for (size_t i = 0; i < buffer.size(); ++i) visit(capture, base + at + i * 8, buffer[i] & kLow56);
      }
    }
    if (!query(base + mi.RegionSize, &mi)) return;
  }
}

// A hit is a word equal to the wanted type whose reference at refOffset points to an object of one
// of the tokens' types. The visitor cannot stop the walk, so after the first hit it returns at
// once for each later word.
void visitFind(void* capture, uint64_t address, uint64_t word) {
  FindRequest& r = *(FindRequest*)capture;
  if (r.out || word != r.wantedType) return;
  const uint64_t ref = readU64(address + r.refOffset);
  if (!ref) return;
  uint64_t types = 0;
  if (!readGuarded(r.module + kProgramTypes, &types, 8) || !types) return;
  uint64_t header = 0;
  if (!readGuarded(ref, &header, 8)) return;
  header &= kLow56;
  for (uint32_t token : r.tokens)
    if (header == types + (uint64_t)token * kRecordSize) {
      r.out = address;
      return;
    }
}
}  // namespace

void walkHeaps(HeapVisitor visit, void* capture, std::vector<uint64_t>& buffer, uint64_t budget) {
  walkSpace(kOldSpace, visit, capture, buffer, budget);
  walkSpace(kYoungSpace, visit, capture, buffer, budget);
}

uint64_t findObject(FindRequest& request) {
  walkHeaps(visitFind, &request, findBuffer);
  return request.out;
}
}  // namespace spawn
