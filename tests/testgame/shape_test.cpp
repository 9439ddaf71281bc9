// The native handler shape rule on small hand-made functions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/natives/shape.h"

namespace {

constexpr uint64_t kBase = 0x10000;
constexpr uint64_t kId = 0x1122334455667788ull;

// A code section of 0x200 bytes at kBase, filled with int3; bytes outside it cannot be read.
struct Code {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x200, 0xCC);
  uint64_t readableEnd = kBase + 0x200;
  void put(uint64_t at, std::vector<uint8_t> b) { memcpy(&bytes[at - kBase], b.data(), b.size()); }
  void putId(uint64_t at, uint8_t rex, uint8_t op, uint64_t id) {
    put(at, {rex, op});
    for (int i = 0; i < 8; ++i) bytes[at - kBase + 2 + i] = static_cast<uint8_t>(id >> (8 * i));
  }
  nativeshape::Range range() const { return {kBase, kBase + bytes.size()}; }
};

bool readCode(void* ctx, uint64_t addr, void* out, size_t len) {
  auto* c = static_cast<Code*>(ctx);
  if (addr < kBase || addr + len > c->readableEnd) return false;
  memcpy(out, &c->bytes[addr - kBase], len);
  return true;
}

bool shape(Code& c, uint64_t fn, uint64_t len, uint64_t* id, nativeshape::Range r) {
  return nativeshape::handlerId(readCode, &c, fn, len, r, id);
}

bool shape(Code& c, uint64_t fn, uint64_t len, uint64_t* id) { return shape(c, fn, len, id, c.range()); }

// sub rsp,28h; cmp dword [rcx+10h],0; js +rel
std::vector<uint8_t> entry(int8_t rel) { return {0x48, 0x83, 0xEC, 0x28, 0x83, 0x79, 0x10, 0x00, 0x78, uint8_t(rel)}; }

}  // namespace

TEST(NativeShape, ShortAndNearJumpsFindTheId) {
  Code c;
  // Short form: js at +8 lands at +0x30; the id load follows a 3-byte instruction.
  c.put(kBase, entry(0x30 - 10));
  c.put(kBase + 0x30, {0x48, 0x89, 0xCB});
  c.putId(kBase + 0x33, 0x48, 0xBA, kId);
  uint64_t id = 0;
  ASSERT_TRUE(shape(c, kBase, 0x40, &id));
  EXPECT_EQ(id, kId);

  // Near form after a flag-neutral move, target outside the function, r15 load (49 BF).
  c.put(kBase + 0x80, {0x53, 0x83, 0x79, 0x10, 0x00, 0x48, 0x89, 0xCB, 0x0F, 0x88});
  int32_t rel = 0x150 - (0x80 + 8 + 6);
  memcpy(&c.bytes[0x80 + 10], &rel, 4);
  c.putId(kBase + 0x150 + 13, 0x49, 0xBF, kId + 1);  // the last place the load may start
  ASSERT_TRUE(shape(c, kBase + 0x80, 0x20, &id));
  EXPECT_EQ(id, kId + 1);
}

TEST(NativeShape, RejectsWhatBindingSkips) {
  struct Case {
    const char* what;
    void (*build)(Code&);
    uint64_t fn, len;
    nativeshape::Range range{kBase, kBase + 0x200};
  };
  const Case cases[] = {
      {"function shorter than 16 bytes",
       [](Code& c) { c.put(kBase, entry(0x30 - 10)); c.putId(kBase + 0x30, 0x48, 0xBA, kId); }, kBase, 15},
      {"no count compare (offset 0x18)",
       [](Code& c) { c.put(kBase, {0x48, 0x83, 0xEC, 0x28, 0x83, 0x79, 0x18, 0x00, 0x78, 0x26}); c.putId(kBase + 0x30, 0x48, 0xBA, kId); },
       kBase, 0x40},
      {"compare not inside the first 80 bytes",
       [](Code& c) { c.put(kBase + 77, {0x83, 0x79, 0x10, 0x00, 0x78, 0x20}); c.putId(kBase + 83 + 0x20, 0x48, 0xBA, kId); },
       kBase, 0x100},
      {"non-sign jump (jl)",
       [](Code& c) { auto e = entry(0x26); e[8] = 0x7C; c.put(kBase, e); c.putId(kBase + 0x30, 0x48, 0xBA, kId); },
       kBase, 0x40},
      {"jump-if-sign past the 12th position",
       [](Code& c) { c.put(kBase, {0x83, 0x79, 0x10, 0x00}); c.put(kBase + 4, std::vector<uint8_t>(12, 0x90));
                     c.put(kBase + 16, {0x78, 0x20}); c.putId(kBase + 0x32, 0x48, 0xBA, kId); },
       kBase, 0x40},
      {"jump-if-sign whose 6 bytes would pass the function's end",
       [](Code& c) { c.put(kBase, {0x83, 0x79, 0x10, 0x00}); c.put(kBase + 4, std::vector<uint8_t>(7, 0x90));
                     c.put(kBase + 11, {0x78, 0x40}); c.putId(kBase + 13 + 0x40, 0x48, 0xBA, kId); },
       kBase, 16},
      {"short jump before the code section",
       [](Code& c) { c.put(kBase + 0x80, entry(-0x40)); c.putId(kBase + 0x4A, 0x48, 0xBA, kId); },
       kBase + 0x80, 0x40, {kBase + 0x80, kBase + 0x200}},
      {"target with 23 bytes of code left",
       [](Code& c) { c.put(kBase + 0x100, {0x83, 0x79, 0x10, 0x00, 0x0F, 0x88});
                     int32_t r = (0x1C0 - 23) - (0x100 + 10); memcpy(&c.bytes[0x106], &r, 4);
                     c.putId(kBase + 0x1C0 - 23, 0x48, 0xBA, kId); },
       kBase + 0x100, 0x40, {kBase, kBase + 0x1C0}},
      {"id load starting at the 15th byte of the path",
       [](Code& c) { c.put(kBase, entry(0x30 - 10)); c.putId(kBase + 0x30 + 14, 0x48, 0xBA, kId); }, kBase, 0x40},
      {"move of a 32-bit immediate only (no REX.W)",
       [](Code& c) { c.put(kBase, entry(0x30 - 10)); c.put(kBase + 0x30, {0x40, 0xBA, 1, 2, 3, 4}); }, kBase, 0x40},
  };
  for (const Case& k : cases) {
    Code c;
    k.build(c);
    uint64_t id = 0;
    EXPECT_FALSE(shape(c, k.fn, k.len, &id, k.range)) << k.what;
  }
}

TEST(NativeShape, EdgesThatStillBind) {
  // Exactly 16 bytes; the jump at the last position whose 6 bytes fit.
  Code c;
  c.put(kBase, {0x83, 0x79, 0x10, 0x00, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x78, 0x40});
  c.putId(kBase + 12 + 0x40, 0x48, 0xB8, kId);
  uint64_t id = 0;
  EXPECT_TRUE(shape(c, kBase, 16, &id));
  EXPECT_EQ(id, kId);

  // Compare at offset 76 (its last byte is the 80th); jump at the 12th position.
  Code d;
  d.put(kBase + 76, {0x83, 0x79, 0x10, 0x00});
  d.put(kBase + 80, std::vector<uint8_t>(11, 0x90));
  d.put(kBase + 91, {0x78, 0x10});
  d.putId(kBase + 93 + 0x10, 0x48, 0xBA, kId);
  EXPECT_TRUE(shape(d, kBase, 0x100, &id));

  // Exactly 24 bytes of code left at the target.
  Code e;
  e.put(kBase + 0x100, {0x83, 0x79, 0x10, 0x00, 0x0F, 0x88});
  int32_t r = (0x200 - 24) - (0x100 + 10);
  memcpy(&e.bytes[0x100 + 6], &r, 4);
  e.putId(kBase + 0x200 - 24 + 13, 0x48, 0xBA, kId);
  EXPECT_TRUE(shape(e, kBase + 0x100, 0x20, &id));
  EXPECT_EQ(id, kId);

  // The first jump-if-sign wins, even when a later one would lead elsewhere.
  Code f;
  f.put(kBase, {0x83, 0x79, 0x10, 0x00, 0x78, 0x30, 0x0F, 0x88, 0, 0, 0, 0});
  f.putId(kBase + 6 + 0x30, 0x48, 0xBA, kId);
  f.putId(kBase + 12, 0x48, 0xBA, kId + 9);
  EXPECT_TRUE(shape(f, kBase, 0x20, &id));
  EXPECT_EQ(id, kId);
}

TEST(NativeShape, UnreadableBytesAndOutsideFunctions) {
  Code c;
  c.put(kBase, entry(0x30 - 10));
  c.putId(kBase + 0x30, 0x48, 0xBA, kId);
  uint64_t id = 0;
  c.readableEnd = kBase + 0x20;  // the path cannot be read
  EXPECT_FALSE(shape(c, kBase, 0x28, &id));
  c.readableEnd = kBase + 4;  // nor the head
  EXPECT_FALSE(shape(c, kBase, 0x28, &id));
  c.readableEnd = kBase + 0x200;
  EXPECT_TRUE(shape(c, kBase, 0x28, &id));
  // A function that starts before or ends past the code range is not one.
  EXPECT_FALSE(shape(c, kBase, 0x28, &id, {kBase + 1, kBase + 0x200}));
  EXPECT_FALSE(shape(c, kBase, 0x28, &id, {kBase, kBase + 0x27}));
}
