// The stub block holds 8192 stubs: the 8193rd native cannot be hooked, and
// a native whose hooking fails gives its stub back.
#include <gtest/gtest.h>

#include <functional>

#include <MinHook.h>
#include "fakegame.h"
#include "harness.h"
#include "nativehooks.h"
#include "torvalen.h"

namespace {
const HMODULE kPlugin = (HMODULE)0x5200000;
constexpr uint64_t kBase = 0xB000000000000000ull;

void plain(NativeCallContext* c) { c->results[0] = 1; }
int watched = 0;
void counting(uint64_t, const uint64_t*, int32_t, uint64_t* results) {
  ++watched;
  results[0] = 2;
}

void inScript(std::function<void()> fn) {
  ASSERT_TRUE(harness::inScript(kPlugin, std::move(fn))) << "the script did not run";
}
}  // namespace

TEST(NativeStubs, TheBlockHolds8192StubsAndTheLastOneWorks) {
  harness::setUp();
  MH_Initialize();
  ASSERT_EQ(nativehooks::stubsMade(), 0u);
  // Handlers MinHook refuses: one in memory that is not executable, one that
  // something else hooked first.
  void* data = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  natives::setHandler(kBase, data);
  NativeHandler elsewhere = fakegame::make(plain, kBase - 1);
  void* theirs = nullptr;
  ASSERT_EQ(MH_CreateHook((void*)elsewhere, (void*)&plain, &theirs), MH_OK);
  std::vector<NativeHandler> handlers;
  for (uint64_t i = 1; i <= nativehooks::kMaxStubs + 1; ++i) {
    handlers.push_back(fakegame::make(plain, kBase + i));
    ASSERT_NE(handlers.back(), nullptr);
  }
  ASSERT_EQ(nativehooks::kMaxStubs, 8192u);
  inScript([&] {
    // Asked again and again (more often than the block has stubs): nothing spent.
    int refused = 0;
    for (size_t n = 0; n < nativehooks::kMaxStubs + 8; ++n) {
      refused += nativehooks::hookFor(kBase) == nullptr;
      refused += nativeWatch(kBase - 1, counting) == 0;
    }
    EXPECT_EQ(refused, 2 * (int)(nativehooks::kMaxStubs + 8));
    EXPECT_EQ(nativehooks::stubsMade(), 0u);
    size_t made = 0;
    for (uint64_t i = 1; i <= nativehooks::kMaxStubs - 1; ++i) made += nativehooks::hookFor(kBase + i) != nullptr;
    EXPECT_EQ(made, nativehooks::kMaxStubs - 1);
    EXPECT_EQ(nativeWatch(kBase + nativehooks::kMaxStubs, counting), 1);
    EXPECT_EQ(nativehooks::stubsMade(), nativehooks::kMaxStubs);
    EXPECT_EQ(nativeWatch(kBase + nativehooks::kMaxStubs + 1, counting), 0);
    EXPECT_EQ(nativehooks::hookFor(kBase + nativehooks::kMaxStubs + 1), nullptr);
    EXPECT_EQ(nativehooks::stubsMade(), nativehooks::kMaxStubs);
  });
  uint64_t r[4] = {};
  fakegame::gameCall(handlers[nativehooks::kMaxStubs - 1], nullptr, 0, r);
  EXPECT_EQ(watched, 1);
  EXPECT_EQ(r[0], 2u);
  // Made but never enabled: the game's handler alone.
  fakegame::gameCall(handlers[0], nullptr, 0, r);
  EXPECT_EQ(r[0], 1u);
  fakegame::gameCall(handlers[nativehooks::kMaxStubs], nullptr, 0, r);
  EXPECT_EQ(r[0], 1u);
  EXPECT_EQ(watched, 1);
}
