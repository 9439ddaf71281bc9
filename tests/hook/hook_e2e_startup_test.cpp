// The stand-in game with the hook installed: start-up order, the build line,
// binding, the tick and its election, a plain plugin's script every frame.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
std::string dumpValue(const std::vector<std::string>& dump, const std::string& key) {
  int i = find(dump, key + " ");
  return i < 0 ? "" : dump[i].substr(key.size() + 1);
}
}  // namespace

TEST(Startup, LogsThePartsInOrderAndRunsThePlainPluginEveryFrame) {
  e2e::Game g = e2e::makeGame("startup", {"plain", "onload", "threads", "slow"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 400 --fps 120");
  ASSERT_FALSE(r.timedOut);
  ASSERT_EQ(r.exitCode, 0u);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_EQ(dumpValue(dump, "exit"), "ok");
  EXPECT_EQ(dumpValue(dump, "frames"), "400");

  const std::wstring modsW = g.mods();
  const std::string mods(modsW.begin(), modsW.end());
  int version = find(log, "Torvalen 0.13.0 (dev 48e0e7f) in " + mods);
  int image = find(log, "(testgame.exe, found by the main module), build 1794606036 (Xbox Series 1.0.2.1)");
  int bound = find(log, "natives bound: ");
  int tick = find(log, "tick on PLAYER_PED_ID at game+0x");
  int elected = find(log, "plugin scripts run in game script thread ");
  int ready = find(log, "ready: console key `, plugin reload key Insert (Torvalen.ini [keys] console_key, reload_key)");
  EXPECT_EQ(version, 0);
  ASSERT_GE(image, 0);
  ASSERT_GE(bound, 0);
  EXPECT_EQ(log[image].rfind("game image at ", 0), 0u);
  EXPECT_GT(image, version);
  EXPECT_GT(bound, image);
  EXPECT_GT(tick, bound);
  EXPECT_GT(elected, tick);
  EXPECT_GT(ready, tick);
  ASSERT_GE(elected, 0);
  EXPECT_NE(log[elected].find(", 3 threads seen)"), std::string::npos);
  // The bound count is the stand-in's.
  std::string natives = dumpValue(dump, "natives");
  EXPECT_EQ(log[bound], "natives bound: " + natives.substr(0, natives.find(' ')));

  // Plugins: loaded with their lines, TorvalenOnLoad called, both script threads ran.
  EXPECT_EQ(count(log, "plugin onload.asi loaded, calling its TorvalenOnLoad"), 1);
  EXPECT_GT(find(log, "onload: TorvalenOnLoad called"), find(log, "plugin onload.asi loaded"));
  EXPECT_EQ(count(log, "plugin plain.asi loaded"), 1);
  EXPECT_EQ(count(log, "threads: main runs at frame"), 1);
  EXPECT_EQ(count(log, "threads: additional runs at frame"), 1);
  EXPECT_EQ(count(log, "plugin slow.asi takes "), 1);

  // The plain script: once a frame, increasing frame counts, its words reached the handler.
  EXPECT_EQ(count(log, "plain: echo ok"), 1);
  EXPECT_GE(find(dump, "TEST_ECHO count 4 times 1 words 1122334455667788 0 3F800000 FFFFFFFFFFFFFFFF"), 0)
      << e2e::joined(dump);
  // The stand-in runs its script threads on OS threads of their own, all at
  // once, so the elected thread's few calls of a frame can all meet another
  // thread inside the tick guard: that frame has no tick. Never two a frame.
  int runs = 0, first = -1, last = -1;
  bool increasing = true;
  for (const std::string& l : log) {
    if (l.rfind("plain: frame ", 0) != 0) continue;
    int f = std::stoi(l.substr(13));
    if (last >= 0 && f <= last) increasing = false;
    if (first < 0) first = f;
    last = f;
    ++runs;
  }
  EXPECT_TRUE(increasing);
  EXPECT_GE(last, 395);  // ran to the scenario's end
  EXPECT_GE(runs, (last - first + 1) * 85 / 100) << "frames " << first << " to " << last;
  // It sees its own file's path, though it runs from a copy.
  EXPECT_EQ(count(log, "plain: my path " + mods + "\\plain.asi"), 1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(Startup, UnknownBuildAndPdbName) {
  e2e::Game g = e2e::makeGame("unknown", {});
  // Until the hook is ready, however long a loaded machine takes.
  e2e::Run r = e2e::run(g, L"testgame-unknown.exe", L"--load-hook --frames 100000 --fps 200", 60000, L"", "ready: ");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_GE(find(log, "(testgame-unknown.exe, found by the main module), build 1577720620 (UNKNOWN build: natives "
                      "bind by id, may still work)"),
            0)
      << e2e::joined(log);
  EXPECT_GE(find(log, "ready: "), 0);

  e2e::Game p = e2e::makeGame("pdb", {});
  r = e2e::run(p, L"testgame-pdb.exe", L"--load-hook --frames 100000 --fps 200", 60000, L"", "ready: ");
  log = e2e::hookLog(p);
  EXPECT_GE(find(log, "(testgame-pdb.exe, found by its PDB name), build 1794606036 (Xbox Series 1.0.2.1)"), 0)
      << e2e::joined(log);
}

TEST(Startup, NoTemporaryFolderLoadsPluginsInPlace) {
  e2e::Game g = e2e::makeGame("notemp", {"plain"});
  std::wstring longPath = L"C:\\" + std::wstring(300, L'x');
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 200 --fps 200", 60000,
                        L"TMP=" + longPath + L"\nTEMP=" + longPath);
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  SCOPED_TRACE(e2e::joined(log));
  EXPECT_GE(find(log, "ready: "), 0);
  EXPECT_EQ(count(log, "GetModuleFileName"), 0);
  EXPECT_EQ(count(log, "plugin plain.asi loaded"), 1);
  EXPECT_GT(count(log, "plain: frame "), 50);
}
