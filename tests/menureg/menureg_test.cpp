// The menu registry in-process: checks, clamps, version, reading back,
// open requests, callbacks on and off the game thread, faults, removal.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core.h"
#include "harness.h"
#include "menureg.h"
#include "plugins.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
struct Call {
  int32_t page, item, value;
  void* user;
  HMODULE ctx;
  bool gameThread;
};
std::vector<Call> calls;
void record(int32_t page, int32_t item, int32_t value, void* user) {
  scripts::Context* c = scripts::current();
  calls.push_back({page, item, value, user, c ? c->module : nullptr, core::onGameThread()});
}
void faulting(int32_t, int32_t, int32_t, void*) { *(volatile int*)nullptr = 1; }

MenuItemDesc item(int kind, const char* label = "Item", const char* text = nullptr, int value = 0, int min = 0,
                  int max = 0, int step = 1, int target = 0, MenuItemCallback cb = record, void* user = nullptr) {
  MenuItemDesc d{};
  d.size = sizeof d;
  d.kind = kind;
  d.label = label;
  d.text = text;
  d.value = value;
  d.min = min;
  d.max = max;
  d.step = step;
  d.target = target;
  d.callback = cb;
  d.user = user;
  return d;
}

int storedValue(int page, int index) {
  MenuItemDesc out{};
  out.size = 64;
  return menuItemInfo(page, index, &out, nullptr, 0, nullptr, 0) < 0 ? -999 : out.value;
}

struct Registry : ::testing::Test {
  HMODULE mod = nullptr;
  int page = 0;
  static void SetUpTestSuite() { harness::setUp(); }
  void SetUp() override {
    mod = harness::addPlugin(L"pages.asi");
    page = menuPageAdd(mod, "Main");
    ASSERT_GT(page, 0);
    calls.clear();
  }
  void TearDown() override {
    menureg::removeModule(mod);
    harness::clearPlugins();
    calls.clear();
  }
};
}  // namespace

TEST_F(Registry, PageTitlesIdsAndTheList) {
  const std::string t128(128, 't');
  int a = menuPageAdd(mod, t128.c_str());
  EXPECT_EQ(a, page + 1);
  EXPECT_EQ(menuPageAdd(mod, (t128 + "t").c_str()), 0);
  EXPECT_EQ(menuPageAdd(mod, ""), 0);
  EXPECT_EQ(menuPageAdd(mod, nullptr), 0);
  char title[8];
  EXPECT_EQ(menuPageInfo(a, title, sizeof title), 0);
  EXPECT_STREQ(title, "ttttttt");
  EXPECT_EQ(menuPageInfo(a, nullptr, 0), 0);
  EXPECT_EQ(menuPageInfo(9999, title, sizeof title), -1);
  EXPECT_EQ(menuPageList(nullptr, 0), 2);
  int ids[4] = {0, 0, 0, 0};
  EXPECT_EQ(menuPageList(ids, 1), 2);
  EXPECT_EQ(ids[0], page);
  EXPECT_EQ(ids[1], 0);
  EXPECT_EQ(menuPageList(ids, -3), 2);
  EXPECT_EQ(menuPageList(ids, 4), 2);
  EXPECT_EQ(ids[1], a);
  // Ids are not reused after a page went.
  menureg::removeModule(mod);
  EXPECT_GT(menuPageAdd(mod, "Again"), a);
}

TEST_F(Registry, PageLimitIs1024) {
  while (menuPageList(nullptr, 0) < 1024) ASSERT_GT(menuPageAdd(mod, "p"), 0);
  EXPECT_EQ(menuPageAdd(mod, "one too many"), 0);
}

TEST_F(Registry, ItemChecks) {
  const std::string l256(256, 'l'), l257(257, 'l'), list4096(4096, 'x'), list4097(4097, 'x');
  MenuItemDesc small = item(0);
  small.size = 63;
  MenuItemDesc big = item(0);
  big.size = 80;
  struct Case {
    const char* what;
    MenuItemDesc d;
    bool ok;
  } cases[] = {
      {"size 63", small, false},
      {"size 80", big, true},
      {"null label", item(0, nullptr), false},
      {"empty label", item(0, ""), false},
      {"256-byte label", item(0, l256.c_str()), true},
      {"257-byte label", item(0, l257.c_str()), false},
      {"kind 6", item(6), false},
      {"kind -1", item(-1), false},
      {"list without text", item(2, "L", nullptr), false},
      {"list of empty text", item(2, "L", ""), false},
      {"list of 4096 bytes", item(2, "L", list4096.c_str()), true},
      {"list of 4097 bytes", item(2, "L", list4097.c_str()), false},
      {"slider min above max", item(3, "S", nullptr, 0, 5, 4), false},
      {"slider min equals max", item(3, "S", nullptr, 0, 5, 5), true},
      {"slider step 0", item(3, "S", nullptr, 0, 0, 10, 0), false},
      {"slider step -1", item(3, "S", nullptr, 0, 0, 10, -1), false},
      {"link to no page", item(4, "K", nullptr, 0, 0, 0, 1, 987654), false},
      {"link to its own page", item(4, "K", nullptr, 0, 0, 0, 1, page), true},
      {"info", item(5, "I", "help"), true},
  };
  for (Case& c : cases) {
    if (std::string(c.what) == "link to its own page") c.d.target = page;
    int r = menuItemAdd(page, &c.d);
    EXPECT_EQ(r >= 0, c.ok) << c.what << " gave " << r;
  }
  MenuItemDesc ok = item(0);
  EXPECT_EQ(menuItemAdd(9999, &ok), -1);
  EXPECT_EQ(menuItemAdd(page, nullptr), -1);
}

TEST_F(Registry, ItemLimitIs2000AndIndexesCountFromZero) {
  MenuItemDesc d = item(0);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(menuItemAdd(page, &d), i);
  EXPECT_EQ(menuItemAdd(page, &d), -1);
  EXPECT_EQ(menuPageInfo(page, nullptr, 0), 2000);
}

TEST_F(Registry, ClampsOnAddSetAndUse) {
  const MenuItemDesc s = item(3, "S", nullptr, 50, 0, 10), l = item(2, "L", "a\nb\nc", 1),
                     t = item(1, "T", nullptr, 9), a = item(0, "A", nullptr, 9);
  const int slider = menuItemAdd(page, &s), list = menuItemAdd(page, &l), toggle = menuItemAdd(page, &t),
            action = menuItemAdd(page, &a);
  ASSERT_GE(action, 0);
  EXPECT_EQ(storedValue(page, slider), 10);
  EXPECT_EQ(storedValue(page, list), 1);
  EXPECT_EQ(storedValue(page, toggle), 1);
  EXPECT_EQ(storedValue(page, action), 0);
  struct Case {
    int index, value, stored;
  } sets[] = {{slider, -4, 0}, {slider, 7, 7}, {list, 7, 2}, {list, -1, 0}, {toggle, 0, 0}, {toggle, -3, 1},
              {action, 5, 0}};
  for (const Case& c : sets) {
    EXPECT_EQ(menuItemSet(page, c.index, c.value), 1);
    EXPECT_EQ(storedValue(page, c.index), c.stored) << c.index << " set " << c.value;
  }
  EXPECT_TRUE(calls.empty());  // setting runs no callback
  EXPECT_EQ(menuItemSet(page, 99, 1), 0);
  EXPECT_EQ(menuItemSet(page, -1, 1), 0);

  EXPECT_EQ(menuItemUse(page, toggle, 5), 1);
  EXPECT_EQ(menuItemUse(page, action, 5), 1);
  EXPECT_EQ(menuItemUse(page, list, 40), 1);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].value, 1);
  EXPECT_EQ(storedValue(page, toggle), 1);
  EXPECT_EQ(calls[1].value, 5);  // an action gets the value untouched
  EXPECT_EQ(storedValue(page, action), 0);
  EXPECT_EQ(calls[2].value, 2);
  EXPECT_EQ(calls[2].page, page);
  EXPECT_EQ(calls[2].item, list);
}

TEST_F(Registry, VersionCountsRealChangesOnly) {
  MenuItemDesc d = item(3, "S", nullptr, 3, 0, 10);
  uint32_t v = menuRegistryVersion();
  const int i = menuItemAdd(page, &d);
  EXPECT_EQ(menuRegistryVersion(), v + 1);
  menuItemSet(page, i, 3);
  EXPECT_EQ(menuRegistryVersion(), v + 1);
  menuItemSet(page, i, 4);
  EXPECT_EQ(menuRegistryVersion(), v + 2);
  menuItemUse(page, i, 4);
  EXPECT_EQ(menuRegistryVersion(), v + 2);
  menuItemUse(page, i, 99);
  EXPECT_EQ(menuRegistryVersion(), v + 3);
  menuItemAdd(page, &d);
  menuItemSet(page, 0, -1);
  EXPECT_EQ(menuRegistryVersion(), v + 5);
  menureg::removeModule((HMODULE)0x1234);  // nothing of it: no change
  EXPECT_EQ(menuRegistryVersion(), v + 5);
  menureg::removeModule(mod);
  EXPECT_EQ(menuRegistryVersion(), v + 6);
}

TEST_F(Registry, InfoReturnsTheKindAndCopiesTextsWithoutSplittingCharacters) {
  MenuItemDesc d = item(2, "ab\xC3\xA9z", "one\ntwo", 1, 0, 0, 1, 0, record, (void*)7);
  d.reserved[0] = 0xAB;
  d.reserved[3] = 0xCD;
  const int i = menuItemAdd(page, &d);
  MenuItemDesc out;
  memset(&out, 0x5A, sizeof out);
  out.size = 64;
  char label[4], text[64];
  EXPECT_EQ(menuItemInfo(page, i, &out, label, sizeof label, text, sizeof text), 2);
  EXPECT_EQ(out.size, 64u);
  EXPECT_EQ(out.kind, 2);
  EXPECT_EQ(out.value, 1);
  EXPECT_EQ(out.label, nullptr);
  EXPECT_EQ(out.text, nullptr);
  EXPECT_EQ(out.callback, nullptr);
  EXPECT_EQ(out.user, nullptr);
  EXPECT_EQ(out.reserved[0], 0xAB);
  EXPECT_EQ(out.reserved[3], 0xCD);
  EXPECT_STREQ(label, "ab");  // the fourth byte would split the é
  EXPECT_STREQ(text, "one\ntwo");
  char l5[5];
  menuItemInfo(page, i, &out, l5, sizeof l5, nullptr, 0);
  EXPECT_STREQ(l5, "ab\xC3\xA9");
  char l1[1] = {'x'};
  menuItemInfo(page, i, &out, l1, 1, nullptr, 0);
  EXPECT_EQ(l1[0], 0);

  MenuItemDesc small{};
  small.size = 63;
  EXPECT_EQ(menuItemInfo(page, i, &small, nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(menuItemInfo(page, i, nullptr, nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(menuItemInfo(page, -1, &out, nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(menuItemInfo(page, i + 1, &out, nullptr, 0, nullptr, 0), -1);
  // A null text reads back empty.
  MenuItemDesc plain = item(0, "P");
  const int j = menuItemAdd(page, &plain);
  strcpy(text, "junk");
  menuItemInfo(page, j, &out, nullptr, 0, text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST_F(Registry, UseRefusesLinksInfoAndMissingItemsAndPassesWithoutCallback) {
  MenuItemDesc link = item(4, "K", nullptr, 0, 0, 0, 1, page);
  MenuItemDesc info = item(5, "I");
  MenuItemDesc bare = item(1, "B", nullptr, 0, 0, 0, 1, 0, nullptr);
  const int k = menuItemAdd(page, &link), i = menuItemAdd(page, &info), b = menuItemAdd(page, &bare);
  EXPECT_EQ(menuItemUse(page, k, 1), 0);
  EXPECT_EQ(menuItemUse(page, i, 1), 0);
  EXPECT_EQ(menuItemUse(page, 50, 1), 0);
  EXPECT_EQ(menuItemUse(777777, 0, 1), 0);
  EXPECT_EQ(menuItemUse(page, b, 1), 1);
  EXPECT_EQ(storedValue(page, b), 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Registry, OpenRequests) {
  EXPECT_EQ(menuTakeOpen(), 0);
  EXPECT_EQ(menuPageOpen(424242), 0);
  const int second = menuPageAdd(mod, "Second");
  EXPECT_EQ(menuPageOpen(page), 1);
  EXPECT_EQ(menuPageOpen(second), 1);  // replaces the earlier one
  EXPECT_EQ(menuTakeOpen(), second);
  EXPECT_EQ(menuTakeOpen(), 0);
  // A page that goes after the request: taking gives 0 and clears it.
  MenuItemDesc bad = item(0, "Bad", nullptr, 0, 0, 0, 1, 0, faulting);
  const int i = menuItemAdd(second, &bad);
  EXPECT_EQ(menuPageOpen(second), 1);
  EXPECT_EQ(menuItemUse(second, i, 0), 0);
  EXPECT_EQ(menuTakeOpen(), 0);
  EXPECT_EQ(menuTakeOpen(), 0);
  harness::runFrame();  // charges the off-thread fault
}

namespace {
int scriptPage = 0, scriptItem = 0, scriptResult = -1;
void useFromScript() {
  scriptResult = menuItemUse(scriptPage, scriptItem, 1);
  for (;;) scriptWait(0);
}
}  // namespace

TEST_F(Registry, OnTheGameThreadTheCallbackRunsAsItsOwner) {
  MenuItemDesc d = item(1, "T", nullptr, 0, 0, 0, 1, 0, record, (void*)3);
  scriptPage = page;
  scriptItem = menuItemAdd(page, &d);
  HMODULE host = harness::addPlugin(L"host.asi");
  scriptRegister(host, useFromScript);
  harness::runFrame();
  EXPECT_EQ(scriptResult, 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].gameThread);
  EXPECT_EQ(calls[0].ctx, mod);  // the owner's context, not the host's
  EXPECT_EQ(calls[0].user, (void*)3);
  scriptUnregister(host);
  harness::runFrame();
}

TEST_F(Registry, AFaultOnTheGameThreadRemovesOnlyThatPageAndIsCharged) {
  MenuItemDesc bad = item(0, "Bad", nullptr, 0, 0, 0, 1, 0, faulting);
  const int keep = menuPageAdd(mod, "Keep");
  scriptPage = menuPageAdd(mod, "Faulty");
  scriptItem = menuItemAdd(scriptPage, &bad);
  HMODULE host = harness::addPlugin(L"host.asi");
  uint64_t mark = harness::mark();
  uint32_t v = menuRegistryVersion();
  scriptRegister(host, useFromScript);
  harness::runFrame();
  EXPECT_EQ(scriptResult, 0);
  char line[160];
  snprintf(line, sizeof line, "menu item %d of page %d (module %p) faulted in its callback: the page is removed",
           scriptItem, scriptPage, (void*)mod);
  EXPECT_EQ(harness::countLines(mark, line), 1);
  snprintf(line, sizeof line, "plugin %p: a menu callback faulted (1 of 3 before it is switched off)", (void*)mod);
  EXPECT_EQ(harness::countLines(mark, line), 1);
  EXPECT_EQ(menuPageInfo(scriptPage, nullptr, 0), -1);
  EXPECT_EQ(menuPageInfo(keep, nullptr, 0), 0);
  EXPECT_EQ(menuPageInfo(page, nullptr, 0), 0);
  EXPECT_EQ(menuRegistryVersion(), v + 1);
  scriptUnregister(host);
  harness::runFrame();
}

TEST_F(Registry, OffTheGameThreadTheContextIsLeftAloneAndTheFaultWaitsForTheTick) {
  MenuItemDesc good = item(1, "G", nullptr, 0, 0, 0, 1, 0, record);
  MenuItemDesc bad = item(0, "Bad", nullptr, 0, 0, 0, 1, 0, faulting);
  const int g = menuItemAdd(page, &good);
  const int other = menuPageAdd(mod, "Other");
  const int b = menuItemAdd(other, &bad);
  uint64_t mark = harness::mark();
  int r1 = -1, r2 = -1;
  std::thread t([&] {
    r1 = menuItemUse(page, g, 1);
    r2 = menuItemUse(other, b, 0);
  });
  t.join();
  EXPECT_EQ(r1, 1);
  EXPECT_EQ(r2, 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].gameThread);
  EXPECT_EQ(calls[0].ctx, nullptr);  // no plugin context set for it
  EXPECT_EQ(menuPageInfo(other, nullptr, 0), -1);  // the page went at once
  EXPECT_EQ(harness::countLines(mark, "a menu callback faulted"), 0);  // charged later
  harness::runFrame();
  EXPECT_EQ(harness::countLines(mark, "a menu callback faulted (1 of 3 before it is switched off)"), 1);
}

TEST_F(Registry, ThreeFaultsSwitchThePluginOffAndTakeAllItsPages) {
  HMODULE other = harness::addPlugin(L"other.asi");
  const int foreign = menuPageAdd(other, "Foreign");
  MenuItemDesc bad = item(0, "Bad", nullptr, 0, 0, 0, 1, 0, faulting);
  for (int i = 0; i < 3; ++i) {
    const int p = menuPageAdd(mod, "Faulty");
    menuItemUse(p, menuItemAdd(p, &bad), 0);
  }
  uint64_t mark = harness::mark();
  harness::runFrame();
  EXPECT_EQ(harness::countLines(mark, "plugin pages.asi switched off: it faulted 3 times (the last in a menu callback)"),
            1);
  EXPECT_EQ(menuPageInfo(page, nullptr, 0), -1);
  EXPECT_EQ(menuPageInfo(foreign, nullptr, 0), 0);
  menureg::removeModule(other);
}
