// Typed reads and writes of game memory and the type helpers.
#include "flowmem.h"

#include <cstdio>
#include <vector>

namespace flow {
namespace {
// Puts guarded access under all memory reads, so a bad address gives 0 or false, and builds the
// type and module lookups on top. The buffer is shared by heap scans, which pass it to walkHeaps.
std::vector<uint64_t> scanBuffer;
}

// A failed read and a stored 0 look the same to the caller, here and in the wider reads.
uint8_t readU8(uint64_t address) {
  uint8_t v = 0;
  return spawn::readGuarded(address, &v, 1) ? v : 0;
}

uint32_t readU32(uint64_t address) {
  uint32_t v = 0;
  return spawn::readGuarded(address, &v, 4) ? v : 0;
}

uint64_t readU64(uint64_t address) {
  uint64_t v = 0;
  return spawn::readGuarded(address, &v, 8) ? v : 0;
}

bool writeGuarded(uint64_t address, const void* data, uint64_t length) {
  if (!spawn::readable(address, length)) return false;
  return spawn::copyGuarded((void*)(uintptr_t)address, data, length);
}

// Computes an address only; the token is not checked against the table's size.
uint64_t typeRecord(uint64_t module, uint32_t token) {
  const uint64_t types = readU64(module + spawn::kProgramTypes);
  return types ? types + (uint64_t)token * spawn::kRecordSize : 0;
}

bool isType(uint64_t object, uint64_t record) {
  return object && (readU64(object) & spawn::kLow56) == record;
}

std::string typeText(uint64_t object) {
  const uint64_t record = readU64(object) & spawn::kLow56;
  if (!record) return {};
  const uint64_t module = readU64(record + spawn::kRecordModule);
  const uint32_t token = readU32(record + spawn::kRecordToken);
  // The record's module and token must lead back to the same record, which rejects words that
  // merely look like objects.
  if (!module || typeRecord(module, token) != record) return {};
  char text[32];
  snprintf(text, sizeof text, "%08X:T%u", readU32(module + spawn::kProgramHash), token);
  return text;
}

uint64_t moduleByHash(uint64_t program, uint32_t hash) {
  const uint64_t ranges = readU64(program + spawn::kProgramRanges);
  const uint32_t count = readU32(program + spawn::kProgramRangeCount);
  if (!ranges) return 0;
  for (uint32_t i = 0; i < count && i < 512; ++i) {
    spawn::TypeRange r{};
    if (!spawn::readGuarded(ranges + i * spawn::kRangeSize, &r, spawn::kRangeSize)) continue;
    // The first entry with this hash decides: if its module is absent or carries another hash, the
    // search ends with 0.
    if (r.hash == hash) return r.module && readU32(r.module + spawn::kProgramHash) == hash ? r.module : 0;
  }
  return 0;
}

void scanHeaps(spawn::HeapVisitor visit, void* capture) { spawn::walkHeaps(visit, capture, scanBuffer); }
}  // namespace flow
