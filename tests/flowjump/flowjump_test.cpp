// The flow jump, its watch, the controller subcommands and the flow exports
// in-process over the stand-in's flow world.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "testgame/flowworld.h"

#include "console.h"
#include "events.h"
#include "flowmem.h"
#include "flowrunner.h"
#include "harness.h"
#include "patterns.h"
#include "story_fixture.h"
#include "torvalen.h"

namespace {
using Settings = std::vector<std::pair<std::string, std::string>>;

// Base of all suites here. The suite set-up ties the flow world to the fixture's frames, and each
// test then starts in a newly built world. Tests with a table of cases call world() again for each
// row, so no row sees the calls counted or the bytes changed by the one before.
struct FlowJump : ::testing::Test {
  static void SetUpTestSuite() {
    fixture::setUp();
    fixture::onFrame = [] { flowworld::frame(fixture::frames()); };
  }
  void SetUp() override { world({}); }
  // A fresh world; no jump watched.
  static void world(const Settings& s) {
    // The watch and the search back-off outlive a world, so both are cleared with it. A watch left
    // over would hold addresses of objects that are gone, and a back-off left over would make the
    // next getFlowState fail without searching.
    flow::jumpWatch() = flow::JumpWatch{};
    flow::endSearchBackoff();
    flowworld::reset(s);
  }
};

// Runs fn as a job of the fixture and hands its result back. The result starts value-initialised,
// so a job that did not run gives 0 or an empty value besides the failed check. The function must
// return something that can be default-constructed, not void.
template <class F>
auto onGame(F fn) {
  decltype(fn()) r{};
  EXPECT_GE(fixture::runJob([&] { r = fn(); }), 0);
  return r;
}

// Upper-case digits without padding, as the hook prints addresses: 6699 becomes 0x1A2B. The
// longest result is 18 characters and the terminator, which fits the buffer.
std::string hex(uint64_t v) {
  char t[24];
  snprintf(t, sizeof t, "0x%llX", (unsigned long long)v);
  return t;
}

// With position 0, rfind tries the match at the start only and does not scan the rest of the
// string.
bool starts(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

std::string joined(const flow::FlowLines& lines) {
  std::string s;
  for (const flow::FlowLine& l : lines) s += (l.ok ? "  ok " : "  -- ") + l.text + "\n";
  return s;
}

flow::FlowRunner chosen() {
  flow::FlowRunner r = flow::findRunner();
  flow::chooseRunner(r);
  return r;
}

// One controller subcommand on the game thread: "flow <sub> words...".
flow::FlowLines control(const std::string& sub, std::vector<std::string> words = {}) {
  // Rebuilds the whole command line, as the subcommand expects its words with the command in
  // front: "jump" with {"1A"} becomes {"flow", "jump", "1A"}. The runner is looked up anew for
  // every call, so nothing is carried over from an earlier world.
  words.insert(words.begin(), {"flow", sub});
  return onGame([&] {
    flow::FlowRunner r = chosen();
    flow::FlowLines out;
    flow::controllerCommand(sub, words, r, out);
    return out;
  });
}

}  // namespace

TEST_F(FlowJump, AJumpGivesFourOkLinesAndTheWatchReportsItsEnd) {
  const flowworld::Objects o = flowworld::objects();
  // Taken before the command, because the jump replaces the active nodes and the report at the end
  // names both counts.
  const size_t before = flowworld::activeIds().size();
  const uint64_t m = harness::mark();
  // The spellings are mixed on purpose: ids with and without 0x and in either case, and an option
  // key with a capital. "1a" repeats "1A" and still counts, which makes 3 ids.
  flow::FlowLines out = control("jump", {"1A", "0x2b", "1a", "Flags=6", "restart=0", "timeout=50"});
  ASSERT_EQ(out.size(), 5u) << joined(out);
  for (const flow::FlowLine& l : out) EXPECT_TRUE(l.ok) << l.text;
  EXPECT_TRUE(starts(out[0].text, "controller " + hex(o.controller) + "  busy 0  +57 ")) << out[0].text;
  EXPECT_NE(out[0].text.find("  IsRunning true  api " + hex(o.api) + "  api context " + hex(o.apiContext) +
                             "  runner context " + hex(o.state)),
            std::string::npos)
      << out[0].text;
  EXPECT_TRUE(starts(out[1].text, "before: applier RequiresUpdate ")) << out[1].text;
  EXPECT_NE(out[1].text.find(" (1 appliers, 1 content services found; shown: applier " + hex(o.applier) +
                             ", service " + hex(o.services[0]) + ")"),
            std::string::npos)
      << out[1].text;
  EXPECT_EQ(out[2].text, "StopFlow");
  const std::vector<flowworld::JumpCall> jumps = flowworld::jumpCalls();
  ASSERT_EQ(jumps.size(), 1u);
  const flowworld::JumpCall& j = jumps[0];
  EXPECT_EQ(out[3].text, "Jump: set " + hex(j.set) +
                             " with 3 ids, flags 6, restart 0 (triggers real autosaves; jump from free roam)");
  EXPECT_EQ(out[4].text, "Jump returned task " + hex(j.task) +
                             ", busy 1: the outcome is reported when busy clears (watching up to 50 frames)");
  // The game got the ids in the order given, duplicates included.
  EXPECT_EQ(j.ids, (std::vector<uint32_t>{0x1A, 0x2B, 0x1A}));
  EXPECT_EQ(j.controller, o.controller);
  EXPECT_EQ(j.flags, 6u);
  EXPECT_EQ(j.zero, 0u);
  EXPECT_EQ(j.restart, 0u);
  // Starts at 1 because the controller line is logged under "flow: " and not under "flow jump: ";
  // it has its own check after the loop.
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_EQ(harness::countLines(m, "flow jump: " + out[i].text), 1) << out[i].text;
  }
  EXPECT_EQ(harness::countLines(m, "flow: controller " + hex(o.controller)), 1);
  EXPECT_TRUE(flow::jumpWatched());

  // Bounded, so a jump that never ends fails the next assertion instead of hanging the test.
  for (int i = 0; i < 40 && flow::jumpWatched(); ++i) fixture::frame();
  ASSERT_FALSE(flow::jumpWatched());
  // Read again from the world: the copy taken above dates from before the jump ended and lacks its
  // end frame.
  const flowworld::JumpCall done = flowworld::jumpCalls()[0];
  ASSERT_GE(done.doneFrame, done.calledFrame);
  const std::string report = "flow jump: done after " + std::to_string(done.doneFrame - done.calledFrame) +
                             " frames: IsRunning true, active nodes " + std::to_string(before) + " -> " +
                             std::to_string(flowworld::activeIds().size()) + ", runner context unchanged " +
                             hex(o.state) + " -> " + hex(o.state);
  EXPECT_EQ(harness::countLines(m, report), 1) << report;
  bool printed = false;
  for (const console::ConsoleLine& l : console::outputLines()) printed |= l.text == report;
  EXPECT_TRUE(printed);
  EXPECT_EQ(flowworld::calls().startFlow, 0u);  // left running: nothing started
}

TEST_F(FlowJump, RefusalsAndFailures) {
  struct Case {
    Settings settings;
    std::string line;  // the last line (a prefix when it ends in "*")
    bool stopped;      // StopFlow was called, so StartFlow once too
  } cases[] = {
      {{{"flow-busy", "1"}}, "the controller is busy (a jump is running): refused", false},
      {{{"flow-store-loaded", "0"}},
       "the content store is not loaded: the jump would stall at its first content item; refused", false},
      {{{"flow-set-substitute", "1"}}, "the VM substitutes another type for the set type (record +0x6C < 0): refused",
       false},
      {{{"flow-stop-keeps-running", "1"}},
       "IsRunning is true after StopFlow; StartFlow called, IsRunning true", true},
      {{{"flow-gc-during-add", "2"}},
       "a garbage collection ran while the set was built (the comparer or set may have moved); StartFlow called, "
       "IsRunning true",
       true},
      {{{"flow-bad-comparer", "1"}}, "the comparer 0x*", true},
      // A mission holds the runner: refused as a node pass is, before StopFlow.
      {{{"flow-ticking", "0"}}, "the runner is paused (a mission is probably in progress): refused, nothing done",
       false},
  };
  // The first setting of a row names the case in the failure messages, so every row needs at least
  // one.
  for (const Case& c : cases) {
    world(c.settings);
    const std::string name = c.settings[0].first;
    // Three ids, so that the garbage collection set for the second add strikes with one id still
    // to go. The count of 2 adds checked below then proves that the third was never tried.
    flow::FlowLines out = control("jump", {"1A", "2B", "3C"});
    ASSERT_FALSE(out.empty()) << name;
    const std::string& last = out.back().text;
    // A trailing "*" stands for text that cannot be known beforehand, such as an address: "the
    // comparer 0x*" is compared up to and including "0x".
    if (c.line.back() == '*')
      EXPECT_TRUE(starts(last, c.line.substr(0, c.line.size() - 1))) << name << joined(out);
    else
      EXPECT_EQ(last, c.line) << name << joined(out);
    EXPECT_FALSE(out.back().ok) << name;
    // Steps before StopFlow call nothing; a failure after it starts the flow again.
    const flowworld::Calls calls = flowworld::calls();
    EXPECT_EQ(calls.stopFlow, c.stopped ? 1u : 0u) << name;
    EXPECT_EQ(calls.startFlow, c.stopped ? 1u : 0u) << name;
    EXPECT_EQ(calls.jump, 0u) << name;
    // A refusal before StopFlow gives the controller line and the reason. A failure after it gives
    // four lines: controller, before, StopFlow and the reason.
    EXPECT_EQ(out.size(), c.stopped ? 4u : 2u) << name << joined(out);  // controller [before StopFlow] last
    EXPECT_FALSE(flow::jumpWatched()) << name;
    // Holds for both kinds of row: an early refusal never stopped the flow, and a later failure
    // had to start it again.
    EXPECT_TRUE(flowworld::running()) << name;
    if (name == "flow-gc-during-add") {
      EXPECT_EQ(calls.add, 2u);
      EXPECT_NE(last.find("IsRunning true"), std::string::npos);
    }
  }
}

TEST_F(FlowJump, TwoContentServicesShowNoneAndSkipTheStoreCheck) {
  // With a single service, the store that is not loaded would refuse the jump, as the table above
  // shows. With two, none is chosen and service reads 0x0, so there is no store to check and the
  // jump goes ahead.
  world({{"flow-services", "2"}, {"flow-store-loaded", "0"}});
  flow::FlowLines out = control("jump", {"1A"});
  ASSERT_EQ(out.size(), 5u) << joined(out);
  EXPECT_NE(out[1].text.find("; content service not found (1 appliers, 2 content services found; shown: applier " +
                             hex(flowworld::objects().applier) + ", service 0x0)"),
            std::string::npos)
      << out[1].text;
  EXPECT_EQ(flowworld::calls().jump, 1u);
}

TEST_F(FlowJump, WithoutTheNewobjPatternNothingIsCalled) {
  // The patterns are resolved against a module that does not hold them, and the expected text is
  // taken while they are missing. They are resolved against the test program again before the
  // first ASSERT, because an early return would leave them missing for every later test.
  patterns::resolveAll(GetModuleHandleW(L"ntdll.dll"));
  const std::string missing = patterns::missingText({patterns::kNewobj});
  flow::FlowLines out;
  fixture::runJob([&] {
    // The runner is filled by hand with just its thread and jump is called directly, not through
    // the subcommand. That is why the output has one line and no controller line in front.
    flow::FlowRunner r;
    r.thread = flow::threadContext(&r.tls);
    flow::jump(r, flowworld::objects().controller, {0x1A}, 30, 1, 100, out);
  });
  patterns::resolveAll(GetModuleHandleW(nullptr));
  ASSERT_FALSE(missing.empty());
  ASSERT_EQ(out.size(), 1u) << joined(out);
  EXPECT_EQ(out[0].text, "jump is " + missing);
  EXPECT_NE(out[0].text.find("newobj"), std::string::npos);
  const flowworld::Calls calls = flowworld::calls();
  // The counters are unsigned, so a sum of 0 means that none of the five functions was called.
  EXPECT_EQ(calls.isRunning + calls.stopFlow + calls.comparer + calls.add + calls.jump, 0u);
}

TEST_F(FlowJump, JumpWordsAndTheWatchedJump) {
  // Accepted words reach the jump, which a busy controller refuses.
  world({{"flow-busy", "1"}});
  // Rows marked as usage must give exactly this text. The others must get past the word check and
  // meet the busy controller, which shows they were accepted without a jump being started.
  const std::string usage =
      "flow jump NODE [NODE...] [flags=30] [restart=0|1] [timeout=18000]   (triggers real autosaves: back up saves "
      "first; jump from free roam)";
  struct Words {
    std::vector<std::string> words;
    bool usage;
  } table[] = {
      {{}, true},
      {{"flags=6"}, true},
      {{"1A", "restart=2"}, true},
      {{"1A", "flags=4294967296"}, true},
      {{"1A", "flags="}, true},
      {{"1A", "timeout=12x"}, true},
      {{"1G"}, true},
      {{"100000000"}, true},
      {{"0x"}, true},
      {{"0x1A", "FLAGS=0x1f", "Restart=0", "timeout=010"}, false},
      {{"FFFFFFFF"}, false},
  };
  // The limits are those of 32 bits: flags=4294967296 is one too many, and so is the node
  // 100000000, which is read as hex, while FFFFFFFF still fits. No words, or options alone, give
  // the usage too, since a jump needs a node.
  for (const Words& w : table) {
    flow::FlowLines out = control("jump", w.words);
    ASSERT_EQ(out.size(), 2u) << joined(out);
    EXPECT_EQ(out[1].text == usage, w.usage) << joined(out);
    if (!w.usage) {
      EXPECT_EQ(out[1].text, "the controller is busy (a jump is running): refused");
    }
  }
  // A second jump while one is watched.
  world({{"flow-jump-never", "1"}});
  // This jump never clears busy, so its watch is still active when the second one is tried.
  ASSERT_EQ(control("jump", {"1A"}).size(), 5u);
  ASSERT_TRUE(flow::jumpWatched());
  flow::FlowLines out = control("jump", {"2B"});
  EXPECT_EQ(out.back().text, "a jump is still being watched: wait for its result");
  EXPECT_EQ(flowworld::calls().jump, 1u);
  // Stop and start go ahead all the same.
  out = control("stop");
  ASSERT_EQ(out.size(), 2u) << joined(out);
  EXPECT_EQ(out[1].text, "StopFlow done, IsRunning false");
  EXPECT_TRUE(out[1].ok);
  out = control("start");
  EXPECT_EQ(out[1].text, "StartFlow done, IsRunning true");
}

TEST_F(FlowJump, ControllerChecks) {
  const flowworld::Objects o = flowworld::objects();
  // Its runner field no longer names the runner.
  uint64_t saved = 0;
  // The controller names its runner at +16. The field is cleared for one subcommand and written
  // back before the first assertion, so a failure cannot leave the controller broken for the rest
  // of the test.
  memcpy(&saved, (void*)(uintptr_t)(o.controller + 16), 8);
  const uint64_t none = 0;
  memcpy((void*)(uintptr_t)(o.controller + 16), &none, 8);
  flow::FlowLines out = control("ctl");
  memcpy((void*)(uintptr_t)(o.controller + 16), &saved, 8);
  ASSERT_EQ(out.size(), 1u);
  // The object is still found, hence 1 candidate, but it is turned down because it no longer
  // points at the runner.
  EXPECT_EQ(out[0].text, "no flow controller (08d17348:T17881) of this runner checks out (1 candidates)");
  EXPECT_FALSE(out[0].ok);
  out = control("ctl");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(starts(out[0].text, "controller " + hex(o.controller))) << out[0].text;
  EXPECT_TRUE(control("finished").empty());  // not a controller subcommand
}

// The watch, tick by tick, armed by hand over the world's objects.
struct Watch : FlowJump {
  // The values are given by position, so a change in the order of JumpWatch's fields has to be
  // repeated here. The watch starts active, with 25 nodes as the count before the jump and no
  // frames counted yet.
  flow::JumpWatch armed(uint64_t timeout, uint64_t restart) {
    const flowworld::Objects o = flowworld::objects();
    return flow::JumpWatch{1,         flowworld::flowProgram(), o.controller, o.runner, o.state, 25, timeout, 0,
                           o.applier, o.services[0],            restart};
  }
  // Writes the controller's busy byte at +0x38 in the current world. It is static so that tests of
  // the base suite can use it as well.
  static void setBusy(uint8_t v) { memcpy((void*)(uintptr_t)(flowworld::objects().controller + 0x38), &v, 1); }
  // Straight on this thread (the fixture's script thread), between frames.
  static void tick(int n) {
    // No frame of the world passes between ticks, so busy changes only when the test sets it and
    // the frame numbers in the reports are exact.
    for (int i = 0; i < n; ++i) flow::tickJumpWatch();
  }
};

TEST_F(Watch, TimeoutAndProgressFrameNumbers) {
  setBusy(1);
  flow::jumpWatch() = armed(1200, 1);
  const uint64_t m = harness::mark();
  // A tick reports the frames counted before it: the 600th says 599 and the 1200th says 1199. The
  // timeout of 1200 is therefore reached on tick 1201, the single one below.
  tick(1200);
  EXPECT_TRUE(flow::jumpWatched());
  EXPECT_EQ(harness::countLines(m, "flow jump: busy for 599 frames: applier RequiresUpdate "), 1);
  EXPECT_EQ(harness::countLines(m, "flow jump: busy for 1199 frames: applier RequiresUpdate "), 1);
  EXPECT_EQ(harness::countLines(m, "flow jump: busy for "), 2);
  tick(1);
  EXPECT_FALSE(flow::jumpWatched());
  const std::vector<std::string> lines = harness::linesSince(m);
  int still = 0;
  for (const std::string& l : lines)
    if (l.find("flow jump: still busy after 1200 frames: applier RequiresUpdate ") != std::string::npos) {
      ++still;
      EXPECT_NE(l.find("; content service dirty "), std::string::npos) << l;
      EXPECT_NE(l.find("; stopped watching, nothing touched"), std::string::npos) << l;
    }
  EXPECT_EQ(still, 1);
  tick(5);  // inactive: nothing more
  // The number of log lines must not grow, which shows that the watch switched itself off after
  // its last report.
  EXPECT_EQ(harness::linesSince(m).size(), lines.size());
  EXPECT_EQ(flowworld::calls().startFlow, 0u);
}

TEST_F(Watch, ControllerGone) {
  flow::jumpWatch() = armed(100, 1);
  // The controller's own address stands in for the runner, so the controller's runner field no
  // longer matches and the very first tick gives up, after 0 frames.
  flow::jumpWatch().runner = flowworld::objects().controller;  // not its runner
  const uint64_t m = harness::mark();
  tick(1);
  EXPECT_FALSE(flow::jumpWatched());
  EXPECT_EQ(harness::countLines(m, "flow jump: the controller no longer checks out after 0 frames: stopped watching, "
                                   "nothing touched"),
            1);
}

TEST_F(Watch, RestartRule) {
  // What the watch does when busy clears and the flow is stopped. With restart 1 it starts the
  // flow. With restart 0 it does so only if busy was already clear on the first tick; after 2 busy
  // frames the flow stays stopped.
  struct Case {
    int busyTicks;
    uint64_t restart;
    bool started;
  } cases[] = {{0, 0, true}, {0, 1, true}, {2, 0, false}, {2, 1, true}};
  for (const Case& c : cases) {
    world({});
    // The flow is stopped beforehand, since a running flow would give the watch nothing to start.
    ASSERT_EQ(control("stop").back().text, "StopFlow done, IsRunning false");
    const uint64_t startsBefore = flowworld::calls().startFlow;
    flow::jumpWatch() = armed(100, c.restart);
    // Busy holds for busyTicks ticks and is clear on one more, so the report names exactly
    // busyTicks frames: 2 ticks and then the last give "done after 2 frames".
    setBusy(1);
    tick(c.busyTicks);
    setBusy(0);
    const uint64_t m = harness::mark();
    tick(1);
    EXPECT_FALSE(flow::jumpWatched());
    const flowworld::Objects o = flowworld::objects();
    EXPECT_EQ(harness::countLines(m, "flow jump: done after " + std::to_string(c.busyTicks) +
                                         " frames: IsRunning false, active nodes 25 -> 25, runner context unchanged " +
                                         hex(o.state) + " -> " + hex(o.state)),
              1)
        << c.busyTicks << " " << c.restart;
    EXPECT_EQ(harness::countLines(m, "flow jump: the flow was left stopped: StartFlow called, IsRunning true"),
              c.started ? 1 : 0)
        << c.busyTicks << " " << c.restart;
    EXPECT_EQ(flowworld::calls().startFlow - startsBefore, c.started ? 1u : 0u);
    EXPECT_EQ(flowworld::running(), c.started);
  }
}

TEST_F(Watch, ChangedOrForeignStateAndNoStoryThread) {
  const flowworld::Objects o = flowworld::objects();
  flow::jumpWatch() = armed(100, 1);
  // Another object's address is noted as the context before the jump, so the real one, which never
  // moved, reads as changed.
  flow::jumpWatch().stateBefore = o.finishedDict;
  uint64_t m = harness::mark();
  tick(1);
  EXPECT_EQ(harness::countLines(m, "IsRunning true, active nodes 25 -> 25, runner context changed " +
                                       hex(o.finishedDict) + " -> " + hex(o.state)),
            1);
  // A state of a foreign type counts no active node.
  memcpy((void*)(uintptr_t)(o.runner + 8), &o.finishedDict, 8);
  flow::jumpWatch() = armed(100, 1);
  m = harness::mark();
  tick(1);
  // The real state is put back before the log is checked, as the rest of the test needs a sound
  // runner.
  memcpy((void*)(uintptr_t)(o.runner + 8), &o.state, 8);
  EXPECT_EQ(harness::countLines(m, "active nodes 25 -> 0, runner context changed "), 1);
  // Off any script thread: the IsRunning text is unknown and nothing is started.
  ASSERT_EQ(control("stop").back().text, "StopFlow done, IsRunning false");
  const uint64_t startsBefore = flowworld::calls().startFlow;
  flow::jumpWatch() = armed(100, 1);
  m = harness::mark();
  // A plain thread has no script thread behind it. The flow is stopped and restart is 1, which on
  // the script thread would lead to a StartFlow, so the unchanged count below comes from the
  // thread alone.
  std::thread([] { flow::tickJumpWatch(); }).join();
  EXPECT_FALSE(flow::jumpWatched());
  EXPECT_EQ(harness::countLines(m, "flow jump: done after 0 frames: IsRunning unknown (no story script thread), "),
            1);
  EXPECT_EQ(flowworld::calls().startFlow, startsBefore);
}

// ---- the exports ----

TEST_F(FlowJump, GetFlowStateKeepsItsRunnerAndFindsAMovedOne) {
  FlowState first{};
  ASSERT_EQ(onGame([&] { return getFlowState(&first); }), 1);
  // Taken after the first call, which may have had to search. From here on the kept runner has to
  // serve every call.
  const uint64_t searches = flow::flowStateSearches();
  for (int i = 0; i < 10; ++i) {
    FlowState s{};
    ASSERT_EQ(onGame([&] { return getFlowState(&s); }), 1);
    EXPECT_EQ(s.isRunning, 1);
    EXPECT_EQ(s.runnerTicking, 1);
    EXPECT_EQ(s.controllerBusy, 0);
    EXPECT_EQ(s.activeNodes, 25);
  }
  EXPECT_EQ(flow::flowStateSearches(), searches);
  // Changes are read from the kept objects without a new search.
  Watch::setBusy(1);
  const uint8_t zero = 0;
  // The byte at +0x20 of the runner tells whether it ticks. It is changed behind the export's back
  // to show that the values are read afresh although the objects are kept.
  memcpy((void*)(uintptr_t)(flowworld::objects().runner + 0x20), &zero, 1);
  FlowState s{};
  ASSERT_EQ(onGame([&] { return getFlowState(&s); }), 1);
  EXPECT_EQ(s.controllerBusy, 1);
  EXPECT_EQ(s.runnerTicking, 0);
  EXPECT_EQ(flow::flowStateSearches(), searches);
  // The world built anew: the old objects are dead, the new ones lie elsewhere.
  const uint64_t oldRunner = flowworld::objects().runner;
  world({{"flow-nodes", "7"}});
  // Needed for the test to mean anything: at the same address the kept runner would still check
  // out and no new search would be due.
  ASSERT_NE(flowworld::objects().runner, oldRunner);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(onGame([&] { return getFlowState(&s); }), 1);
    EXPECT_EQ(s.activeNodes, 7);
    EXPECT_EQ(s.controllerBusy, 0);
  }
  // Five calls after the rebuild cost one search: the first call notices that the kept runner is
  // dead, and the others use the new one.
  EXPECT_EQ(flow::flowStateSearches(), searches + 1);
  // The events watcher's source reads the same.
  events::FlowFacts facts{};
  EXPECT_EQ(onGame([&] { return flow::flowFacts(&facts); }), 1);
  EXPECT_EQ(facts.activeNodes, 7);
  EXPECT_EQ(facts.isRunning, 1);
  EXPECT_EQ(flow::flowStateSearches(), searches + 1);
}

TEST_F(FlowJump, GetFlowStateSearchesSeldomWhileNoRunnerIsFound) {
  const uint64_t runner = flowworld::objects().runner;
  uint64_t header = 0;
  // The first 8 bytes of the runner are what the search knows it by. Saving and zeroing them makes
  // the runner vanish, and writing them back makes it return at the same address.
  memcpy(&header, (void*)(uintptr_t)runner, 8);
  const uint64_t dead = 0;
  memcpy((void*)(uintptr_t)runner, &dead, 8);
  const uint64_t searches = flow::flowStateSearches();
  const uint64_t m = harness::mark();
  // Polled by the watcher's source and by a plugin every frame: one search.
  events::FlowFacts facts{};
  FlowState s{};
  // Ten calls in all, five through each reader, share one back-off: the first searches and fails,
  // and the other nine give 0 without a search.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(onGame([&] { return flow::flowFacts(&facts); }), 0);
    EXPECT_EQ(onGame([&] { return getFlowState(&s); }), 0);
  }
  EXPECT_EQ(flow::flowStateSearches(), searches + 1);
  EXPECT_EQ(harness::countLines(m, "getFlowState: no runner object in the script heaps"), 1);
  // The story comes back: found at the next search.
  memcpy((void*)(uintptr_t)runner, &header, 8);
  // Still 0 although the runner is back, because the back-off has not run out and nothing is
  // searched.
  EXPECT_EQ(onGame([&] { return getFlowState(&s); }), 0);
  EXPECT_EQ(flow::flowStateSearches(), searches + 1);
  flow::endSearchBackoff();
  EXPECT_EQ(onGame([&] { return getFlowState(&s); }), 1);
  // With a runner kept, the source reads it at once.
  EXPECT_EQ(onGame([&] { return flow::flowFacts(&facts); }), 1);
  EXPECT_EQ(facts.activeNodes, 25);
  // One search failed at the start and one succeeded after the back-off was ended; the reads after
  // that used the kept runner.
  EXPECT_EQ(flow::flowStateSearches(), searches + 2);
}

TEST_F(FlowJump, GetFlowStateRefusals) {
  // Off the script thread: zeroed and refused, nothing searched.
  FlowState s;
  // Filled with a pattern first, so zeros found afterwards can only have been written by the call.
  memset(&s, 0x55, sizeof s);
  const uint64_t searches = flow::flowStateSearches();
  int got = -1;
  std::thread([&] { got = getFlowState(&s); }).join();
  EXPECT_EQ(got, 0);
  // The fields are joined with OR, so the result is 0 only if every one of them is 0.
  EXPECT_EQ(s.isRunning | s.runnerTicking | s.controllerBusy | s.activeNodes, 0);
  EXPECT_EQ(flow::flowStateSearches(), searches);
  EXPECT_EQ(onGame([] { return getFlowState(nullptr); }), 0);
  // No runner: the same refusal ten times is logged once, and again after a call that got through.
  const uint64_t runner = flowworld::objects().runner;
  uint64_t header = 0;
  memcpy(&header, (void*)(uintptr_t)runner, 8);
  const uint64_t dead = 0;
  uint64_t m = harness::mark();
  memcpy((void*)(uintptr_t)runner, &dead, 8);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(onGame([&] { return getFlowState(&s); }), 0);
  EXPECT_EQ(harness::countLines(m, "getFlowState: no runner object in the script heaps"), 1);
  memcpy((void*)(uintptr_t)runner, &header, 8);
  flow::endSearchBackoff();
  EXPECT_EQ(onGame([&] { return getFlowState(&s); }), 1);
  // A runner is kept at this point, but its header is checked on each call, so the dead one is
  // refused instead of being read.
  memcpy((void*)(uintptr_t)runner, &dead, 8);
  EXPECT_EQ(onGame([&] { return getFlowState(&s); }), 0);
  memcpy((void*)(uintptr_t)runner, &header, 8);
  // One line for the first ten refusals and one for the refusal after the success, which made the
  // same text loggable again. The next check counts every getFlowState line and so shows that a
  // success logs none.
  EXPECT_EQ(harness::countLines(m, "getFlowState: no runner object in the script heaps"), 2);
  EXPECT_EQ(harness::countLines(m, "getFlowState: "), 2);
}

TEST_F(FlowJump, TheFallbackProgramIsNotTheStoryThreadsOwn) {
  world({{"flow-fallback", "1"}});
  const std::string text = "the current script thread doesn't run the story program; try again";
  flow::FlowLines out = control("ctl");
  ASSERT_EQ(out.size(), 1u) << joined(out);
  EXPECT_EQ(out[0].text, text);
  const uint64_t m = harness::mark();
  FlowState s{};
  EXPECT_EQ(onGame([&] { return getFlowState(&s); }), 0);
  // Taken after one refused call, so the search for the runner is already spent and the following
  // refusals must do without another.
  const uint64_t searches = flow::flowStateSearches();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(onGame([&] { return getFlowState(&s); }), 0);
  EXPECT_EQ(flow::flowStateSearches(), searches);  // the runner found is kept
  EXPECT_EQ(harness::countLines(m, "getFlowState: " + text), 1);
  EXPECT_EQ(onGame([] { return setFlowRunning(0); }), 0);
  EXPECT_EQ(harness::countLines(m, "setFlowRunning: " + text), 1);
  // The refusal comes before any script function is called, even the plain IsRunning query.
  EXPECT_EQ(flowworld::calls().isRunning, 0u);
}

TEST_F(FlowJump, GetFlowActiveNodes) {
  const std::vector<uint32_t> ids = flowworld::activeIds();
  ASSERT_EQ(ids.size(), 25u);
  // Without a buffer the export just counts, whatever capacity is given.
  EXPECT_EQ(onGame([] { return getFlowActiveNodes(nullptr, 100); }), 25);
  int got[6];
  for (int& g : got) g = -7;
  // The result is the full count even when the buffer is smaller: 25 comes back, 4 ids are
  // written, and the -7 behind them must survive. A caller can compare the result with its
  // capacity to see that ids are missing.
  EXPECT_EQ(onGame([&] { return getFlowActiveNodes(got, 4); }), 25);
  for (int i = 0; i < 4; ++i) EXPECT_EQ((uint32_t)got[i], ids[(size_t)i]);
  EXPECT_EQ(got[4], -7);
  int off = 0;
  std::thread([&] { off = getFlowActiveNodes(got, 4); }).join();
  // Off the script thread the answer is -1, so it cannot be taken for a flow with no active node.
  EXPECT_EQ(off, -1);
}

TEST_F(FlowJump, SetFlowRunning) {
  const uint64_t m = harness::mark();
  // Already in the wanted state: 1, and nothing but IsRunning is called.
  EXPECT_EQ(onGame([] { return setFlowRunning(1); }), 1);
  EXPECT_EQ(flowworld::calls().startFlow + flowworld::calls().stopFlow, 0u);
  // Stopped by the hook while the runner ticked, it may be started again
  // although the runner then reads as not ticking.
  EXPECT_EQ(onGame([] { return setFlowRunning(0); }), 1);
  EXPECT_FALSE(flowworld::running());
  EXPECT_EQ(harness::countLines(m, "setFlowRunning: StopFlow done, IsRunning 0"), 1);
  EXPECT_EQ(onGame([] { return setFlowRunning(0); }), 1);
  // The second stop found the flow stopped already and returned 1 without another StopFlow.
  EXPECT_EQ(flowworld::calls().stopFlow, 1u);
  const uint64_t runner = flowworld::objects().runner;
  const uint8_t zero = 0, one = 1;
  // The ticking byte is cleared after the hook's own stop, made while the runner ticked. The start
  // below is allowed because of that stop, not because of what the runner reads.
  memcpy((void*)(uintptr_t)(runner + 0x20), &zero, 1);
  EXPECT_EQ(onGame([] { return setFlowRunning(1); }), 1);
  EXPECT_TRUE(flowworld::running());
  EXPECT_EQ(harness::countLines(m, "setFlowRunning: StartFlow done, IsRunning 1"), 1);
  // Stopped by the game while a mission holds the runner: refused.
  ASSERT_EQ(control("stop").back().text, "StopFlow done, IsRunning false");
  EXPECT_EQ(onGame([] { return setFlowRunning(1); }), 0);
  EXPECT_EQ(onGame([] { return setFlowRunning(1); }), 0);
  EXPECT_EQ(harness::countLines(
                m, "setFlowRunning: the runner is paused (a mission is probably in progress): StartFlow refused"),
            1);
  EXPECT_FALSE(flowworld::running());
  // A stop by the hook of a runner that does not tick does not allow a start.
  memcpy((void*)(uintptr_t)(runner + 0x20), &one, 1);
  ASSERT_EQ(control("start").back().text, "StartFlow done, IsRunning true");
  memcpy((void*)(uintptr_t)(runner + 0x20), &zero, 1);
  // The stop itself succeeds, but the runner was not ticking when it was made, so the start after
  // it is refused. This differs from the first stop above only in the ticking byte at that moment.
  EXPECT_EQ(onGame([] { return setFlowRunning(0); }), 1);
  EXPECT_EQ(onGame([] { return setFlowRunning(1); }), 0);
  memcpy((void*)(uintptr_t)(runner + 0x20), &one, 1);
  // Busy controller or a watched jump: refused.
  Watch::setBusy(1);
  EXPECT_EQ(onGame([] { return setFlowRunning(1); }), 0);
  Watch::setBusy(0);
  // The active flag alone is enough for the refusal; the other fields of the watch stay empty, as
  // no tick runs before it is cleared again.
  flow::jumpWatch().active = 1;
  EXPECT_EQ(onGame([] { return setFlowRunning(1); }), 0);
  flow::jumpWatch().active = 0;
  // The busy controller and the watched jump give the same text, and no call succeeded between
  // them, so the second refusal is not logged again.
  EXPECT_EQ(harness::countLines(m, "setFlowRunning: a flow jump is running: refused"), 1);
  EXPECT_EQ(onGame([] { return setFlowRunning(1); }), 1);
  EXPECT_TRUE(flowworld::running());
  int off = -1;
  std::thread([&] { off = setFlowRunning(0); }).join();
  EXPECT_EQ(off, 0);
  EXPECT_TRUE(flowworld::running());
}

// Whatever stop of the hook's left the flow stopped, a start may follow, as
// after setFlowRunning's own stop; a flow stopped while a mission held the
// runner stays refused.
TEST_F(FlowJump, EveryStopTheHookMadeCountsAsTheHooks) {
  const std::string paused = "the runner is paused (a mission is probably in progress): StartFlow refused";
  struct Case {
    const char* what;
    Settings settings;
    std::vector<std::string> jump;  // empty: "flow stop"
    // Both the result expected from setFlowRunning(1) and whether the flow then runs.
    int started;
    int stops = 1;
  } cases[] = {
      {"flow stop in free roam", {{"flow-stop-pauses", "1"}}, {}, 1},
      {"flow stop twice in free roam", {{"flow-stop-pauses", "1"}}, {}, 1, 2},
      {"a jump whose watch timed out and that left the flow stopped",
       {{"flow-stop-pauses", "1"}, {"flow-jump-frames", "20"}, {"flow-jump-leaves", "stopped"}},
       {"1A", "timeout=5"},
       1},
      {"flow stop while a mission holds the runner", {{"flow-stop-pauses", "1"}, {"flow-ticking", "0"}}, {}, 0},
  };
  for (const Case& c : cases) {
    world(c.settings);
    if (c.jump.empty()) {
      for (int i = 0; i < c.stops; ++i)
        ASSERT_EQ(control("stop").back().text, "StopFlow done, IsRunning false") << c.what;
    } else {
      ASSERT_EQ(control("jump", c.jump).size(), 5u) << c.what;
      // Waits for the watch and the world, because they end apart: the watch gives up after 5
      // frames while the jump takes 20, and the flow is left stopped only when the jump itself is
      // over.
      for (int i = 0; i < 40 && (flow::jumpWatched() || flowworld::busy()); ++i) fixture::frame();
      ASSERT_FALSE(flow::jumpWatched()) << c.what;
      ASSERT_FALSE(flowworld::busy()) << c.what;
    }
    ASSERT_FALSE(flowworld::running()) << c.what;
    FlowState s{};
    ASSERT_EQ(onGame([&] { return getFlowState(&s); }), 1) << c.what;
    // In every row the runner reads as not ticking by now, so this reading cannot decide about the
    // start. What counts is whether the hook stopped the flow while the runner still ticked.
    EXPECT_EQ(s.runnerTicking, 0) << c.what;
    const uint64_t m = harness::mark();
    EXPECT_EQ(onGame([] { return setFlowRunning(1); }), c.started) << c.what;
    EXPECT_EQ(flowworld::running(), c.started == 1) << c.what;
    EXPECT_EQ(harness::countLines(m, "setFlowRunning: " + paused), c.started ? 0 : 1) << c.what;
  }
  // A jump after the hook's own stop runs (the runner reads as not ticking
  // only because the hook stopped it), and so does one tried again after a
  // jump that left the flow stopped.
  for (int again = 0; again < 2; ++again) {
    world({{"flow-stop-pauses", "1"}, {"flow-jump-frames", "20"}, {"flow-jump-leaves", "stopped"}});
    // Round 0 stops the flow first and then jumps once. Round 1 makes no stop but jumps twice, so
    // its second jump meets the flow left stopped by the first.
    if (!again) ASSERT_EQ(control("stop").back().text, "StopFlow done, IsRunning false");
    for (int i = 0; i <= again; ++i) {
      const flow::FlowLines out = control("jump", {"1A", "timeout=5"});
      // Five lines mean the jump was really made; a refusal for a paused runner would give two.
      EXPECT_EQ(out.size(), 5u) << again << ": " << out.back().text;
      for (int f = 0; f < 40 && (flow::jumpWatched() || flowworld::busy()); ++f) fixture::frame();
      ASSERT_FALSE(flow::jumpWatched());
    }
  }
  // A flow the hook stopped, that the game then started and, with a mission
  // holding the runner, stopped again, is the game's: refused.
  world({{"flow-stop-pauses", "1"}});
  ASSERT_EQ(control("stop").back().text, "StopFlow done, IsRunning false");
  // Calls StartFlow or StopFlow directly, past the subcommands and the exports, so the call counts
  // as the game's own. An empty string means that it went through.
  const auto gameCall = [](uint32_t fn) {
    return onGame([fn] {
      const uint64_t thread = flow::threadContext(nullptr);
      return flow::callFunction(thread, flowworld::flowProgram(), fn, {flowworld::objects().controller}, nullptr, 0);
    });
  };
  ASSERT_EQ(gameCall(flow::kStartFlow), "");
  FlowState s{};
  // Reads the state between the game's start and its stop, so the export sees the flow running
  // once in between.
  ASSERT_EQ(onGame([&] { return getFlowState(&s); }), 1);
  EXPECT_EQ(s.isRunning, 1);
  const uint8_t zero = 0;
  // From here a mission seems to hold the runner. The game's stop comes after it, so the hook's
  // earlier stop no longer entitles anyone to a start.
  memcpy((void*)(uintptr_t)(flowworld::objects().runner + 0x20), &zero, 1);
  ASSERT_EQ(gameCall(flow::kStopFlow), "");
  EXPECT_EQ(onGame([] { return setFlowRunning(1); }), 0);
  EXPECT_FALSE(flowworld::running());
}

// Last (its own suite, registered last): a fault latches every later script
// call in this process.
struct Latched : FlowJump {};
// The latch holds for the rest of the process and world() does not clear it, so running the tests
// in shuffled order would make later ones fail.
TEST_F(Latched, TheStateExportsRefuseAndTheListKeepsWorking) {
  world({{"flow-handler", "fault"}});
  // The content module's result handler faults, which sets the latch.
  const std::string e = onGame([] {
    // The handler is called straight in the content module, with the behaviour of the first active
    // node, because the setting makes this function fault.
    const uint64_t thread = flow::threadContext(nullptr);
    return flow::callFunction(thread, flowworld::contentModule(), flow::kResultHandler,
                              {flowworld::behaviourOf(flowworld::activeIds()[0]), 0, 1}, nullptr, 0);
  });
  ASSERT_TRUE(flow::latched()) << e;
  const uint64_t m = harness::mark();
  FlowState s{};
  EXPECT_EQ(onGame([&] { return getFlowState(&s); }), 0);
  EXPECT_EQ(onGame([] { return setFlowRunning(0); }), 0);
  const std::string latched = "refused: an earlier script call faulted, the script thread is suspect";
  EXPECT_EQ(harness::countLines(m, "getFlowState: " + latched), 1);
  EXPECT_EQ(harness::countLines(m, "setFlowRunning: " + latched), 1);
  // The node list still answers in full under the latch, while the two exports above are refused.
  EXPECT_EQ(onGame([] { return getFlowActiveNodes(nullptr, 0); }), 25);
  // Stop and start report the latch's refusal.
  flow::FlowLines out = control("stop");
  // Only the last line is checked: whatever comes before it, the stop itself must be reported as
  // failed, with the latch as its reason.
  EXPECT_FALSE(out.back().ok);
  EXPECT_NE(out.back().text.find("refused: an earlier script call faulted"), std::string::npos) << joined(out);
}
