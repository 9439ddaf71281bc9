// A plugin of the ScriptHook VI interface in the stand-in game: it loads on
// the host, ticks, gets keys, spawns a ped; a refusing load and a module that
// only exports the unload entry.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(Shvi, PluginLoadsTicksReadsKeysAndSpawnsAPed) {
  e2e::Game g = e2e::makeGame("shvi", {});
  for (const char* p : {"shvi_test", "shvi_refuses", "shvi_unload_only", "reloader"})
    e2e::copyFile(e2e::pluginFile(p), g.mods() + L"\\" + std::wstring(p, p + strlen(p)) + L".asi");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 3000 --fps 100 --input-start-event TorvalenStandInInput "
                        L"--end-after 150 --key-at 10 0x42 down --key-at 20 0x42 up "
                        L"--key-at 30 0x42 down --key-at 40 0x42 up --key-at 50 0x42 down --key-at 60 0x42 up");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_EQ(count(log, "[ScriptHook VI] shvi-test: loaded into Grand Theft Auto VI (ABI 1.14)"), 2);
  EXPECT_EQ(count(log, "ScriptHook VI plugin shvi_test.asi: loaded on Torvalen's ScriptHook VI host (ABI 1.14)"), 2);
  EXPECT_GE(find(log, "[ScriptHook VI] shvi-test: tick 0 keys 0 script 0"), 0);
  EXPECT_GE(find(log, "[ScriptHook VI] shvi-test: tick 5 of 7, frame "), 0);
  const int down = find(log, "[ScriptHook VI] shvi-test: key 0x42 down (7)");
  EXPECT_GE(down, 0);
  EXPECT_GT(find(log, "[ScriptHook VI] shvi-test: key 0x42 up (7)"), down);
  EXPECT_GE(find(log, "[ScriptHook VI] shvi-test: spawnPed 0 "), 0);
  EXPECT_NE(find(dump, "ped model 0x4444 at 102.00 -200.00 30.00 w 0.00 heading 180.00 visible 1"), -1)
      << e2e::joined(dump);
  EXPECT_GE(find(log, "[ScriptHook VI] shvi-test: exists 1 0, block 4 -1, call flags 1 -4"), 0);
  // A reload: the plugin's unload runs before it is loaded again.
  const int unloaded = find(log, "[ScriptHook VI] shvi-test: unloaded");
  EXPECT_GT(unloaded, down);
  EXPECT_GT(find(log, "[ScriptHook VI] shvi-test: loaded into", unloaded), unloaded);
  // A load that says no: logged with its status, its unload runs once (at the reload: not again).
  EXPECT_EQ(count(log, "ScriptHook VI plugin shvi_refuses.asi: shvi_plugin_load returned 3"), 2);
  EXPECT_EQ(count(log, "[ScriptHook VI] shvi-refuses: unloaded"), 2);
  // Only shvi_plugin_unload: not a ScriptHook VI plugin, never called.
  EXPECT_EQ(count(log, "shvi_unload_only"), 2);  // its two plain loads
  EXPECT_EQ(count(log, "faulted"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
