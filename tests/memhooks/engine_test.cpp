// The stand-in's engine code (linked into this program) as the hook finds and
// calls it: every row resolves once, the pin and unpin calls, a faulting
// pin, and the start-up switch that leaves a pattern out.
#include <windows.h>
#include <gtest/gtest.h>

#include "console_enginefn.h"
#include "patterns.h"
#include "testgame/engine.h"
#include "testlog.h"
#include "torvalen.h"

namespace {
void* self() { return GetModuleHandleW(nullptr); }
struct PinRecord {
  uint32_t handle;
  uint32_t pad;
  uint64_t object;
  uint64_t rest[2];
};
}  // namespace

TEST(Engine, EveryRowResolvesToTheStandInsCode) {
  const uint64_t mark = testlog::mark();
  patterns::resolveAll(self());
  struct Want {
    int row;
    const void* at;
  } wants[] = {
      {patterns::kPin, (void*)&tgEnginePin},
      {patterns::kUnpin, (void*)&tgEngineUnpin},
      {patterns::kScriptCall, (void*)&tgEngineScriptCall},
      {patterns::kNewobj, (void*)&tgEngineNewobj},
      {patterns::kYoungSpace, &tgEngineYoungSpace},
      {patterns::kOldSpace, &tgEngineOldSpace},
      {patterns::kAutosaveJob, &tgEngineAutosaveJob},
  };
  for (const Want& w : wants) {
    const PatternEntry& e = patterns::entry(w.row);
    EXPECT_EQ(e.address, w.at) << e.name;
    EXPECT_EQ(e.count, 1) << e.name;
    char line[96];
    snprintf(line, sizeof line, "pattern %s: game+0x%llX", e.name,
             (unsigned long long)((uintptr_t)w.at - (uintptr_t)self()));
    EXPECT_EQ(testlog::count(mark, line), 1) << line << "\n" << testlog::joined(mark);
  }
  char report[96];
  getPatterns(report, sizeof report);
  EXPECT_STREQ(report, "7 of 7 engine patterns resolved");
  EXPECT_EQ(patterns::missingText({0, 1, 2, 3, 4, 5, 6}), "");
}

TEST(Engine, PinAndUnpinThroughTheGuardedCall) {
  patterns::resolveAll(self());
  PinRecord rec{};
  const uint64_t calls = tgEngine.pinCalls;
  EXPECT_EQ(console::callEngineFn(patterns::kPin, (uint64_t)&rec, 0xABCD), 0u);
  EXPECT_NE(rec.handle, 0u);
  EXPECT_EQ(rec.handle, tgEngine.pinHandle);
  EXPECT_EQ(rec.object, 0xABCDu);
  EXPECT_EQ(tgEngine.pinCalls, calls + 1);
  const uint32_t handle = rec.handle;
  EXPECT_EQ(console::callEngineFn(patterns::kUnpin, (uint64_t)&rec, 0), 0u);
  EXPECT_EQ(rec.handle, 0u);
  EXPECT_EQ(tgEngine.unpinHandle, handle);

  // A pin that faults inside the game's function answers its code.
  EXPECT_EQ(console::callEngineFn(patterns::kPin, 0x10, 1), 0xC0000005u);
  EXPECT_EQ(console::callEngineFn(patterns::kUnpin, 0, 0), 0xC0000005u);
  EXPECT_EQ(tgEngine.pinCalls, calls + 2);
  // The thread goes on calling after the faults.
  EXPECT_EQ(console::callEngineFn(patterns::kPin, (uint64_t)&rec, 7), 0u);
  EXPECT_EQ(rec.object, 7u);
}

// Last in this file: it changes this program's code.
TEST(Engine, DroppedPatternIsMissingWhileItsCodeStillRuns) {
  EXPECT_FALSE(engine::dropPattern(L"nosuch"));
  ASSERT_TRUE(engine::dropPattern(L"pin"));
  EXPECT_FALSE(engine::dropPattern(L"pin"));  // its bytes are no longer the expected ones
  ASSERT_TRUE(engine::dropPattern(L"old_space"));
  const uint64_t mark = testlog::mark();
  patterns::resolveAll(self());
  EXPECT_EQ(testlog::count(mark, "pattern pin: not found; off: spawning, console pin"), 1) << testlog::joined(mark);
  EXPECT_EQ(testlog::count(mark, "pattern young_space: not found; off: flow commands, story cash"), 1);
  EXPECT_EQ(testlog::count(mark, "pattern old_space: not found; off: flow commands, story cash"), 1);
  EXPECT_EQ(patterns::entry(patterns::kUnpin).address, (void*)&tgEngineUnpin);
  EXPECT_EQ(patterns::missingText({patterns::kPin, patterns::kUnpin}),
            "off: engine pattern pin not found in this game (see Torvalen.log)");
  char report[128];
  getPatterns(report, sizeof report);
  EXPECT_STREQ(report, "4 of 7 engine patterns resolved; not found: pin, young_space, old_space");
  // The code does what it did.
  PinRecord rec{};
  tgEnginePin(&rec, 0x55);
  EXPECT_EQ(rec.object, 0x55u);
  EXPECT_EQ(rec.handle, tgEngine.pinHandle);
  uint64_t out = 0;
  tgEngineYoungSpace = 0x100000;
  EXPECT_EQ(tgEngineSpaceCheck(&out, 0x100010), 1);
  EXPECT_EQ(tgEngineSpaceCheck(&out, 0x400000), 0);
  EXPECT_EQ(out, 0x400000u);
  tgEngineYoungSpace = 0;
}
