/*
 * Builds script programs, threads, a handle pool and two bump-allocated heaps as raw memory laid
 * out by the smlayout offsets. start must run first; attachThread then points an OS thread's TLS
 * block at the pool and a script thread, from which callingProgram finds the program. Tokens
 * resolve to type records through a program's import ranges, which the import functions rewrite.
 * collect moves pinned objects and leaves a forwarding trail that handle lookups follow. One
 * non-recursive mutex guards heaps, handles and pins, so code already holding it uses the Locked
 * helpers.
 */
#include "testgame/scriptmachine.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "testgame/engine.h"
#include "testgame/scriptmachine_layout.h"
#include "testgame/words.h"

using namespace smlayout;

// The index of this module's own TLS slot, which selects its block in the thread's TLS array.
extern "C" ULONG _tls_index;
extern "C" uint64_t tgThreadProgram(uint64_t thread);

// The script thread type's function table; entry 4 gives the current program.
extern "C" void* const tgThreadTable[8] = {nullptr, nullptr, nullptr, nullptr, (void*)&tgThreadProgram,
                                          nullptr, nullptr, nullptr};

extern "C" uint64_t tgThreadProgram(uint64_t thread) { return *(uint64_t*)(thread + kThreadRoot); }

namespace machine {
namespace {
std::mutex mutex;
uint8_t* coreLib = nullptr;
uint8_t* taskLibrary = nullptr;
std::map<int32_t, uint8_t*> programs, threads;
uint8_t* poolObject = nullptr;
uint64_t* entries = nullptr;  // kEntrySize / 8 words each
uint32_t nextIndex = 1;
uint32_t gcCount = 0;
uint8_t *young = nullptr, *old = nullptr;
uint64_t youngUsed = 0, oldUsed = 0;
// Filled by allocate with the rounded size, so collect knows how many bytes to copy.
std::unordered_map<uint64_t, uint64_t> sizes;        // object -> size
std::map<std::pair<int32_t, uint32_t>, std::vector<uint8_t>> droppedRanges;  // (thread, hash) -> its range
std::unordered_map<uint32_t, uint32_t> forwarded;    // handle -> its next handle
// A pin: its record and the handle it holds (a record left behind may be reused for another pin).
struct Pin {
  void* record;
  uint32_t handle;
};
std::vector<Pin> pins;
uint64_t pinCalls = 0, unpinCalls = 0;
// Stays at this value until attachThread first finds a TLS block.
ULONG slotSeen = 0xFFFFFFFF;

template <class T>
void put(uint8_t* at, uint64_t offset, T v) {
  memcpy(at + offset, &v, sizeof v);
}
using words::get;

// The mapping is one-to-one, so different inputs give different keys, and the same salt and index
// give the same key on every run.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint8_t* zeroed(size_t n) {
  uint8_t* p = new uint8_t[n];
  memset(p, 0, n);
  return p;
}

// Programs and libraries share this layout: a hash, a type table, and records that point back to
// their module. The range count stays zero until a caller fills in imports.
uint8_t* module(uint32_t hash, uint32_t records, uint64_t salt) {
  uint8_t* m = zeroed(kProgramSize);
  uint8_t* types = zeroed(records * kRecordSize);
  put<uint32_t>(m, kProgramHash, hash);
  put<uint64_t>(m, kProgramTypes, (uint64_t)(uintptr_t)types);
  for (uint32_t i = 0; i < records; ++i) {
    uint8_t* r = types + i * kRecordSize;
    put<uint64_t>(r, kRecordKey, mix(salt + i));
    put<uint32_t>(r, kRecordToken, i);
    put<uint64_t>(r, kRecordModule, (uint64_t)(uintptr_t)m);
  }
  return m;
}

void setKey(uint8_t* m, uint32_t index, uint64_t key) {
  uint8_t* types = (uint8_t*)(uintptr_t)get<uint64_t>((uint64_t)(uintptr_t)m + kProgramTypes);
  put<uint64_t>(types + index * kRecordSize, kRecordKey, key);
}

// The end token is exclusive: first 200 with 12 records covers 200 to 211.
void range(uint8_t* at, const uint8_t* m, uint32_t first, uint32_t end) {
  put<uint64_t>(at, kRangeModule, (uint64_t)(uintptr_t)m);
  put<uint32_t>(at, kRangeHash, get<uint32_t>((uint64_t)(uintptr_t)m + kProgramHash));
  put<uint32_t>(at, kRangeFirst, first);
  put<uint32_t>(at, kRangeEnd, end);
}

uint64_t allocate(uint8_t* space, uint64_t& used, uint64_t record, uint64_t size) {
  // Rounds up to 16 bytes, so a request for 0x28 takes 0x30 and the next object stays aligned.
  size = (size + 15) & ~15ull;
  if (used + size > kSpaceSize) return 0;
  uint8_t* at = space + used;
  used += size;
  memset(at, 0, size);
  // The header is the type record's address with the tag in the top byte; readers must mask that
  // byte off.
  put<uint64_t>(at, 0, record | kHeaderTag);
  sizes[(uint64_t)(uintptr_t)at] = size;
  return (uint64_t)(uintptr_t)at;
}

uint32_t handleLocked(uint64_t object) {
  // Indexes start at 1 and are not handed out again, so 1023 handles can be made and 0 is free to
  // mean failure.
  if (nextIndex >= kEntryCount) return 0;
  const uint32_t index = nextIndex++;
  entries[index * (kEntrySize / 8)] = object | kEntryTag;
  // Index 3 made after 18 collections gives 0x30 | 2 = 0x32.
  return (index << 4) | (gcCount & 0xF);
}

uint32_t followLocked(uint32_t handle) {
  // The walk ends because a moved handle has a higher index than the one it replaces. Keys are
  // whole handles, low four bits included.
  for (auto it = forwarded.find(handle); it != forwarded.end(); it = forwarded.find(handle)) handle = it->second;
  return handle;
}

uint64_t objectLocked(uint32_t handle) {
  // Drops the four collection bits before indexing; index 0 is never a real entry.
  const uint32_t index = (followLocked(handle) >> 4) & 0xFFFFFF;
  if (!index || index >= kEntryCount) return 0;
  // The mask strips the entry tag. An entry cleared by collect yields 0.
  return entries[index * (kEntrySize / 8)] & 0x00FFFFFFFFFFFFFFull;
}
}  // namespace

// Holds the mutex throughout, so it calls allocate directly; newObject would lock again. The
// libraries come first because programs and the first heap objects refer to their records.
void start(uint32_t cutRecord) {
  std::lock_guard<std::mutex> lock(mutex);
  coreLib = module(kCoreLibHash, kCoreLibRecords, 0x1000);
  taskLibrary = module(kTaskLibHash, kTaskLibRecords, 0x2000);
  setKey(taskLibrary, kPedRecord, kPedKey);
  setKey(taskLibrary, kVehicleRecord, kVehicleKey);
  setKey(taskLibrary, kObjectRecord, kObjectKey);
  setKey(taskLibrary, kGiveRecord, kGiveKey);
  for (const ProgramPlan& p : kPrograms) {
    uint8_t* prog = module(p.hash, 1, p.hash);
    uint8_t* ranges = zeroed(2 * kRangeSize);
    range(ranges, coreLib, kCoreFirst, kCoreFirst + kCoreLibRecords);
    // With cutRecord 7, thread 12's task range is 200 to 206, so token 207 and those after it find
    // no task record. Zero keeps all 12 records.
    range(ranges + kRangeSize, taskLibrary, p.taskFirst, p.taskFirst + (cutRecord ? cutRecord : kTaskLibRecords));
    put<uint32_t>(prog, kProgramRangeCount, 2);
    put<uint64_t>(prog, kProgramRanges, (uint64_t)(uintptr_t)ranges);
    programs[p.thread] = prog;
    uint8_t* t = zeroed(kThreadSize);
    put<uint64_t>(t, kThreadTable, (uint64_t)(uintptr_t)tgThreadTable);
    put<uint64_t>(t, kThreadRoot, (uint64_t)(uintptr_t)prog);
    put<uint64_t>(t, kThreadContext, (uint64_t)(uintptr_t)zeroed(kThreadContextSize));
    threads[p.thread] = t;
  }
  poolObject = (uint8_t*)VirtualAlloc(nullptr, kPoolSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  entries = (uint64_t*)VirtualAlloc(nullptr, kEntrySize * kEntryCount, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  put<uint64_t>(poolObject, kPoolEntries, (uint64_t)(uintptr_t)entries);
  put<uint32_t>(poolObject, kPoolEntrySize, kEntrySize);
  young = (uint8_t*)VirtualAlloc(nullptr, kSpaceSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  old = (uint8_t*)VirtualAlloc(nullptr, kSpaceSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  // The engine globals get an address 0x100 bytes into each space, not its base.
  tgEngineYoungSpace = (uint64_t)(uintptr_t)young + 0x100;
  tgEngineOldSpace = (uint64_t)(uintptr_t)old + 0x100;
  const uint64_t held = allocate(young, youngUsed, taskRecord(kHeldRecord), 0x20);
  const uint64_t holder = allocate(old, oldUsed, taskRecord(kHolderRecord), 0x60);
  // Leaves one old-space object referring to a young one from the outset.
  put<uint64_t>((uint8_t*)(uintptr_t)holder, kHolderRef, held);
}

void attachThread(int32_t id) {
  uint64_t array;
  // On 64-bit Windows gs:0x58 holds the calling thread's TLS array, so this must run on the thread
  // being attached.
  asm volatile("movq %%gs:0x58, %0" : "=r"(array));
  if (!array) return;
  uint8_t* block = *(uint8_t**)(uintptr_t)(array + (uint64_t)_tls_index * 8);
  if (!block) return;
  std::lock_guard<std::mutex> lock(mutex);
  slotSeen = _tls_index;
  auto t = threads.find(id);
  put<uint64_t>(block, kTlsPool, (uint64_t)(uintptr_t)poolObject);
  // An unknown id still gets the pool but a null thread, which makes callingProgram return 0.
  put<uint64_t>(block, kTlsThread, t == threads.end() ? 0 : (uint64_t)(uintptr_t)t->second);
}

uint64_t tlsBlock() {
  uint64_t array;
  asm volatile("movq %%gs:0x58, %0" : "=r"(array));
  return array ? *(uint64_t*)(uintptr_t)(array + (uint64_t)_tls_index * 8) : 0;
}

uint64_t callingProgram() {
  const uint64_t block = tlsBlock();
  if (!block) return 0;
  const uint64_t thread = get<uint64_t>(block + kTlsThread);
  return thread ? tgThreadProgram(thread) : 0;
}

uint64_t taskLib() { return (uint64_t)(uintptr_t)taskLibrary; }

// Takes no lock, so start can use it while holding the mutex. The index isn't checked and must be
// below kTaskLibRecords.
uint64_t taskRecord(uint32_t index) {
  return get<uint64_t>((uint64_t)(uintptr_t)taskLibrary + kProgramTypes) + index * kRecordSize;
}

// Reads the map without the lock; start fills it and must have finished.
uint64_t program(int32_t thread) {
  auto it = programs.find(thread);
  return it == programs.end() ? 0 : (uint64_t)(uintptr_t)it->second;
}

uint64_t scriptThread(int32_t thread) {
  auto it = threads.find(thread);
  return it == threads.end() ? 0 : (uint64_t)(uintptr_t)it->second;
}

// The first range holding the token wins. For thread 12's uncut program, token 204 misses the core
// range 1 to 40, falls in the task range at 200, and selects record 4, 544 bytes into the type
// table.
uint64_t recordOf(uint64_t prog, uint32_t token) {
  if (!prog) return 0;
  const uint32_t count = get<uint32_t>(prog + kProgramRangeCount);
  const uint64_t ranges = get<uint64_t>(prog + kProgramRanges);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t r = ranges + i * kRangeSize;
    const uint32_t first = get<uint32_t>(r + kRangeFirst), end = get<uint32_t>(r + kRangeEnd);
    if (token < first || token >= end) continue;
    const uint64_t m = get<uint64_t>(r + kRangeModule);
    return get<uint64_t>(m + kProgramTypes) + (token - first) * kRecordSize;
  }
  return 0;
}

uint64_t addImport(uint32_t hash, uint32_t records, uint32_t first) {
  std::lock_guard<std::mutex> lock(mutex);
  // A single module is shared by all programs, so its record addresses are the same whichever
  // program resolves the token.
  uint8_t* m = module(hash, records, hash);
  for (auto& [id, prog] : programs) {
    const uint64_t p = (uint64_t)(uintptr_t)prog;
    const uint32_t count = get<uint32_t>(p + kProgramRangeCount);
    // The array has no spare room, so each program gets a larger copy with the new range last.
    uint8_t* ranges = zeroed((count + 1) * kRangeSize);
    memcpy(ranges, (const void*)(uintptr_t)get<uint64_t>(p + kProgramRanges), count * kRangeSize);
    range(ranges + count * kRangeSize, m, first, first + records);
    put<uint32_t>(prog, kProgramRangeCount, count + 1);
    put<uint64_t>(prog, kProgramRanges, (uint64_t)(uintptr_t)ranges);
  }
  return (uint64_t)(uintptr_t)m;
}

uint64_t importOf(uint32_t hash) {
  std::lock_guard<std::mutex> lock(mutex);
  for (auto& [id, prog] : programs) {
    const uint64_t p = (uint64_t)(uintptr_t)prog;
    const uint32_t count = get<uint32_t>(p + kProgramRangeCount);
    const uint64_t ranges = get<uint64_t>(p + kProgramRanges);
    // The module pointer is a range's first word, so reading at the range's own address returns
    // the module.
    for (uint32_t i = 0; i < count; ++i)
      if (get<uint32_t>(ranges + i * kRangeSize + kRangeHash) == hash) return get<uint64_t>(ranges + i * kRangeSize);
  }
  return 0;
}

void importOnlyTasks(bool on, bool lender, bool cut) {
  std::lock_guard<std::mutex> lock(mutex);
  static uint8_t* coreRanges = nullptr;
  if (!coreRanges) {
    // Built once and reused; the core library sees the task records from token 0x3000, apart from
    // the programs' own token numbers.
    coreRanges = zeroed(kRangeSize);
    range(coreRanges, taskLibrary, 0x3000, 0x3000 + kTaskLibRecords);
  }
  // Without a lender the count is 0, so a walk over the ranges finds nothing even though the
  // pointer may be set.
  put<uint32_t>(coreLib, kProgramRangeCount, on && lender ? 1 : 0);
  put<uint64_t>(coreLib, kProgramRanges, on ? (uint64_t)(uintptr_t)coreRanges : 0);
  for (auto& [id, prog] : programs) {
    const uint64_t p = (uint64_t)(uintptr_t)prog;
    const uint32_t count = get<uint32_t>(p + kProgramRangeCount);
    const uint64_t ranges = get<uint64_t>(p + kProgramRanges);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t r = ranges + i * kRangeSize;
      // Matches by module address, so only ranges onto the task library are resized.
      if (get<uint64_t>(r + kRangeModule) != (uint64_t)(uintptr_t)taskLibrary) continue;
      const uint32_t first = get<uint32_t>(r + kRangeFirst);
      // Cutting ends the range before record 4: thread 12 keeps tokens 200 to 203. Otherwise the
      // range spans all 12 records.
      put<uint32_t>((uint8_t*)(uintptr_t)r, kRangeEnd, first + (on && cut ? kPedRecord : kTaskLibRecords));
    }
  }
}

void dropImport(uint32_t hash) {
  std::lock_guard<std::mutex> lock(mutex);
  for (auto& [id, prog] : programs) {
    const uint64_t p = (uint64_t)(uintptr_t)prog;
    const uint32_t count = get<uint32_t>(p + kProgramRangeCount);
    uint8_t* ranges = (uint8_t*)(uintptr_t)get<uint64_t>(p + kProgramRanges);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* r = ranges + i * kRangeSize;
      if (get<uint32_t>((uint64_t)(uintptr_t)r + kRangeHash) != hash) continue;
      // The range is saved per program before the memmove overwrites it; restoreImport needs these
      // bytes to bring back the same tokens.
      droppedRanges[{id, hash}].assign(r, r + kRangeSize);
      // Closes the gap in place: with 5 ranges and a match at index 2, the last two move down.
      memmove(r, r + kRangeSize, (count - i - 1) * kRangeSize);
      put<uint32_t>(prog, kProgramRangeCount, count - 1);
      break;
    }
  }
}

void restoreImport(uint32_t hash) {
  std::lock_guard<std::mutex> lock(mutex);
  for (auto& [id, prog] : programs) {
    auto it = droppedRanges.find({id, hash});
    // A program that dropped nothing is skipped, so restoring without a drop changes nothing.
    if (it == droppedRanges.end()) continue;
    const uint64_t p = (uint64_t)(uintptr_t)prog;
    const uint32_t count = get<uint32_t>(p + kProgramRangeCount);
    uint8_t* ranges = zeroed((count + 1) * kRangeSize);
    memcpy(ranges, (const void*)(uintptr_t)get<uint64_t>(p + kProgramRanges), count * kRangeSize);
    // The range returns at the end of the array, not at its old position, but keeps its first and
    // end tokens.
    memcpy(ranges + count * kRangeSize, it->second.data(), kRangeSize);
    put<uint32_t>(prog, kProgramRangeCount, count + 1);
    put<uint64_t>(prog, kProgramRanges, (uint64_t)(uintptr_t)ranges);
    // Forgetting the saved copy keeps a second restore from adding the range twice.
    droppedRanges.erase(it);
  }
}

uint64_t newObject(uint64_t record, uint64_t size) {
  std::lock_guard<std::mutex> lock(mutex);
  return allocate(young, youngUsed, record, size);
}

uint64_t youngMark() {
  std::lock_guard<std::mutex> lock(mutex);
  return youngUsed;
}

void rewindYoung(uint64_t mark) {
  std::lock_guard<std::mutex> lock(mutex);
  // A mark at or past the current use has nothing to undo.
  if (mark >= youngUsed) return;
  // Only bytes and recorded sizes are undone here; handle entries and pins are not touched.
  memset(young + mark, 0, youngUsed - mark);
  const uint64_t from = (uint64_t)(uintptr_t)young + mark, end = (uint64_t)(uintptr_t)young + kSpaceSize;
  for (auto it = sizes.begin(); it != sizes.end();) {
    // erase returns the next element, so the iterator stays valid while entries are removed.
    if (it->first >= from && it->first < end) it = sizes.erase(it);
    else ++it;
  }
  youngUsed = mark;
}

// Tests the full extent of both spaces, including parts not yet handed out.
bool inSpaces(uint64_t a) {
  const uint64_t y = (uint64_t)(uintptr_t)young, o = (uint64_t)(uintptr_t)old;
  return (a >= y && a < y + kSpaceSize) || (a >= o && a < o + kSpaceSize);
}

uint64_t youngSpace() { return (uint64_t)(uintptr_t)young; }
uint64_t oldSpace() { return (uint64_t)(uintptr_t)old; }
uint64_t pool() { return (uint64_t)(uintptr_t)poolObject; }

uint32_t newHandle(uint64_t object) {
  std::lock_guard<std::mutex> lock(mutex);
  return handleLocked(object);
}

uint64_t objectOf(uint32_t handle) {
  std::lock_guard<std::mutex> lock(mutex);
  return objectLocked(handle);
}

uint32_t currentHandle(uint32_t handle) {
  std::lock_guard<std::mutex> lock(mutex);
  return followLocked(handle);
}

// Writes the handle at +0 and the object at +8 of the record. An address outside both spaces gets
// handle 0 and joins no list, so collect leaves it alone.
void pin(void* record, uint64_t object) {
  std::lock_guard<std::mutex> lock(mutex);
  ++pinCalls;
  uint32_t handle = 0;
  if (inSpaces(object)) {
    // Reuses an entry that already names the object before spending a new one; i starts at 1, so a
    // match is never 0.
    for (uint32_t i = 1; i < nextIndex && !handle; ++i)
      if ((entries[i * (kEntrySize / 8)] & 0x00FFFFFFFFFFFFFFull) == object) handle = (i << 4) | (gcCount & 0xF);
    if (!handle) handle = handleLocked(object);
  }
  memcpy(record, &handle, 4);
  memcpy((uint8_t*)record + 8, &object, 8);
  if (handle) pins.push_back({record, handle});
}

void unpin(void* record) {
  std::lock_guard<std::mutex> lock(mutex);
  ++unpinCalls;
  uint32_t handle;
  memcpy(&handle, record, 4);
  // Searches from the newest pin and needs both record and handle to match, because a reused
  // record address may still appear in an older pin.
  for (size_t i = pins.size(); i-- > 0;)
    if (pins[i].record == record && pins[i].handle == handle) {
      pins.erase(pins.begin() + (long)i);
      break;
    }
  // Clears the handle only; the object address at +8 remains.
  memset(record, 0, 4);
}

size_t pinned() {
  std::lock_guard<std::mutex> lock(mutex);
  return pins.size();
}

void collect() {
  std::lock_guard<std::mutex> lock(mutex);
  // Raised before any move, so new handles carry the new count in their low four bits.
  ++gcCount;
  put<uint32_t>(poolObject, kPoolGcCount, gcCount);
  put<uint32_t>(poolObject, kPoolCollections, gcCount);
  for (Pin& pin : pins) {
    const uint32_t handle = pin.handle;
    const uint64_t from = objectLocked(handle);
    if (!from) continue;
    // Objects with no recorded size are taken to be task-sized, 0x60 bytes.
    const uint64_t size = sizes.count(from) ? sizes[from] : kTaskSize;
    // Record 0 is a placeholder, since the copy below brings the real header along.
    const uint64_t to = allocate(young, youngUsed, 0, size);
    const uint32_t moved = to ? handleLocked(to) : 0;
    // When space or handles run out, the object keeps its place and its handle.
    if (!moved) continue;
    memcpy((void*)(uintptr_t)to, (const void*)(uintptr_t)from, size);
    // Zeroing the old copy makes a raw pointer kept across the collection read zeros instead of
    // stale data.
    memset((void*)(uintptr_t)from, 0, size);
    entries[((handle >> 4) & 0xFFFFFF) * (kEntrySize / 8)] = 0;
    // Handle 0x50, moved to entry 9 in the first collection, now leads to 0x91.
    forwarded[handle] = moved;
    pin.handle = moved;
    uint32_t held;
    memcpy(&held, pin.record, 4);
    // The record may have been reused for another pin, so it is rewritten only while it still
    // holds this pin's handle.
    if (held != handle) continue;
    memcpy(pin.record, &moved, 4);
    memcpy((uint8_t*)pin.record + 8, &to, 8);
  }
}

void dump(FILE* f) {
  std::lock_guard<std::mutex> lock(mutex);
  // Index 0 is skipped, so nextIndex - 1 is the number of handles made so far, including those
  // moved away from.
  fprintf(f, "story machine slot %lu gc %u handles %u\n", slotSeen, gcCount, nextIndex - 1);
  fprintf(f, "story pins %zu pin-calls %llu unpin-calls %llu\n", pins.size(), (unsigned long long)pinCalls,
          (unsigned long long)unpinCalls);
}
}  // namespace machine
