// The memory, pin, task-type and spawn commands where the game's services are
// missing: usage lines, unreadable memory, refusals.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "fixture.h"
#include "patterns.h"

using fixture::texts;

namespace {
// Runs the memory commands on the test process's own memory, with pages reserved, protected or
// released to get addresses that can and can't be read. The commands go through one helper that
// drops the echo and checks that the remaining lines share one colour, so a refusal is told from
// data by colour as well as by text. Expected dump rows are rebuilt from the source words. The
// last test shows how the pin, task-type and spawn commands answer when the engine behind them
// can't be found.
struct Memory : ::testing::Test {
  static void SetUpTestSuite() { fixture::setUp(); }
};
std::string hex(const void* p) {
  char b[32];
  snprintf(b, sizeof b, "0x%llX", (unsigned long long)(uintptr_t)p);
  return b;
}
// The offset has at least three hex digits and each word sixteen: row(16, 1, 2) starts with +010
// and ends in 1 and 2, both padded with zeros.
std::string row(uint64_t off, uint64_t a, uint64_t b) {
  char s[64];
  snprintf(s, sizeof s, "+%03llX  %016llX %016llX", (unsigned long long)off, (unsigned long long)a,
           (unsigned long long)b);
  return s;
}
// The lines after the echo, each checked for one colour.
std::vector<std::string> body(const std::string& line, uint32_t colour) {
  std::vector<std::string> out;
  const auto lines = fixture::run(line);
  for (size_t i = 1; i < lines.size(); ++i) {
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which this function can't
    // do.
    EXPECT_EQ(lines[i].colour, colour) << line << ": " << lines[i].text;
    out.push_back(lines[i].text);
  }
  return out;
}
using Lines = std::vector<std::string>;
}  // namespace

TEST_F(Memory, PeekRefusesWhatItCannotRead) {
  const Lines usage{"peek 0x<address>|$n|&n [bytes]"};
  EXPECT_EQ(body("peek", console::kError), usage);
  EXPECT_EQ(body("peek nowhere", console::kError), usage);
  // The out-buffers run from &0 to &7, so &8 fails as an argument before any memory is looked at.
  EXPECT_EQ(body("peek &8", console::kError), usage);
  EXPECT_EQ(body("peek $99", console::kError), usage);
  EXPECT_EQ(body("peek 0", console::kError), Lines{"not readable"});
  void* gone = VirtualAlloc(nullptr, 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_TRUE(gone);
  VirtualFree(gone, 0, MEM_RELEASE);
  EXPECT_EQ(body("peek " + hex(gone), console::kError), Lines{"not readable"});
  // The last byte decides as well: a readable page followed by a reserved one.
  uint8_t* two = (uint8_t*)VirtualAlloc(nullptr, 0x2000, MEM_RESERVE, PAGE_NOACCESS);
  ASSERT_TRUE(VirtualAlloc(two, 0x1000, MEM_COMMIT, PAGE_READWRITE));
  // The read starts at offset 0xFF0: 16 bytes end exactly at the page boundary, 32 would need
  // 0x1010.
  EXPECT_EQ(body("peek " + hex(two + 0x1000 - 16) + " 32", console::kError), Lines{"not readable"});
  EXPECT_EQ(body("peek " + hex(two + 0x1000 - 16) + " 16", console::kData).size(), 1u);
  VirtualFree(two, 0, MEM_RELEASE);
}

TEST_F(Memory, PeekShowsWordsInRowsOfTwo) {
  alignas(16) static uint64_t words[80];
  // The 80 values all differ, so a swapped word or a shifted row can't compare equal.
  for (uint64_t i = 0; i < 80; ++i) words[i] = 0x1111111111111111ull * (i % 15) + i;
  const std::string at = hex(words);
  // The length is decimal and goes down to whole words, but not below one: 20 becomes 16 bytes and
  // one full row, 1 becomes one word, 24 becomes three words in two rows with a zero in the empty
  // place. 5000 is cut to 32 rows (512 bytes), well inside the 640-byte array, so the cap and not
  // the array's end decides. No length, or one that is no number, gives 64 bytes.
  struct Case {
    const char* bytes;
    size_t rows;
    bool secondZero;  // the last row's second word lies past the length
  } cases[] = {{"", 4, false}, {" 20", 1, false}, {" 1", 1, true}, {" 24", 2, true},
               {" 5000", 32, false}, {" zz", 4, false}};
  for (const Case& c : cases) {
    const Lines got = body("peek " + at + c.bytes, console::kData);
    ASSERT_EQ(got.size(), c.rows) << c.bytes;
    for (size_t r = 0; r < c.rows; ++r) {
      const bool last = r + 1 == c.rows;
      EXPECT_EQ(got[r], row(r * 16, words[2 * r], last && c.secondZero ? 0 : words[2 * r + 1])) << c.bytes;
    }
  }
}

TEST_F(Memory, PeekReadsOutBuffersAndResults) {
  uint8_t* buffer = console::outBuffer(3);
  for (int i = 0; i < 64; ++i) buffer[i] = (uint8_t)(0xA0 + i);
  uint64_t w[8];
  memcpy(w, buffer, sizeof w);
  const Lines got = body("peek &3", console::kData);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], row(0, w[0], w[1]));
  EXPECT_EQ(got[3], row(48, w[6], w[7]));
  EXPECT_EQ(buffer[0], 0xA0) << "the out-buffer is not cleared";
  // $n: the first word of result n (here an echo of the buffer's address).
  texts("call 0xEC40 " + hex(buffer));
  // Results count from 1, so the list's size is also the newest result's number.
  const std::string n = std::to_string(console::results().size());
  ASSERT_EQ(console::results().back().words[0], (uint64_t)(uintptr_t)buffer);
  EXPECT_EQ(body("peek $" + n + " 16", console::kData), Lines{row(0, w[0], w[1])});
}

TEST_F(Memory, ReadMemoryGuardsThePagesBetween) {
  uint8_t* three = (uint8_t*)VirtualAlloc(nullptr, 0x3000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_TRUE(three);
  DWORD old = 0;
  // Only the middle page is closed: a check of just the first and the last byte would let this
  // range through.
  ASSERT_TRUE(VirtualProtect(three + 0x1000, 0x1000, PAGE_NOACCESS, &old));
  std::vector<uint8_t> out(0x3000);
  EXPECT_FALSE(console::readMemory((uint64_t)(uintptr_t)three, out.data(), 0x3000)) << "the middle page faults";
  EXPECT_TRUE(console::readMemory((uint64_t)(uintptr_t)three, out.data(), 0x1000));
  EXPECT_FALSE(console::readMemory((uint64_t)(uintptr_t)three, out.data(), 0)) << "length 0";
  EXPECT_FALSE(console::readable((uint64_t)(uintptr_t)three + 0x1000));
  // PAGE_GUARD raises an exception on the first access even though the page's base protection
  // allows reading.
  ASSERT_TRUE(VirtualProtect(three + 0x1000, 0x1000, PAGE_READWRITE | PAGE_GUARD, &old));
  EXPECT_FALSE(console::readable((uint64_t)(uintptr_t)three + 0x1000)) << "a guard page";
  EXPECT_FALSE(console::readable(0x7FFFFFFF0000ull));
  // 0xFFFF is the last address of the lowest 64 KB, which Windows keeps unmapped to catch null
  // pointers.
  EXPECT_FALSE(console::readable(0xFFFF));
  VirtualFree(three, 0, MEM_RELEASE);
}

TEST_F(Memory, PinsUnpinsTaskTypesAndSpawnsRefuse) {
  // No engine patterns resolved in this process.
  const std::string missing = patterns::missingText({patterns::kPin, patterns::kUnpin});
  ASSERT_NE(missing.find("pin"), std::string::npos);
  static uint64_t object[4];
  EXPECT_EQ(body("pin " + hex(object), console::kError), Lines{"pin is " + missing});
  EXPECT_EQ(body("unpin", console::kQuiet), Lines{"nothing pinned"});
  EXPECT_EQ(body("unpin 8", console::kError), Lines{"no pin 8"});
  EXPECT_EQ(body("unpin 3", console::kError), Lines{"no pin 3"});
  EXPECT_EQ(body("UnPin x", console::kError), Lines{"no pin x"});
  EXPECT_EQ(body("tasktypes 5", console::kError), Lines{"tasktypes does not know this game build's programs"});
  const Lines spawnUsage{"spawn object|vehicle|ped 0x<model key>|$n   (GET_ENTITY_MODEL veh gives a key)"};
  // Each line spoils another part: no kind, no key, an unknown kind, a key that is no number, a
  // result that doesn't exist.
  for (const char* line : {"spawn", "spawn vehicle", "spawn tank 0x1234", "spawn ped key", "spawn object $99"})
    EXPECT_EQ(body(line, console::kError), spawnUsage) << line;
  const size_t results = console::results().size();
  // This line is well formed, so it gets past the usage check and the refusal comes from the spawn
  // itself; it must not store a result.
  EXPECT_EQ(body("SPAWN Vehicle 0x1234", console::kError), Lines{"the game refused it (Torvalen.log says why)"});
  EXPECT_EQ(console::results().size(), results);
}
