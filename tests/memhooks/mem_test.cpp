// memRead / memWrite over pages of every kind, and the guarded copy.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>

#include "mem.h"
#include "torvalen.h"

namespace {
// Four pages: reserve all, commit some with the given protections.
struct Pages {
  uint8_t* base;
  static constexpr size_t kPage = 0x1000;
  // Only reserves the range, so a page that a test never commits stays without memory behind it.
  Pages() { base = (uint8_t*)VirtualAlloc(nullptr, 4 * kPage, MEM_RESERVE, PAGE_NOACCESS); }
  ~Pages() { VirtualFree(base, 0, MEM_RELEASE); }
  // Commits the page as read-write first because the fill has to be written; the wanted protection
  // comes after, as memset would fault on a no-access or read-only page.
  uint8_t* commit(int page, DWORD protect) {
    uint8_t* p = (uint8_t*)VirtualAlloc(base + page * kPage, kPage, MEM_COMMIT, PAGE_READWRITE);
    memset(p, 0x5A, kPage);
    DWORD old;
    VirtualProtect(p, kPage, protect, &old);
    return p;
  }
  uint8_t* at(int page, size_t off = 0) { return base + page * kPage + off; }
};
}  // namespace

TEST(Mem, ReadRefusesWhatIsNotAllReadable) {
  Pages p;
  p.commit(0, PAGE_READWRITE);
  p.commit(2, PAGE_NOACCESS);
  p.commit(3, PAGE_READONLY | PAGE_GUARD);
  uint8_t out[16];
  // Page 1 stays merely reserved. A read of 16 bytes from 0xFF0 ends exactly at 0x1000 and passes,
  // while one from 0xFF8 runs 8 bytes into page 1 and is refused. In the "wraps" row the start is
  // 0xFFFFFFFFFFFFFFF8, so adding 16 overflows to 8.
  struct Case {
    const char* what;
    const void* from;
    size_t n;
    int want;
  } cases[] = {
      {"committed", p.at(0, 8), 16, 1},
      {"last bytes of a page", p.at(0, 0xFF0), 16, 1},
      {"committed then reserved", p.at(0, 0xFF8), 16, 0},
      {"reserved", p.at(1), 16, 0},
      {"no access", p.at(2), 16, 0},
      {"guard page", p.at(3), 16, 0},
      {"n 0", p.at(0), 0, 0},
      {"null", nullptr, 16, 0},
      {"below 0x10000", (void*)0xF000, 16, 0},
      {"past 0x7FFFFFFEFFFF", (void*)0x7FFFFFFEFFF8, 16, 0},
      {"kernel half", (void*)0xFFFF800000000000ull, 16, 0},
      {"wraps", (void*)~(uintptr_t)7, 16, 0},
      {"over 64 MiB", p.at(0), 0x4000001, 0},
  };
  for (const Case& c : cases) {
    // Refilled for each row, so that 0x5A left by an earlier read can't pass for this row's
    // result.
    memset(out, 0xEE, sizeof out);
    EXPECT_EQ(memRead(c.from, out, c.n), c.want) << c.what;
    if (c.want) {
      EXPECT_EQ(out[0], 0x5A) << c.what;
    } else {
      EXPECT_EQ(out[0], 0xEE) << c.what << ": copied although refused";
    }
  }
  EXPECT_EQ(memRead(p.at(0), nullptr, 16), 0);
  // The guard page is still a guard page: the check did not touch it.
  MEMORY_BASIC_INFORMATION mbi;
  // VirtualQuery reports the protection without accessing the page, so asking doesn't clear the
  // guard itself.
  VirtualQuery(p.at(3), &mbi, sizeof mbi);
  EXPECT_TRUE(mbi.Protect & PAGE_GUARD);
}

TEST(Mem, WriteTakesOnlyPlainlyWritablePages) {
  Pages p;
  p.commit(0, PAGE_READWRITE);
  p.commit(1, PAGE_EXECUTE_READWRITE);
  p.commit(2, PAGE_READONLY);
  p.commit(3, PAGE_READWRITE);
  const uint8_t in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(memWrite(p.at(0, 4), in, sizeof in), 1);
  EXPECT_EQ(memcmp(p.at(0, 4), in, sizeof in), 0);
  EXPECT_EQ(memWrite(p.at(1), in, sizeof in), 0);  // executable
  EXPECT_EQ(p.at(1)[0], 0x5A);
  EXPECT_EQ(memWrite(p.at(2), in, sizeof in), 0);  // read-only
  EXPECT_EQ(memWrite(p.at(0, 0xFF8), in, sizeof in), 0);  // runs into the executable page
  // The first 8 bytes would have fit in page 0; finding 0x5A there shows that the whole range is
  // checked before anything is written.
  EXPECT_EQ(p.at(0, 0xFF8)[0], 0x5A);
  EXPECT_EQ(memWrite(p.at(0), nullptr, 4), 0);
  EXPECT_EQ(memWrite(p.at(0), in, 0), 0);
  // Reading an executable or read-only page is fine.
  uint8_t out[4];
  EXPECT_EQ(memRead(p.at(1), out, 4), 1);
  EXPECT_EQ(memRead(p.at(2, 0xFFC), out, 4), 1);
  // Across two writable pages.
  DWORD old;
  // The write refused above goes through once page 1 is no longer executable.
  VirtualProtect(p.at(1), 0x1000, PAGE_READWRITE, &old);
  EXPECT_EQ(memWrite(p.at(0, 0xFF8), in, sizeof in), 1);
  EXPECT_EQ(memcmp(p.at(1), in + 8, 8), 0);
}

TEST(Mem, RangeCheckWalksRegions) {
  Pages p;
  p.commit(0, PAGE_READWRITE);
  p.commit(1, PAGE_READONLY);
  p.commit(2, PAGE_EXECUTE_READ);
  // The three pages differ in protection, so the check has to pass from region to region. One byte
  // more reaches page 3, which was never committed.
  EXPECT_TRUE(mem::rangeOk(p.at(0), 3 * 0x1000, mem::kReadable));
  EXPECT_FALSE(mem::rangeOk(p.at(0), 3 * 0x1000 + 1, mem::kReadable));
  EXPECT_FALSE(mem::rangeOk(p.at(0), 0x1001, mem::kWritable));
  EXPECT_TRUE(mem::rangeOk(p.at(0), 0x1000, mem::kWritable));
}

TEST(Mem, GuardedCopyCatchesTheFault) {
  uint8_t out[8] = {};
  // Address 8 is never mapped, so the first call faults on reading its source and the second on
  // writing its destination; both answer 0 and the test runs on.
  EXPECT_EQ(mem::copyGuarded(out, (const void*)0x8, sizeof out), 0);
  EXPECT_EQ(mem::copyGuarded((void*)0x8, out, sizeof out), 0);
  uint64_t v = 0x1122334455667788ull;
  EXPECT_EQ(mem::copyGuarded(out, &v, sizeof v), 1);
  EXPECT_EQ(memcmp(out, &v, 8), 0);
}
