// Copies the first instructions of a function into a trampoline, rewriting
// what depends on its address. Pure logic: addresses are plain numbers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace reloc {

constexpr size_t kPatchSize = 5;      // E9 rel32
constexpr size_t kMaxCode = 96;       // trampoline bytes, jump back included
constexpr size_t kMaxInsns = 8;

enum class Error { none, decode, unsupported, range };

struct Trampoline {
  uint8_t code[kMaxCode];
  size_t codeSize = 0;
  size_t patchSize = 0;               // bytes of the target the copy covers
  size_t count = 0;                   // instruction boundaries: target offset -> code offset
  uint8_t oldPos[kMaxInsns];
  uint8_t newPos[kMaxInsns];
};

// `src` holds `avail` readable bytes of the function at `srcAddr`; the
// trampoline will live at `dstAddr`.
Error build(const uint8_t* src, size_t avail, uint64_t srcAddr, uint64_t dstAddr, Trampoline& out);

// Absolute jump: FF 25 00000000 <addr>.
constexpr size_t kAbsJmpSize = 14;
void writeAbsJmp(uint8_t* p, uint64_t dest);

}  // namespace reloc
