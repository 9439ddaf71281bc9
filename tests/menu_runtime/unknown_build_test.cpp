// Start-up under a game build the menu was not made for, with the one-copy
// record's name already taken by a mutex.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/hookapi.h"
#include "core/instance.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"

TEST(UnknownBuild, NoticeNotLogAndTheMenuRunsWithoutTheRecord) {
  HANDLE squatter = CreateMutexW(nullptr, FALSE, instance::recordName().c_str());
  ASSERT_NE(squatter, nullptr);
  menufx::setUp();
  const uint64_t m = harness::mark();
  const HMODULE module = (HMODULE)0x7100000;
  hookapi::scriptRegister(module, app::uiScript);
  bool ready = false;
  for (int i = 0; i < 100 && !ready; ++i) {
    menufx::frame();
    ready = menufx::countMenuLines(m, "v0.13.1-alpha ready (game 1577720620, Torvalen ") == 1;
  }
  EXPECT_TRUE(ready);
  EXPECT_EQ(menufx::countMenuLines(m, "instance: no shared memory (Windows error 6): running without the one-copy "
                                      "check"),
            1);
  EXPECT_EQ(instance::statusText(), "no check");
  int notices = 0;
  for (const ui::Notice& n : ui::noticeList())
    notices += n.text == "Lumicade v0.13.1-alpha: untested game build 1577720620 (made for Xbox Series 1.0.2.1)";
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(menufx::countMenuLines(m, "untested game build"), 0);
  hookapi::scriptUnregister(module);
  menufx::frame();
  CloseHandle(squatter);
}
