// The init thread's first loading pass against the tick: a plugin's script
// does not run before its TorvalenOnLoad has returned.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "harness.h"
#include "plugins.h"
#include "torvalen.h"

TEST(FirstPass, ScriptsWaitForTheEntryPointsOfTheFirstPass) {
  harness::setUp();
  std::wstring from;
  for (const char* c = FIRSTPASS_DLL; *c; ++c) from += *c == '/' ? L'\\' : (wchar_t)*c;
  if (from[0] == L'\\') from = L"Z:" + from;
  const std::wstring asi = harness::folder() + L"\\firstpass.asi";
  ASSERT_TRUE(CopyFileW(from.c_str(), asi.c_str(), FALSE));

  // Frames go on while the pass runs on another thread, as the game's do.
  std::atomic<bool> loaded{false};
  std::thread init([&] {
    plugins::loadAll();
    loaded = true;
  });
  while (!loaded) {
    harness::runFrame();
    Sleep(1);
  }
  init.join();
  HMODULE m = GetModuleHandleW(asi.c_str());
  ASSERT_NE(m, nullptr);
  auto ran = (int (*)())(void*)GetProcAddress(m, "firstPassScriptRan");
  auto overlapped = (int (*)())(void*)GetProcAddress(m, "firstPassOverlapped");
  for (int i = 0; i < 100 && !ran(); ++i) harness::runFrame();
  EXPECT_EQ(ran(), 1) << "its script runs once the pass is over";
  EXPECT_EQ(overlapped(), 0) << "its script ran before its TorvalenOnLoad returned";
  harness::clearPlugins();
  harness::runFrame();
}
