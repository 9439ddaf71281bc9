// Phone app tiles through the hook in the stand-in game under Wine.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::find;

TEST(PhoneE2e, ATileAppearsAfterTheLastStandardTile) {
  e2e::Game g = e2e::makeGame("phone", {"phoneapp"});
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 600 --fps 200 --story phone-open 200 --story phone-open 400 "
                        L"--story phone-thread 3");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(log, "phoneapp: add 1"), 0);
  // The UI script runs on a game thread other than the elected one.
  ASSERT_GE(find(log, "plugin scripts run in game script thread "), 0);
  EXPECT_EQ(find(log, "plugin scripts run in game script thread 3 "), -1);
  const std::string ids = " 1A900000 1A900001 1A900002 1A900003 A4FEB6F7 0007A11E";
  EXPECT_NE(find(dump, "phone list" + ids), -1) << e2e::joined(dump);
  EXPECT_NE(find(dump, "phone shown" + ids), -1) << e2e::joined(dump);
  // Opened twice: the tile was put into both builds of the list.
  EXPECT_GE(find(log, "phoneapp: shown 2"), 0);
  EXPECT_EQ(find(log, "phone apps: "), -1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
