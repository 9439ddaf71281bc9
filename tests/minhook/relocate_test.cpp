// Trampoline building on plain byte arrays at made-up addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/minhook/src/relocate.h"
#include "common/minhook/src/x64_decode.h"

namespace {

constexpr uint64_t kSrc = 0x140001000;
constexpr uint64_t kDst = 0x140F00000;

using Bytes = std::vector<uint8_t>;

// Bytes of the function followed by unrelated code, as in an image.
Bytes fn(Bytes b) {
  b.insert(b.end(), {0x48, 0x8B, 0xC1, 0xC3, 0x48, 0x8B, 0xC1, 0xC3, 0x48, 0x8B, 0xC1, 0xC3,
                     0x48, 0x8B, 0xC1, 0xC3, 0x48, 0x8B, 0xC1, 0xC3});
  return b;
}

reloc::Error build(const Bytes& b, reloc::Trampoline& t, uint64_t dst = kDst) {
  return reloc::build(b.data(), b.size(), kSrc, dst, t);
}

// Destination of the absolute jump FF 25 00000000 <qword> at `off`.
uint64_t absJmpAt(const reloc::Trampoline& t, size_t off) {
  EXPECT_LE(off + reloc::kAbsJmpSize, t.codeSize);
  EXPECT_EQ(t.code[off], 0xFF);
  EXPECT_EQ(t.code[off + 1], 0x25);
  int32_t disp;
  std::memcpy(&disp, t.code + off + 2, 4);
  EXPECT_EQ(disp, 0);
  uint64_t dest;
  std::memcpy(&dest, t.code + off + 6, 8);
  return dest;
}

// Where a rip-relative operand of the instruction at `off` in the trampoline points.
uint64_t ripTargetAt(const reloc::Trampoline& t, size_t off) {
  x64::Insn d;
  EXPECT_TRUE(x64::decode(t.code + off, t.codeSize - off, d));
  EXPECT_TRUE(d.ripRelative);
  int32_t disp;
  std::memcpy(&disp, t.code + off + d.dispOffset, 4);
  return kDst + off + d.length + static_cast<int64_t>(disp);
}

TEST(Relocate, PlainInstructionsAreCopiedAndJumpBack) {
  // mov [rsp+8], rbx; sub rsp, 0x20
  Bytes b = fn({0x48, 0x89, 0x5C, 0x24, 0x08, 0x48, 0x83, 0xEC, 0x20});
  reloc::Trampoline t;
  ASSERT_EQ(build(b, t), reloc::Error::none);
  EXPECT_EQ(t.patchSize, 5u);
  EXPECT_EQ(0, std::memcmp(t.code, b.data(), 5));
  EXPECT_EQ(absJmpAt(t, 5), kSrc + 5);
  EXPECT_EQ(t.codeSize, 5 + reloc::kAbsJmpSize);
}

TEST(Relocate, InstructionBoundariesAreMapped) {
  // je +0x10; xor eax, eax; add eax, ecx
  Bytes b = fn({0x74, 0x10, 0x31, 0xC0, 0x01, 0xC8});
  reloc::Trampoline t;
  ASSERT_EQ(build(b, t), reloc::Error::none);
  EXPECT_EQ(t.patchSize, 6u);
  ASSERT_EQ(t.count, 3u);
  const uint8_t oldPos[] = {0, 2, 4}, newPos[] = {0, 16, 18};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t.oldPos[i], oldPos[i]);
    EXPECT_EQ(t.newPos[i], newPos[i]);
  }
  EXPECT_EQ(0, std::memcmp(t.code + 16, b.data() + 2, 4));
}

TEST(Relocate, RipRelativeOperandsStillReachTheirData) {
  struct Case {
    const char* name;
    Bytes bytes;
    size_t patch;
    uint64_t reaches;
  };
  const Case cases[] = {
      {"lea rax, [rip+0x10]", {0x48, 0x8D, 0x05, 0x10, 0, 0, 0}, 7, kSrc + 7 + 0x10},
      {"mov eax, [rip-0x200]", {0x8B, 0x05, 0x00, 0xFE, 0xFF, 0xFF}, 6, kSrc + 6 - 0x200},
      {"cmp dword [rip+0x40], 0", {0x83, 0x3D, 0x40, 0, 0, 0, 0x00}, 7, kSrc + 7 + 0x40},
      {"vmovss xmm0, [rip+0x100]", {0xC5, 0xFA, 0x10, 0x05, 0x00, 0x01, 0, 0}, 8, kSrc + 8 + 0x100},
  };
  for (const Case& c : cases) {
    reloc::Trampoline t;
    ASSERT_EQ(build(fn(c.bytes), t), reloc::Error::none) << c.name;
    EXPECT_EQ(t.patchSize, c.patch) << c.name;
    EXPECT_EQ(ripTargetAt(t, 0), c.reaches) << c.name;
    EXPECT_EQ(absJmpAt(t, c.patch), kSrc + c.patch) << c.name;
  }
}

TEST(Relocate, RipRelativeOutOfReachIsRefused) {
  Bytes b = fn({0x48, 0x8B, 0x05, 0x00, 0x00, 0x00, 0x70});  // mov rax, [rip+0x70000000]
  reloc::Trampoline t;
  EXPECT_EQ(build(b, t, kSrc - 0x20000000), reloc::Error::range);
  EXPECT_EQ(build(b, t, kSrc + 0x20000000), reloc::Error::none);
}

// cmp dword [rcx+16], 0 then js: sign set must reach the error path, clear
// must continue after the copied bytes.
TEST(Relocate, ConditionalJumpsOfBothSizesBecomeAbsolute) {
  struct Case {
    const char* name;
    Bytes bytes;
    size_t patch;
    uint64_t taken;
  };
  const Case cases[] = {
      {"js rel8", {0x83, 0x79, 0x10, 0x00, 0x78, 0x20}, 6, kSrc + 6 + 0x20},
      {"js rel32", {0x83, 0x79, 0x10, 0x00, 0x0F, 0x88, 0x00, 0x01, 0, 0}, 10, kSrc + 10 + 0x100},
      {"jne rel8 backwards", {0x83, 0x79, 0x10, 0x00, 0x75, 0x80}, 6, kSrc + 6 - 0x80},
  };
  for (const Case& c : cases) {
    reloc::Trampoline t;
    ASSERT_EQ(build(fn(c.bytes), t), reloc::Error::none) << c.name;
    EXPECT_EQ(t.patchSize, c.patch) << c.name;
    EXPECT_EQ(0, std::memcmp(t.code, c.bytes.data(), 4)) << c.name;
    uint8_t cc = c.bytes[4] == 0x0F ? c.bytes[5] - 0x80 : c.bytes[4] - 0x70;
    EXPECT_EQ(t.code[4], 0x70 | (cc ^ 1)) << c.name << ": inverted condition";
    EXPECT_EQ(absJmpAt(t, 6), c.taken) << c.name;
    size_t notTaken = 6 + static_cast<int8_t>(t.code[5]);
    EXPECT_EQ(absJmpAt(t, notTaken), kSrc + c.patch) << c.name;
  }
}

TEST(Relocate, CallRel32PushesTheTrampolineAndReachesItsTarget) {
  Bytes b = fn({0xE8, 0xF0, 0xFF, 0xFF, 0xFF});  // call -0x10
  reloc::Trampoline t;
  ASSERT_EQ(build(b, t), reloc::Error::none);
  // call [rip+2]; jmp +8; dq dest
  x64::Insn d;
  ASSERT_TRUE(x64::decode(t.code, t.codeSize, d));
  EXPECT_EQ(t.code[0], 0xFF);
  EXPECT_EQ((t.code[1] >> 3) & 7, 2);
  uint64_t slot = ripTargetAt(t, 0) - kDst;
  uint64_t dest;
  std::memcpy(&dest, t.code + slot, 8);
  EXPECT_EQ(dest, kSrc + 5 - 0x10);
  size_t ret = d.length;
  ASSERT_EQ(t.code[ret], 0xEB);
  EXPECT_EQ(absJmpAt(t, ret + 2 + t.code[ret + 1]), kSrc + 5);
}

TEST(Relocate, FunctionEndingEarlyNeedsPaddingBehindIt) {
  reloc::Trampoline t;
  // jmp +3 over int3 padding: the whole patch is the jump and its padding.
  ASSERT_EQ(build(fn({0xEB, 0x03, 0xCC, 0xCC, 0xCC}), t), reloc::Error::none);
  EXPECT_EQ(t.patchSize, 5u);
  EXPECT_EQ(t.codeSize, reloc::kAbsJmpSize);
  EXPECT_EQ(absJmpAt(t, 0), kSrc + 5);
  // xor eax, eax; ret; nop; int3
  ASSERT_EQ(build(fn({0x31, 0xC0, 0xC3, 0x90, 0xCC}), t), reloc::Error::none);
  EXPECT_EQ(t.patchSize, 5u);
  EXPECT_EQ(t.codeSize, 3u);
  // ... but not when the next function follows at once.
  EXPECT_EQ(build(fn({0x31, 0xC0, 0xC3}), t), reloc::Error::unsupported);
  EXPECT_EQ(build(fn({0xEB, 0x10}), t), reloc::Error::unsupported);
}

TEST(Relocate, RefusesWhatCannotMove) {
  struct Case {
    const char* name;
    Bytes bytes;
    reloc::Error want;
  };
  const Case cases[] = {
      {"loop", {0xE2, 0xFE}, reloc::Error::unsupported},
      {"jrcxz", {0x90, 0xE3, 0x10}, reloc::Error::unsupported},
      {"xbegin", {0xC7, 0xF8, 0x10, 0, 0, 0}, reloc::Error::unsupported},
      {"jl back into the patch", {0xFF, 0xC0, 0x39, 0xC8, 0x7C, 0xFA}, reloc::Error::unsupported},
      {"je forward into the patch", {0x74, 0x01, 0x90, 0x90, 0x90}, reloc::Error::unsupported},
      {"jmp to its own start", {0x90, 0x90, 0x90, 0xEB, 0xFB}, reloc::Error::unsupported},
      {"eip-relative operand", {0x67, 0x8B, 0x05, 0, 0, 0, 0}, reloc::Error::unsupported},
      {"undecodable", {0x90, 0x06}, reloc::Error::decode},
  };
  for (const Case& c : cases) {
    reloc::Trampoline t;
    EXPECT_EQ(build(fn(c.bytes), t), c.want) << c.name;
  }
  // Too few readable bytes.
  const uint8_t nops[] = {0x90, 0x90, 0x90};
  reloc::Trampoline t;
  EXPECT_EQ(reloc::build(nops, sizeof nops, kSrc, kDst, t), reloc::Error::decode);
}

}  // namespace
