// The wallet's own calls into the bound game code and reads of its memory,
// shared by its sources (binding, item additions, cash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace wallet {
// The game base taken at binding (0 before).
uintptr_t gameBase();
// Calls the routine at address with up to 10 integer arguments under the
// fault guard; false when it faulted (result then 0).
bool callAddress(uint64_t address, std::initializer_list<uint64_t> args, uint64_t* result);
// Reads game memory behind the readability test and the guard.
bool readGame(uint64_t address, void* out, size_t n);
// The transaction sequence number (0 when it can't be read).
uint32_t sequence();

// Calls made one after another until one faults: the rest are skipped and
// answer 0, and faulted tells afterwards.
struct Run {
  bool faulted = false;
  uint64_t call(uint32_t rva, std::initializer_list<uint64_t> args);
  uint64_t callAt(uint64_t address, std::initializer_list<uint64_t> args);
};
}  // namespace wallet
