// The stand-in's images walked with the binding's recognition rule, read from their files.
#include <gtest/gtest.h>

#include <map>

#include "common/natives/shape.h"
#include "testgame/handlers_manifest.h"
#include "tests/testgame/gamefiles.h"
#include "tests/testgame/pefile.h"

namespace {

struct Walk {
  std::map<uint64_t, int> found;  // id -> functions that yield it
  int functions = 0;
  uint64_t firstTextFunction = 0;
};

nativeshape::Range textRange(const pefile::Image& img) {
  const pefile::Section* t = img.section(".text");
  return t ? nativeshape::Range{t->va, uint64_t(t->va) + t->vsize} : nativeshape::Range{0, 0};
}

// Walks the exception directory the way the hook's binding does.
Walk walk(const pefile::Image& img, nativeshape::Range code) {
  Walk w;
  uint32_t rva = img.dirRva[3], size = img.dirSize[3];
  w.firstTextFunction = UINT64_MAX;
  for (uint32_t at = 0; at + 12 <= size; at += 12) {
    uint32_t fn[3];
    if (!img.read(rva + at, fn, sizeof fn)) break;
    ++w.functions;
    if (fn[0] == textRange(img).begin) w.firstTextFunction = fn[0];
    if (fn[0] < code.begin || fn[1] > code.end || fn[1] < fn[0]) continue;
    uint64_t id = 0;
    if (nativeshape::handlerId(pefile::readRva, const_cast<pefile::Image*>(&img), fn[0], fn[1] - fn[0], code, &id))
      ++w.found[id];
  }
  return w;
}

const tgmanifest::Row* row(const char* kind) {
  for (const auto& r : tgmanifest::kRows)
    if (!strcmp(r.kind, kind)) return &r;
  return nullptr;
}

class GameImage : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(GameImage, EveryGeneratedIdOnceAndNoBadShape) {
  pefile::Image img;
  ASSERT_TRUE(img.load(gamefiles::path(GetParam())));
  ASSERT_NE(img.section(".text"), nullptr);
  ASSERT_GT(img.dirSize[3], 12u * 1000);
  // The fixed-address space: uninitialised (no file data), read-write-execute, 0x1000 to 0x0AC00000.
  const pefile::Section* space = img.section(".game");
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->va, 0x1000u);
  EXPECT_EQ(space->vsize, 0x0AC00000u - 0x1000u);
  EXPECT_EQ(space->rawPtr, 0u);
  EXPECT_EQ(space->rawSize, 0u);
  EXPECT_EQ(space->flags & 0xE0000000u, 0xE0000000u);
  EXPECT_EQ(img.sizeOfImage, 0x0B06D000u);
  Walk w = walk(img, textRange(img));

  int once = 0, handlers = 0;
  for (const auto& r : tgmanifest::kRows) {
    auto it = w.found.find(r.id);
    int n = it == w.found.end() ? 0 : it->second;
    EXPECT_EQ(n, r.found) << r.name;
    once += n == 1;
    handlers += n;
  }
  EXPECT_EQ(once, tgmanifest::kBoundCount);
  EXPECT_GE(tgmanifest::kBoundCount, 1000);
  // Nothing else in the image (runtime, libraries) looks like a handler.
  int known = 0;
  for (const auto& [id, n] : w.found) {
    for (const auto& r : tgmanifest::kRows) known += r.id == id;
  }
  EXPECT_EQ(known, static_cast<int>(w.found.size()));
  EXPECT_EQ(handlers, tgmanifest::kHandlerCount - 2);  // all but the two bad shapes

  // The bad shapes are bad only for the reason they stand for: the before-.text jump is the
  // first function of .text and lands on a valid id load in the fence page before it.
  const tgmanifest::Row* before = row("before_text");
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(w.firstTextFunction, textRange(img).begin);
  const pefile::Section* fence = img.section(".fence");
  ASSERT_NE(fence, nullptr);
  EXPECT_EQ(uint64_t(fence->va) + fence->vsize, textRange(img).begin);
  Walk wide = walk(img, {fence->va, textRange(img).end});
  EXPECT_EQ(wide.found[before->id], 1);
  EXPECT_EQ(wide.found.count(row("nonsign")->id), 0u);
}

INSTANTIATE_TEST_SUITE_P(Variants, GameImage,
                         ::testing::Values(L"testgame.exe", L"testgame-unknown.exe", L"testgame-pdb.exe",
                                           L"larp-image-game.exe"));

TEST(HostImage, TheLargeStubHasFewHandlersAndTheHostNone) {
  pefile::Image stub, host;
  ASSERT_TRUE(stub.load(gamefiles::path(L"larp-stub.exe")));
  ASSERT_TRUE(host.load(gamefiles::path(L"larp.exe")));
  EXPECT_GE(stub.sizeOfImage, 0x4000000u);
  EXPECT_LT(host.sizeOfImage, 0x4000000u);
  Walk s = walk(stub, textRange(stub));
  EXPECT_EQ(s.found.size(), 8u);
  for (const auto& [id, n] : s.found) EXPECT_EQ(n, 1) << std::hex << id;
  EXPECT_TRUE(walk(host, textRange(host)).found.empty());
}

}  // namespace
