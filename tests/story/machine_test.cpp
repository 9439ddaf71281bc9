// Guarded reads, the TLS slot, task types, handles and the heap walk, over the
// stand-in's script machine on this thread.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "flowmem.h"
#include "harness.h"
#include "story_fixture.h"
#include "testgame/scriptmachine.h"
#include "testgame/scriptmachine_layout.h"

using namespace smlayout;

namespace {
// On x64 Windows gs:0x30 holds the thread block's own linear address, so its other fields can then
// be reached through an ordinary pointer.
uint64_t teb() {
  uint64_t t;
  asm volatile("movq %%gs:0x30, %0" : "=r"(t));
  return t;
}
// Offset 0x58 holds this thread's array of TLS block pointers, one per module slot. It comes back
// as a reference so that a test can swap the array and put it back.
uint64_t& tlsPointer() { return *(uint64_t*)(uintptr_t)(teb() + 0x58); }
// A reference as well: storing a FakeProgram's address here makes it the current program until the
// saved root is written back.
uint64_t& rootOf12() { return *(uint64_t*)(uintptr_t)(machine::scriptThread(12) + kThreadRoot); }

struct Machine : ::testing::Test {
  static void SetUpTestSuite() { fixture::setUp(); }
};

// A program of its own: ranges over modules of records with the given keys.
struct FakeProgram {
  // Raw addresses of the inner buffers are stored in the ranges. Growing the outer vectors moves
  // the inner ones without moving their heap buffers, so those addresses stay good.
  std::vector<std::vector<uint8_t>> modules, tables;
  std::vector<uint8_t> program = std::vector<uint8_t>(kProgramSize);
  std::vector<uint8_t> ranges;
  // Appends one 24-byte range: module address at 0, first id at 16, end id at 20, the end
  // exclusive. add(2000, {7, want}) covers 2000 and 2001, and want has id 2001.
  void add(uint32_t first, const std::vector<uint64_t>& keys) {
    modules.emplace_back(kProgramSize);
    tables.emplace_back(keys.size() * kRecordSize);
    for (size_t i = 0; i < keys.size(); ++i) memcpy(tables.back().data() + i * kRecordSize + kRecordKey, &keys[i], 8);
    uint64_t t = (uint64_t)(uintptr_t)tables.back().data();
    memcpy(modules.back().data() + kProgramTypes, &t, 8);
    uint8_t r[24] = {};
    uint64_t m = (uint64_t)(uintptr_t)modules.back().data();
    uint32_t end = first + (uint32_t)keys.size();
    memcpy(r, &m, 8);
    memcpy(r + 16, &first, 4);
    memcpy(r + 20, &end, 4);
    ranges.insert(ranges.end(), r, r + 24);
  }
  // Call it after the last add: it stores the address of the ranges buffer, which a further add
  // may reallocate. The result is good only while this object lives.
  uint64_t finish() {
    uint32_t n = (uint32_t)(ranges.size() / 24);
    uint64_t t = (uint64_t)(uintptr_t)ranges.data();
    memcpy(program.data() + kProgramRangeCount, &n, 4);
    memcpy(program.data() + kProgramRanges, &t, 8);
    return (uint64_t)(uintptr_t)program.data();
  }
};
}  // namespace

TEST_F(Machine, GuardedReadsRefuseWhatCannotBeRead) {
  uint8_t* p = (uint8_t*)VirtualAlloc(nullptr, 0x4000, MEM_RESERVE, PAGE_NOACCESS);
  VirtualAlloc(p, 0x2000, MEM_COMMIT, PAGE_READWRITE);
  DWORD old;
  // A guard page is one-shot: the first touch raises an exception and clears the flag, so a check
  // that touched it would change what later checks see.
  VirtualProtect(p + 0x1000, 0x1000, PAGE_READWRITE | PAGE_GUARD, &old);
  const uint64_t a = (uint64_t)(uintptr_t)p;
  // The wrapping row ends at 0x1000 after passing 2^64. The guard row starts 16 bytes before the
  // second page and is 0x20 long, so its last 16 bytes fall in the guard page.
  struct Case {
    const char* what;
    uint64_t address, length;
    bool readable;
  } cases[] = {
      {"first page", a, 0x1000, true},
      {"below 0x10000", 0xFFFF, 1, false},
      {"wraps", 0xFFFFFFFFFFFFF000ull, 0x2000, false},
      {"into the guard page", a + 0xFF0, 0x20, false},
      {"uncommitted", a + 0x2000, 8, false},
      {"length 0 on a page start, uncommitted", a + 0x3000, 0, true},
      {"length 0 inside an uncommitted page", a + 0x3008, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(spawn::readable(c.address, c.length), c.readable) << c.what;
  uint64_t word = 0x1122334455667788ull, out = 0;
  memcpy(p + 8, &word, 8);
  EXPECT_TRUE(spawn::readGuarded(a + 8, &out, 8));
  EXPECT_EQ(out, word);
  // An unreadable address reads as 0, which a caller can't tell from a stored 0.
  EXPECT_EQ(flow::readU64(a + 0x2000), 0u);
  // Little-endian: the lowest byte of 0x1122334455667788 comes first in memory.
  EXPECT_EQ(flow::readU8(a + 8), 0x88);
  EXPECT_TRUE(flow::writeGuarded(a + 16, &word, 8));
  EXPECT_FALSE(flow::writeGuarded(a + 0x2000, &word, 8));
  VirtualFree(p, 0, MEM_RELEASE);
}

TEST_F(Machine, FindsTheTlsSlotOnceAndFollowsItWhenItMoves) {
  EXPECT_EQ(spawn::currentScriptThread(), machine::program(12));
  // Taken after the first lookup, which may itself log the slot, so only the repeated calls are
  // counted.
  const uint64_t mark = harness::mark();
  EXPECT_EQ(spawn::currentScriptThread(), machine::program(12));
  EXPECT_EQ(spawn::tlsBlock(), machine::tlsBlock());
  const int32_t slot = spawn::cachedTlsSlot();
  ASSERT_GE(slot, 0);
  EXPECT_EQ(harness::countLines(mark, "TLS slot"), 0) << "found once, then cached";

  // The block moves to slot 9 of another array: found there, logged once.
  uint64_t moved[16] = {};
  // The other 15 entries stay null, so slot 9 is the only way to the block.
  moved[9] = machine::tlsBlock();
  const uint64_t real = tlsPointer();
  const uint64_t mark2 = harness::mark();
  tlsPointer() = (uint64_t)(uintptr_t)moved;
  // While the array is swapped, this thread's other TLS slots are null. Only the two lookups run
  // here, and their results are checked after the real pointer is back.
  const uint64_t program = spawn::currentScriptThread();
  const uint64_t again = spawn::currentScriptThread();
  tlsPointer() = real;
  EXPECT_EQ(program, machine::program(12));
  EXPECT_EQ(again, program);
  EXPECT_EQ(harness::countLines(mark2, "the game's TLS slot is 9"), 1);
  EXPECT_EQ(spawn::cachedTlsSlot(), 9);
  // With the real array back the cached 9 is stale. This call has to come before the next check,
  // since it is what brings the cache back to the first slot.
  EXPECT_EQ(spawn::currentScriptThread(), machine::program(12));
  EXPECT_EQ(spawn::cachedTlsSlot(), slot);

  // No script on this thread: every slot probed, nothing found or logged, the cache kept.
  uint64_t& current = *(uint64_t*)(uintptr_t)(machine::tlsBlock() + kTlsThread);
  const uint64_t thread = current;
  const uint64_t mark3 = harness::mark();
  current = 0;
  EXPECT_EQ(spawn::currentScriptThread(), 0u);
  current = thread;
  EXPECT_EQ(harness::countLines(mark3, "TLS slot"), 0);
  EXPECT_EQ(spawn::cachedTlsSlot(), slot);
}

TEST_F(Machine, TaskTypesAreLookedUpInTheCurrentProgram) {
  const auto& plan = kPrograms[0];
  EXPECT_EQ(spawn::taskType(kPedKey), plan.taskFirst + kPedRecord);
  EXPECT_EQ(spawn::taskType(kGiveKey), plan.taskFirst + kGiveRecord);
  EXPECT_EQ(spawn::taskType(kPedKey), plan.taskFirst + kPedRecord);  // cached
  EXPECT_EQ(spawn::taskType(0x1234), 0u);

  const uint64_t want = 0xABCDEF0123456789ull;
  // Each block below puts this root back before its FakeProgram is destroyed; otherwise the script
  // thread would point at freed memory. The same key is looked up under three programs and must
  // give 0, 2001 and 4510, so neither a miss nor a hit may carry over from one to the next.
  const uint64_t root = rootOf12();
  {
    // 65 ranges: the 65th is not looked at, the 64th is.
    FakeProgram beyond, within;
    // Two ids per range in steps of 4 leave gaps, and the last range ends at 1254, clear of the
    // one at 2000.
    for (uint32_t i = 0; i < 64; ++i) beyond.add(1000 + i * 4, {i + 1ull, i + 2ull});
    beyond.add(2000, {7, want});
    for (uint32_t i = 0; i < 63; ++i) within.add(1000 + i * 4, {i + 1ull, i + 2ull});
    within.add(2000, {7, want});
    rootOf12() = beyond.finish();
    EXPECT_EQ(spawn::taskType(want), 0u);
    rootOf12() = within.finish();
    EXPECT_EQ(spawn::taskType(want), 2001u);
    rootOf12() = root;
  }
  {
    // A range of 5000 records is read in blocks; the key sits in the second block.
    FakeProgram big;
    std::vector<uint64_t> keys(5000);
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = 0x100 + i;
    keys[4500] = want;
    big.add(10, keys);
    rootOf12() = big.finish();
    // First id 10 plus record index 4500.
    EXPECT_EQ(spawn::taskType(want), 4510u);
    rootOf12() = root;
  }
  EXPECT_EQ(spawn::taskType(kPedKey), plan.taskFirst + kPedRecord);
}

TEST_F(Machine, HandlesNameTheirObjects) {
  const uint64_t object = machine::newObject(machine::taskRecord(kPedRecord), kTaskSize);
  const uint32_t handle = machine::newHandle(object);
  EXPECT_EQ(spawn::taskObject(handle), object);  // the entry's tag byte is masked off
  // The entry index sits above the low four bits of a handle, so kEntryCount is the first index
  // outside the pool.
  EXPECT_EQ(spawn::taskObject(kEntryCount << 4), 0u) << "beyond the pool";
  EXPECT_EQ(spawn::taskObject((kEntryCount - 1) << 4), 0u) << "an empty entry";
}

namespace {
// The lowest address starts at the maximum so that the first word visited replaces it.
struct Seen {
  uint64_t words = 0, oldWords = 0, lowest = ~0ull;
};
// Runs once for each word walked; the first argument is the Seen passed to walkHeaps. Totals add
// up, so each walk needs a Seen of its own.
void count(void* p, uint64_t address, uint64_t) {
  Seen* s = (Seen*)p;
  ++s->words;
  if (address >= machine::oldSpace() && address < machine::oldSpace() + kSpaceSize) ++s->oldWords;
  if (address < s->lowest) s->lowest = address;
}
}  // namespace

TEST_F(Machine, HeapWalkFindsTheObjectAndKeepsItsBudget) {
  spawn::FindRequest r{0, machine::taskRecord(kHolderRecord), kHolderRef, {kHeldRecord, kHeldRecord + 1},
                       machine::taskLib()};
  const uint64_t holder = spawn::findObject(r);
  EXPECT_GE(holder, machine::oldSpace());
  EXPECT_LT(holder, machine::oldSpace() + kSpaceSize);
  // Differs from the first request only in the pair of record indexes, so the 0 shows that a
  // holder of the right type is not enough for a match.
  spawn::FindRequest wrong{0, machine::taskRecord(kHolderRecord), kHolderRef, {1, 2}, machine::taskLib()};
  EXPECT_EQ(spawn::findObject(wrong), 0u);
  EXPECT_EQ(flow::typeText(holder), "7A5C11B0:T9");
  EXPECT_TRUE(flow::isType(holder, machine::taskRecord(kHolderRecord)));
  EXPECT_FALSE(flow::isType(holder, machine::taskRecord(kHeldRecord)));
  EXPECT_EQ(flow::moduleByHash(machine::program(12), kTaskLibHash), machine::taskLib());
  EXPECT_EQ(flow::moduleByHash(machine::program(12), 0x12345678), 0u);
  EXPECT_EQ(flow::typeRecord(machine::taskLib(), kHeldRecord), machine::taskRecord(kHeldRecord));

  // Both spaces in all; a budget of one page reads only the old space's first page.
  std::vector<uint64_t> buffer;
  Seen all, page;
  spawn::walkHeaps(count, &all, buffer);
  EXPECT_EQ(all.words, 2 * kSpaceSize / 8);
  EXPECT_LT(buffer.capacity() * 8, kSpaceSize / 8) << "read in chunks, not a region at a time";
  spawn::walkHeaps(count, &page, buffer, 0x1000);
  // One page is 512 words. All of them counting as old, with the lowest at the start of the old
  // space, shows where the walk begins.
  EXPECT_EQ(page.words, 0x1000u / 8);
  EXPECT_EQ(page.oldWords, page.words);
  EXPECT_EQ(page.lowest, machine::oldSpace());
}
