// The game's script thread as the hook reaches it: the TLS slot, the current
// program, its task types and the handle pool.
#include <cstring>
#include <vector>

#include "core.h"
#include "spawn.h"

namespace spawn {
namespace {
constexpr int kSlots = 128;
constexpr uint32_t kMaxRanges = 64;
constexpr uint32_t kBlock = 4096;

// -1 until a probe succeeds; tlsBlock and currentScriptThread share it.
int32_t cachedSlot = -1;
// Remembers one successful lookup, valid only for the same program and key.
struct TypeCache {
  uint64_t program = 0, key = 0;
  uint32_t token = 0;
  bool used = false;
} typeCache;
std::vector<uint8_t> recordBuffer;

// The thread environment block's thread-local storage pointer.
uint64_t tlsArray() {
  uint64_t v;
  asm volatile("movq %%gs:0x58, %0" : "=r"(v));
  return v;
}

uint64_t readU64(uint64_t address) {
  uint64_t v = 0;
  return readGuarded(address, &v, 8) ? v : 0;
}

struct VirtualCall {
  uint64_t fn, thread, result;
};
// Runs under core::callGuarded, because the thread and its function table were only read, not
// proven to be what they seem.
void callSlot4(void* p) {
  VirtualCall* c = (VirtualCall*)p;
  c->result = ((uint64_t(*)(uint64_t))(uintptr_t)c->fn)(c->thread);
}

struct PoolLookup {
  uint32_t handle;
  uint64_t result;
};
// Bits 4 to 27 of the handle are the pool index: handle 0x1234 gives entry 0x123. Each early
// return leaves the result at 0, which the caller takes as no object.
void lookUp(void* p) {
  PoolLookup* l = (PoolLookup*)p;
  const uint64_t tls = tlsBlock();
  if (!tls) return;
  const uint64_t pool = readU64(tls + kTlsPool);
  if (!pool) return;
  uint64_t base = 0;
  uint32_t size = 0;
  if (!readGuarded(pool + kPoolEntries, &base, 8) || !readGuarded(pool + kPoolEntrySize, &size, 4)) return;
  const uint64_t index = (l->handle >> 4) & 0xFFFFFF;
  uint64_t word = 0;
  if (!readGuarded(base + index * size, &word, 8)) return;
  l->result = word & kLow56;
}
}  // namespace

// Follows slot, TLS block, thread and function table, and returns the program that the table's
// fifth entry (0x20 / 8 = 4) answers, or 0 when a link fails. Both the table and the function must
// lie in the game image before the call is made, since most slots hold unrelated data.
uint64_t probeTlsSlot(int32_t slot) {
  if (slot < 0) return 0;
  const uint64_t array = tlsArray();
  if (!array) return 0;
  const uint64_t tls = readU64(array + (uint64_t)slot * 8);
  if (!tls) return 0;
  const uint64_t thread = readU64(tls + kTlsThread);
  if (!thread) return 0;
  const uint64_t table = readU64(thread);
  if (!inGameImage(table)) return 0;
  const uint64_t fn = readU64(table + 0x20);
  if (!inGameImage(fn)) return 0;
  VirtualCall call{fn, thread, 0};
  if (core::callGuarded(callSlot4, &call)) return 0;
  const uint64_t program = call.result;
  if (!program) return 0;
  uint32_t count = 0;
  uint64_t ranges = 0;
  // A real program must have at least one type range, and the first must be readable; this rejects
  // a chance value that passed the earlier tests.
  if (!readGuarded(program + kProgramRangeCount, &count, 4) || !count) return 0;
  if (!readGuarded(program + kProgramRanges, &ranges, 8)) return 0;
  if (ranges < 0x10000 || ranges + kRangeSize < ranges) return 0;
  if (!readable(ranges, kRangeSize)) return 0;
  return program;
}

// Returns the program, not the thread. The cached slot is probed again on each call, and when it
// fails all 128 slots are searched, so the answer can be 0 even after earlier successes.
uint64_t currentScriptThread() {
  if (cachedSlot >= 0)
    if (uint64_t program = probeTlsSlot(cachedSlot)) return program;
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    const uint64_t program = probeTlsSlot(slot);
    if (!program) continue;
    if (slot != cachedSlot) core::log("the game's TLS slot is %d", slot);
    cachedSlot = slot;
    return program;
  }
  return 0;
}

// Searches only while no slot is known; after that it reads the cached slot without probing it
// again.
uint64_t tlsBlock() {
  if (cachedSlot < 0) currentScriptThread();
  if (cachedSlot < 0) return 0;
  const uint64_t array = tlsArray();
  return array ? readU64(array + (uint64_t)cachedSlot * 8) : 0;
}

int32_t cachedTlsSlot() { return cachedSlot; }

// Finds the token whose type record carries the key, or 0. Only hits are cached, so a key that is
// absent costs a full scan on every call.
uint32_t taskType(uint64_t key) {
  const uint64_t program = currentScriptThread();
  if (!program) return 0;
  if (typeCache.used && typeCache.program == program && typeCache.key == key) return typeCache.token;
  uint64_t ranges = 0;
  uint32_t count = 0;
  if (!readGuarded(program + kProgramRanges, &ranges, 8) || !readGuarded(program + kProgramRangeCount, &count, 4))
    return 0;
  if (recordBuffer.size() < kBlock * kRecordSize) recordBuffer.resize(kBlock * kRecordSize);
  // The cap bounds the scan if the count read from memory is wrong.
  for (uint32_t i = 0; i < count && i < kMaxRanges; ++i) {
    TypeRange range{};
    if (!readGuarded(ranges + i * kRangeSize, &range, kRangeSize)) continue;
    uint64_t types = 0;
    if (!readGuarded(range.module + kProgramTypes, &types, 8) || range.first >= range.end) continue;
    for (uint32_t token = range.first; token < range.end;) {
      // Records are read in blocks: a range of 5000 tokens takes one read of 4096 and one of 904.
      // Tokens count from range.first, so the first record of the range belongs to that token and
      // not to 0.
      const uint32_t n = range.end - token < kBlock ? range.end - token : kBlock;
      // A failed block gives up this range only; the outer loop goes on with the next.
      if (!readGuarded(types + (uint64_t)(token - range.first) * kRecordSize, recordBuffer.data(), n * kRecordSize))
        break;
      for (uint32_t k = 0; k < n; ++k) {
        uint64_t recordKey;
        memcpy(&recordKey, recordBuffer.data() + k * kRecordSize + kRecordKey, 8);
        if (recordKey != key) continue;
        typeCache = {program, key, token + k, true};
        return token + k;
      }
      token += n;
    }
  }
  return 0;
}

// A fault during the lookup gives 0, the same as an empty entry.
uint64_t taskObject(uint32_t handle) {
  PoolLookup l{handle, 0};
  if (core::callGuarded(lookUp, &l)) return 0;
  return l.result;
}
}  // namespace spawn
