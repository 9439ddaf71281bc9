// One plugin's pages read back, set and used by another, within the
// registry's clamps; a faulting callback; the pages after a reload.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(MenuRegistryE2E, PagesOfOnePluginUsedByAnother) {
  e2e::Game g = e2e::makeGame("menureg", {"menuhost", "pages"}, true);
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 600 --fps 200");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "pages: added pages 1 2, items 0 1 2 3 0"), 1) << e2e::joined(log);
  const char* inOrder[] = {
      "menuhost: start: 2 pages",
      "menuhost: page 1 \"Demo\" with 4 items",
      "menuhost: item 0 kind 1 \"God mode\" value 0 min 0 max 0 target 0",
      "menuhost: item 1 kind 2 \"Weather\" value 0",
      "menuhost: item 2 kind 3 \"Speed\" value 10 min 0 max 10",  // 50 clamped
      "menuhost: item 3 kind 4 \"More...\" value 0 min 0 max 0 target 2",
      "menuhost: page 2 \"More\" with 1 items",
      "menuhost: set list 7 gives 1",
      "menuhost: set slider -5 gives 1",
      "pages: toggle 1 of page 1 item 0 at frame ",  // called with the clamped value, natives work
      "menuhost: use toggle 5 gives 1",
      "menuhost: use link gives 0",
      "pages: toggle 0 of page 1 item 0 at frame 0",  // off the game thread: no natives
      "menuhost: off-thread use gives 1",
      "menu item 0 of page 2 (module ",
      "menuhost: use boom gives 0",
      "menuhost: open demo gives 1, taken 1",
      "menuhost: after: 1 pages",
      "menuhost: item 0 kind 1 \"God mode\" value 0",  // the off-thread use set 0
      "menuhost: item 1 kind 2 \"Weather\" value 2",
      "menuhost: item 2 kind 3 \"Speed\" value 0",
      "plugins unloaded (2), loading them again",
      "pages: added pages 3 4, items 0 1 2 3 0",
      "menuhost: start: 2 pages",
      "menuhost: page 3 \"Demo\" with 4 items",
  };
  int at = -1;
  for (const char* e : inOrder) {
    int i = find(log, e, at + 1);
    EXPECT_GT(i, at) << e;
    if (i > at) at = i;
  }
  EXPECT_EQ(count(log, "faulted in its callback: the page is removed"), 2);  // once per load
  EXPECT_EQ(count(log, ": a menu callback faulted (1 of 3 before it is switched off)"), 2);
  EXPECT_EQ(count(log, "pages: toggle 1 of page 1 item 0 at frame 0"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
