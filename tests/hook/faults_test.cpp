// Plugin faults, switch-off and frame times on fake plugin records.
#include <gtest/gtest.h>

#include "harness.h"
#include "pluginlist.h"
#include "plugins.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
int runs = 0;
// Never returns, as a plugin's main loop would not: scriptWait(0) gives the frame back, so runs
// grows by one for each frame that resumes it.
void counting() {
  for (;;) {
    ++runs;
    scriptWait(0);
  }
}
// The volatile access keeps the compiler from dropping the write, so the script really faults.
void faultEveryRun() { *(volatile int*)nullptr = 0; }

int busyMs = 0;
void busy() {
  for (;;) {
    // Spins instead of waiting, so the time is spent inside the script's own turn. GetTickCount64
    // moves in coarse steps, which is why the slow-plugin test checks against 5 and 6 ms and not
    // the full 7.
    ULONGLONG s = GetTickCount64();
    while (GetTickCount64() - s < (ULONGLONG)busyMs) {
    }
    scriptWait(0);
  }
}

struct Faults : ::testing::Test {
  static void SetUpTestSuite() { harness::setUp(); }
  // A plugin record and row for a made-up module.
  HMODULE add(const wchar_t* file, uint32_t status = 0) {
    // Static, so no two tests get the same handle. Handles lie 0x100000 apart and a record spans
    // 0x1000, so the made-up address ranges can't overlap.
    static uintptr_t next = 0x7000000;
    HMODULE m = (HMODULE)next;
    next += 0x100000;
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    if (status == 0)  // a file that did not load has a row but no record
      plugins::records.push_back(new plugins::PluginRecord{m, (uintptr_t)m, (uintptr_t)m + 0x1000,
                                                           plugins::rows.size(), 0, 0, {}});
    // The record above took rows.size() before this push, so the row must follow it under the same
    // lock: for a second plugin the record holds 1 and its row lands at 1.
    plugins::rows.push_back({file, status, -1.0f, -1.0f});
    return m;
  }
  void TearDown() override {
    std::lock_guard<std::mutex> lock(plugins::listMutex);
    // The record and row lists are global, so they are emptied after each test; the next one
    // counts on its first plugin having index 0.
    for (auto* r : plugins::records) scriptUnregister(r->module);
    for (auto* r : plugins::records) delete r;
    plugins::records.clear();
    plugins::rows.clear();
  }
  int status(int index) {
    // A start value no test expects, so a call that leaves the status unwritten can't pass for 0.
    int s = -7;
    char name[64];
    getPluginInfo(index, name, sizeof name, &s);
    return s;
  }
};
}  // namespace

TEST_F(Faults, ThirdFaultSwitchesThePluginOffNamingTheLastCaller) {
  HMODULE m = add(L"crashy.asi");
  runs = 0;
  scriptRegister(m, counting);
  harness::runFrame();
  ASSERT_EQ(runs, 1);
  // Taken after the first frame, so that lines from registering and starting the script are not
  // counted.
  uint64_t mark = harness::mark();
  plugins::fault(m, "its script");
  plugins::fault(m, "its script");
  EXPECT_EQ(status(0), 0);
  plugins::fault(m, "its keyboard handler");
  plugins::fault(m, "its script");  // already off: ignored
  auto lines = harness::linesSince(mark);
  // One line each for the first and second fault and one for the switch-off; the fourth fault adds
  // none.
  ASSERT_EQ(lines.size(), 3u);
  char first[96];
  snprintf(first, sizeof first, "plugin %p: its script faulted (1 of 3 before it is switched off)", (void*)m);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[2],
            "plugin crashy.asi switched off: it faulted 3 times (the last in its keyboard handler); reload plugins to "
            "try it again");
  EXPECT_EQ(status(0), (int)plugins::kSwitchedOff);
  for (int i = 0; i < 3; ++i) harness::runFrame();
  EXPECT_EQ(runs, 1);  // its script stopped
}

TEST_F(Faults, ASwitchedOffPluginCannotStartScriptsAgain) {
  HMODULE m = add(L"late.asi");
  scriptRegister(m, counting);  // pending when it is switched off
  // No frame has run since the registration, so the script has not started when the third fault
  // arrives.
  for (int i = 0; i < 3; ++i) plugins::fault(m, "an event handler");
  runs = 0;
  scriptRegister(m, counting);  // registered afterwards
  for (int i = 0; i < 3; ++i) harness::runFrame();
  EXPECT_EQ(runs, 0);
}

TEST_F(Faults, FaultingScriptsCountTowardsTheSwitchOff) {
  HMODULE m = add(L"faulty.asi");
  for (int i = 0; i < 3; ++i) {
    // Registered anew in each pass, followed by one frame, so three passes give the three faults
    // that switch the plugin off.
    scriptRegister(m, faultEveryRun);
    harness::runFrame();
  }
  EXPECT_EQ(status(0), (int)plugins::kSwitchedOff);
}

TEST_F(Faults, TheHooksOwnModuleAndUnknownModulesAreIgnored) {
  uint64_t mark = harness::mark();
  plugins::fault(core::self(), "its script");
  plugins::fault((HMODULE)0x1234, "its script");
  EXPECT_EQ(harness::linesSince(mark).size(), 0u);
}

TEST_F(Faults, WatcherFaultsQueueAtMost64BetweenFrames) {
  std::vector<HMODULE> mods;
  // Seventy separate modules with one fault each: none comes near its third, and every line that
  // is logged reads "1 of 3". The frame below logs 64 of them, and the other 6 are dropped.
  for (int i = 0; i < 70; ++i) mods.push_back(add(L"w.asi"));
  uint64_t mark = harness::mark();
  for (HMODULE m : mods) plugins::noteWatcherFault(m);
  harness::runFrame();
  EXPECT_EQ(harness::countLines(mark, "a native watcher faulted (1 of 3"), 64);
}

TEST_F(Faults, SlowPluginIsWarnedOnceAndTimesReachTheExports) {
  HMODULE m = add(L"slow.asi");
  // Has a row at index 1 but no record, so its times stay at the -1 they were added with.
  add(L"broken.asi", 126);
  busyMs = 7;
  scriptRegister(m, busy);
  uint64_t mark = harness::mark();
  for (int i = 0; i < 70; ++i) harness::runFrame();
  float peak = 0;
  float avg = getPluginTime(0, &peak);
  EXPECT_GT(avg, 5.0f);
  EXPECT_GE(peak, 6.0f);
  EXPECT_EQ(harness::countLines(mark, "plugin slow.asi takes "), 1);
  EXPECT_EQ(harness::countLines(mark, "ms a frame (over 5 ms): the game may stutter (console: perf)"), 1);
  // The two calls differ: a row without times overwrites peak with -1, while an index outside the
  // list leaves peak as it was.
  peak = 5;
  EXPECT_EQ(getPluginTime(1, &peak), -1.0f);
  EXPECT_EQ(peak, -1.0f);
  peak = 5;
  EXPECT_EQ(getPluginTime(-1, &peak), -1.0f);
  EXPECT_EQ(peak, 5.0f);
  std::string report = plugins::timingReport();
  // rfind from position 0 matches only at the very start. With no newline either, the report is a
  // single row and broken.asi is not in it.
  EXPECT_EQ(report.rfind("slow.asi ", 0), 0u) << report;
  EXPECT_EQ(report.find('\n'), std::string::npos);
}

TEST_F(Faults, PluginInfoExport) {
  add(L"one.asi");
  add(L"two.asi", 127);
  EXPECT_EQ(getPluginCount(), 2);
  // Room for four characters and the terminating zero: "two.asi" is cut to "two." while the call
  // still returns the full length, 7.
  char name[5];
  int st = -1;
  EXPECT_EQ(getPluginInfo(1, name, sizeof name, &st), 7);
  EXPECT_STREQ(name, "two.");
  EXPECT_EQ(st, 127);
  EXPECT_EQ(getPluginInfo(1, nullptr, 0, nullptr), 7);
  // Filled beforehand to show that a bad index empties the name and sets the status, where it
  // could have left old values behind.
  name[0] = 'x';
  EXPECT_EQ(getPluginInfo(2, name, sizeof name, &st), -1);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(st, 1168);
  // No frame ran here, so both rows still hold -1 times; the report treats that as nothing loaded,
  // although one.asi has a record.
  EXPECT_EQ(plugins::timingReport(), "no plugins loaded");
}

TEST_F(Faults, RunAsGivesCallbacksAContext) {
  // Static because scriptRegister and runAs are given lambdas without captures, which can reach
  // only variables of static duration.
  static HMODULE plugin;
  static HMODULE seen[2];
  static bool fiberless = false, waitReturned = false, restored = false;
  plugin = add(L"cb.asi");
  scriptRegister(plugin, [] {
    plugins::runAs(plugin, [](void*) {
      seen[0] = scripts::current()->module;
      fiberless = scripts::inScriptContext() && !scripts::inScriptFiber();
      scriptWait(10000);  // not a script: returns at once
      waitReturned = true;
    }, nullptr);
    // A null module stands for the hook itself, as the check against core::self() shows.
    plugins::runAs(nullptr, [](void*) { seen[1] = scripts::current()->module; }, nullptr);
    // Read after both runAs calls, back in the script's own code, so it shows that the fiber
    // context returned.
    restored = scripts::inScriptFiber();
  });
  harness::runFrame();
  EXPECT_EQ(seen[0], plugin);
  EXPECT_EQ(seen[1], core::self());
  EXPECT_TRUE(fiberless);
  EXPECT_TRUE(waitReturned);
  EXPECT_TRUE(restored);
}
