#include <gtest/gtest.h>

#include "fake_pe.h"
#include "natives.h"

namespace {
constexpr uint32_t kText = 0x1000, kTextSize = 0x4000, kPdata = 0x6000;

// A handler in the recognised shape: cmp dword [rcx+16], 0; js bad; ret;
// bad: mov rax, id; ret.
std::vector<uint8_t> handler(uint64_t id, uint8_t jump = 0x78) {
  std::vector<uint8_t> b = {0x83, 0x79, 0x10, 0x00, jump, 0x0A};
  b.resize(16, 0x90);
  b.push_back(0x48);
  b.push_back(0xB8);
  for (int i = 0; i < 8; ++i) b.push_back((uint8_t)(id >> (8 * i)));
  b.resize(48, 0xC3);
  return b;
}

struct Image {
  FakePe pe{0x10000};
  uint32_t next = kText;
  uint32_t entries = 0;
  Image(bool withText = true) {
    if (withText) pe.section(".text", kText, kTextSize);
    pe.section(".pdata", kPdata, 0x1000);
  }
  uint32_t add(const std::vector<uint8_t>& code, uint32_t len = 0) {
    uint32_t at = next;
    pe.bytes(at, code);
    entry(at, at + (len ? len : (uint32_t)code.size()));
    next += 64;
    return at;
  }
  void entry(uint32_t begin, uint32_t end) {
    pe.put32(kPdata + entries * 12, begin);
    pe.put32(kPdata + entries * 12 + 4, end);
    ++entries;
    pe.dir(3, kPdata, entries * 12);
  }
  size_t bind() { return natives::bindImage(FakePe::read, &pe, FakePe::kBase); }
};
}  // namespace

TEST(Bind, BindsRecognisedHandlersById) {
  Image img;
  uint32_t a = img.add(handler(0x1111));
  uint32_t b = img.add(handler(0x2222));
  EXPECT_EQ(img.bind(), 2u);
  EXPECT_EQ((uint64_t)(uintptr_t)natives::handler(0x1111), FakePe::kBase + a);
  EXPECT_EQ((uint64_t)(uintptr_t)natives::handler(0x2222), FakePe::kBase + b);
  EXPECT_EQ(natives::handler(0x3333), nullptr);
}

TEST(Bind, SkipsWhatIsNotAHandler) {
  Image img;
  img.add(handler(0x1111, 0x74));  // the count compare branches with JE, not JS
  img.add(handler(0x2222), 12);    // shorter than 16 bytes
  auto before = handler(0x3333);
  before[5] = 0x80;  // js -128: before the code range
  img.entry(kText, kText + 48);  // first function: its target lies before .text
  img.pe.bytes(kText, before);
  img.entry(kText + kTextSize - 16, kText + kTextSize + 32);  // ends past the code range
  EXPECT_EQ(img.bind(), 0u);
}

TEST(Bind, AnIdClaimedTwiceIsNeverBound) {
  Image img;
  img.add(handler(0xD0B2));
  img.add(handler(0xD0B2));
  img.add(handler(0xD0B3));
  img.add(handler(0xD0B3));
  img.add(handler(0xD0B3));
  img.add(handler(0x5555));
  EXPECT_EQ(img.bind(), 1u);
  EXPECT_EQ(natives::handler(0xD0B2), nullptr);
  EXPECT_EQ(natives::handler(0xD0B3), nullptr);
  EXPECT_NE(natives::handler(0x5555), nullptr);
}

TEST(Bind, NoTextSectionBindsNothing) {
  Image img(false);
  img.add(handler(0x1111));
  EXPECT_EQ(img.bind(), 0u);
}

TEST(Bind, UnreadableImageBindsNothingAndEmptiesTheMap) {
  Image img;
  img.add(handler(0x1111));
  ASSERT_EQ(img.bind(), 1u);
  FakePe broken{0x1000};
  broken.put16(0, 0);  // no MZ
  EXPECT_EQ(natives::bindImage(FakePe::read, &broken, FakePe::kBase), 0u);
  EXPECT_EQ(natives::handler(0x1111), nullptr);
}

TEST(Bind, IdMapAddsPluginIdsForBoundBuildIds) {
  Image img;
  img.add(handler(0xAAAA));
  img.add(handler(0xBBBB));
  ASSERT_EQ(img.bind(), 2u);
  const uint64_t rows[][2] = {{0x1A, 0xAAAA}, {0x1B, 0xCCCC}, {0xBBBB, 0xAAAA}};
  EXPECT_EQ(natives::applyIdMap(rows, 3), 1u);  // 0xCCCC unbound, 0xBBBB already bound
  EXPECT_EQ(natives::handler(0x1A), natives::handler(0xAAAA));
  EXPECT_EQ(natives::handler(0x1B), nullptr);
  EXPECT_NE(natives::handler(0xBBBB), natives::handler(0xAAAA));
}
