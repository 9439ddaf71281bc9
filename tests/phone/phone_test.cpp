// Phone app tiles over the stand-in's phone: the watcher on the UI notice
// native appends the registered tiles after the game's last standard tile,
// and the next tick hands the list back to the game.
#include <windows.h>
#include <gtest/gtest.h>

#include <MinHook.h>
#include <atomic>
#include <cstring>
#include <thread>

#include "harness.h"
#include "nativehooks.h"
#include "natives.h"
#include "phone.h"
#include "plugins.h"
#include "story_fixture.h"
#include "testgame/phone.h"
#include "testgame/scriptmachine.h"
#include "torvalen.h"

struct NativeContext;
namespace story {
bool native(uint64_t id, NativeContext* ctx);
}

namespace {
constexpr uint64_t kNotice = 0x635B9DBEC306DF1Dull;
volatile int noticeCalls = 0;

// The game's handler of the UI notice native.
__attribute__((noinline)) void noticeHandler(NativeCallContext* c) {
  noticeCalls = noticeCalls + 1;
  story::native(kNotice, (NativeContext*)c);
}

struct Phone : ::testing::Test {
  static void SetUpTestSuite() {
    fixture::setUp();
    MH_Initialize();
    natives::setHandler(kNotice, (void*)&noticeHandler);
  }
  void TearDown() override { flow::clearPhoneApps(); }
  // The game's UI script: opens the phone and builds its list, one tile a frame.
  static void openPhone(int frames = 8) {
    phone::open();
    for (int i = 0; i < frames; ++i) {
      phone::uiFrame((phone::Notice)natives::handler(kNotice));
      fixture::frame();
    }
  }
  static uint64_t word(uint64_t a) {
    uint64_t v;
    memcpy(&v, (void*)(uintptr_t)a, 8);
    return v;
  }
};

// Registers a tile from a script fiber on the game thread.
int add(int32_t id, uint64_t value) {
  int r = -1;
  EXPECT_GE(fixture::runJob([&] { r = phoneAppAdd(id, value); }), 0);
  return r;
}

std::vector<uint32_t> standardList() { return {0x1A900000, 0x1A900001, 0x1A900002, 0x1A900003, 0xA4FEB6F7}; }
}  // namespace

// First: no list has been seen yet in this process.
TEST_F(Phone, TwentyThousandNoticesWithoutAListAreLoggedOnce) {
  ASSERT_EQ(add(0x51, 1), 1);
  const uint64_t stray = machine::newObject(machine::taskRecord(9), 0x400);
  const uint64_t args[1] = {stray + 0x200};
  const uint64_t m = harness::mark();
  const char* text = "phone apps: no app list seen yet in 20000 UI notices: the phone was not opened, or its list is not "
                     "as expected (logged once)";
  for (int i = 0; i < 19999; ++i) flow::onUiNotice(kNotice, args, 1, nullptr);
  EXPECT_EQ(harness::countLines(m, text), 0);
  flow::onUiNotice(kNotice, args, 1, nullptr);
  EXPECT_EQ(harness::countLines(m, text), 1);
  for (int i = 0; i < 100; ++i) flow::onUiNotice(kNotice, args, 1, nullptr);
  EXPECT_EQ(harness::countLines(m, text), 1);
  EXPECT_EQ(flow::noticeCount(), 20100u);
}

TEST_F(Phone, RegisteredTilesAndTheirLimits) {
  EXPECT_EQ(add(0, 5), 0);
  for (int32_t id = 1; id <= 6; ++id) EXPECT_EQ(add(id, 100 + id), 1) << id;
  EXPECT_EQ(add(7, 7), 0);
  EXPECT_EQ(add(3, 333), 1);  // replaces, even with 6 registered
  EXPECT_EQ(phoneAppShown(3), 0);
  EXPECT_EQ(phoneAppShown(9), -1);
  EXPECT_EQ(phoneAppRemove(9), 0);
  flow::clearPhoneApps();
  EXPECT_EQ(phoneAppShown(1), -1);
  // Off the script thread a new id is refused (the watcher registration refuses), a known one replaced.
  ASSERT_EQ(add(0x40, 1), 1);
  int fresh = -1, known = -1;
  std::thread t([&] {
    fresh = phoneAppAdd(0x41, 1);
    known = phoneAppAdd(0x40, 2);
  });
  t.join();
  EXPECT_EQ(fresh, 0);
  EXPECT_EQ(known, 1);
  EXPECT_EQ(phoneAppShown(0x41), -1);
}

TEST_F(Phone, RemovingTheFirstOfThreeMovesTheLastIntoItsPlace) {
  ASSERT_EQ(add(0xA1, 1), 1);
  ASSERT_EQ(add(0xA2, 2), 1);
  ASSERT_EQ(add(0xA3, 3), 1);
  ASSERT_EQ(phoneAppRemove(0xA1), 1);
  openPhone();
  std::vector<uint32_t> want = standardList();
  want.push_back(0xA3);
  want.push_back(0xA2);
  EXPECT_EQ(phone::listIds(), want);
}

TEST_F(Phone, ATileFollowsTheLastStandardTileAndTheListIsHandedBack) {
  ASSERT_EQ(add(0x7A11E, 0x1234), 1);
  openPhone();
  std::vector<uint32_t> want = standardList();
  want.push_back(0x7A11E);
  EXPECT_EQ(phone::listIds(), want);
  EXPECT_EQ(phone::shownIds(), want);  // the tick's own notice with the list's word
  EXPECT_EQ(phoneAppShown(0x7A11E), 1);
  EXPECT_EQ(flow::listSlot(), phone::slotAddress());
  // The new tile: its record carries the id, the value and the shared word of the last standard tile.
  const uint64_t list = word(phone::slotAddress());
  const uint64_t items = word(list + 8);
  const uint64_t element = word(items + 0x28 + 8 * 5), last = word(items + 0x28 + 8 * 4);
  const uint64_t record = word(element + 8), lastRecord = word(last + 8);
  EXPECT_EQ((uint32_t)word(list + 0x10), 6u);
  EXPECT_EQ((uint32_t)word(list + 0x14), 6u);  // one change per tile
  EXPECT_EQ(word(record + 8), 0x7A11Eu);
  EXPECT_EQ(word(record + 0x10), 0x1234u);
  EXPECT_EQ(word(record + 0x18), word(lastRecord + 0x18));
  EXPECT_EQ(word(record) & 0x00FFFFFFFFFFFFFFull, word(lastRecord) & 0x00FFFFFFFFFFFFFFull);
  EXPECT_EQ(word(element) & 0x00FFFFFFFFFFFFFFull, word(last) & 0x00FFFFFFFFFFFFFFull);
  // More notices of the same list add nothing; a new build of the list gets the tile again.
  for (int i = 0; i < 5; ++i) phone::uiFrame((phone::Notice)natives::handler(kNotice));
  EXPECT_EQ(phone::listIds(), want);
  openPhone();
  EXPECT_EQ(phone::listIds(), want);
  EXPECT_EQ(phoneAppShown(0x7A11E), 2);
}

TEST_F(Phone, AFullListGetsNothing) {
  ASSERT_EQ(phone::configure(L"phone-capacity", L"5"), 1);
  ASSERT_EQ(add(0xF0, 1), 1);
  const uint64_t m = harness::mark();
  openPhone();
  phone::configure(L"phone-capacity", L"16");
  EXPECT_EQ(phone::listIds(), standardList());
  EXPECT_EQ(phoneAppShown(0xF0), 0);
  // Only the watcher's first problem is ever logged, and that was the 20000 notices.
  EXPECT_EQ(harness::countLines(m, "phone apps: "), 0);
}

TEST_F(Phone, AReloadForgetsTheTiles) {
  ASSERT_EQ(add(0xB1, 1), 1);
  flow::clearPhoneApps();
  openPhone();
  EXPECT_EQ(phone::listIds(), standardList());
  EXPECT_EQ(phoneAppShown(0xB1), -1);
}

// At the game's start TorvalenOnLoad runs on the init thread, where no
// watcher can be taken: the tile is registered all the same and shows as it
// does after a reload.
TEST_F(Phone, ATileAddedInTorvalenOnLoadShowsFromTheStart) {
  nativehooks::dropWatchers();  // as at the start: nothing watches the notice native
  const std::wstring asi = harness::folder() + L"\\onloadtile.asi";
  ASSERT_TRUE(CopyFileW(harness::builtPath(ONLOADTILE_DLL).c_str(), asi.c_str(), FALSE));
  // The first loading pass on another thread while frames go on, as at the start.
  std::atomic<bool> loaded{false};
  std::thread init([&] {
    plugins::loadAll();
    loaded = true;
  });
  while (!loaded) {
    fixture::frame();
    Sleep(1);
  }
  init.join();
  HMODULE m = GetModuleHandleW(asi.c_str());
  ASSERT_NE(m, nullptr);
  auto added = (int (*)())(void*)GetProcAddress(m, "onLoadTileAdded");
  EXPECT_EQ(added(), 1);
  fixture::frame();
  openPhone();
  std::vector<uint32_t> want = standardList();
  want.push_back(0x0A70AD);
  EXPECT_EQ(phone::listIds(), want);
  EXPECT_EQ(phoneAppShown(0x0A70AD), 1);
  // Off the game thread outside the first pass a new id is still refused.
  int later = -1;
  std::thread([&] { later = phoneAppAdd(0x0A70AE, 1); }).join();
  EXPECT_EQ(later, 0);
  harness::clearPlugins();
}
