// The story flow runner over the stand-in's flow world, in-process: the
// search, the "flow" command's status lines and subcommands, the node pass
// and its deferred D247, armed nodes, flowRun, the console's FLOW command and
// (last) the fault latch.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "flow_side.h"
#include "flowmem.h"
#include "flowrunner.h"
#include "story_fixture.h"
#include "testgame/flowworld.h"
#include "torvalen.h"

namespace {
using flow::FlowLines;
using Settings = std::vector<std::pair<std::string, std::string>>;

// The messages and the helper names use the first four hex digits of these ids.
constexpr uint64_t kF704 = 0xF7049FB4CE6EA969ull, kB348 = 0xB3482A05B38622A2ull, kD247 = 0xD247C0815238CA93ull;
constexpr uint32_t kFirst = 0xBE16EF50u;  // 1316, known name 0x5AE70594, completion listeners
constexpr uint32_t kLast = 0x3A0F4AB6u;   // 4424, known name 0xC8513199
constexpr uint32_t kUnnamed = 0x00001A2Bu;  // 2293, no known name

struct Flow : ::testing::Test {
  static void SetUpTestSuite() {
    fixture::setUp();
    fixture::onFrame = [] { flowworld::frame(fixture::frames()); };
    side::setUpNatives();
  }
  void SetUp() override {
    // The armed list belongs to the flow code and not to the world, so resetting the world alone
    // would leave nodes armed by an earlier test.
    flow::armedList().clear();
    flowworld::reset();
    // Two frames are needed because a queued entry is only marked in the first and sent in the
    // second.
    fixture::frame();  // any stats left from an earlier test go out
    fixture::frame();
  }
};

// Upper-case digits without leading zeros, the form in which the messages show addresses and ids.
std::string hex(uint64_t v) {
  char b[24];
  snprintf(b, sizeof b, "0x%llX", (unsigned long long)v);
  return b;
}

// Several spaces in a row give no empty words. At the last word find() returns npos, which min()
// turns into the line's length, and the loop then ends.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Runs a flow command line in a script fiber on the game thread.
FlowLines run(const std::string& line) {
  FlowLines out;
  // A negative result means the job didn't run. This is an EXPECT because the ASSERT macros can't
  // be used in a function that returns a value.
  EXPECT_GE(fixture::runJob([&] { out = flow::command(split(line)); }), 0) << line;
  return out;
}

// The lines after the two status lines.
FlowLines after(const FlowLines& lines) {
  // With two lines or fewer the result is empty, so a test's size check fails instead of the
  // iterators running past the end.
  return lines.size() > 2 ? FlowLines(lines.begin() + 2, lines.end()) : FlowLines{};
}

std::string joined(const FlowLines& lines) {
  std::string s;
  for (const auto& l : lines) s += (l.ok ? "  ok | " : " bad | ") + l.text + "\n";
  return s;
}

// Keeps the order of the calls, so an index in the result tells the first call of this native from
// the second.
std::vector<flowworld::NativeCall> callsOf(uint64_t id) {
  std::vector<flowworld::NativeCall> out;
  for (const auto& c : flowworld::nativeCalls())
    if (c.id == id) out.push_back(c);
  return out;
}

// Each id takes eight digits and a space, and the last one keeps its space too. A range that runs
// past the end of the list is cut short.
std::string idLine(const std::vector<uint32_t>& ids, size_t from, size_t n) {
  std::string s;
  char b[16];
  for (size_t i = from; i < from + n && i < ids.size(); ++i) {
    snprintf(b, sizeof b, "%08X ", ids[i]);
    s += b;
  }
  return s;
}

uint64_t record(uint32_t token) { return flowworld::typeRecord(flowworld::flowProgram(), token); }

// Both runners as the status shows them, in heap (address) order.
std::string runnersText() {
  // The addresses change when the world is rebuilt, so the expected text is made from the current
  // objects. Sorting by address is needed because either runner may lie lower in the heap. The
  // second runner has two active nodes.
  const auto o = flowworld::objects();
  std::vector<std::pair<uint64_t, size_t>> r = {{o.runner, flowworld::activeIds().size()}, {o.runner2, 2}};
  std::sort(r.begin(), r.end());
  return hex(r[0].first) + ":" + std::to_string(r[0].second) + " " + hex(r[1].first) + ":" +
         std::to_string(r[1].second);
}

bool logged(uint64_t mark, const std::string& text) { return side::countLines(mark, text) > 0; }
}  // namespace

// Checks each object the search reports against the world's own list. The world holds two content
// services here, so that list has to come back complete and without doubles.
TEST_F(Flow, TheSearchFindsTheWorldsObjectsOnce) {
  flowworld::reset({{"flow-services", "2"}});
  flow::FlowRunner r;
  ASSERT_GE(fixture::runJob([&] { r = flow::findRunner(); }), 0);
  const auto o = flowworld::objects();
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.program, flowworld::flowProgram());
  EXPECT_EQ(r.runner, 0u);  // the caller chooses
  ASSERT_EQ(r.candidates.size(), 1u);
  EXPECT_EQ(r.candidates[0].runner, o.runner);
  EXPECT_EQ(r.candidates[0].state, o.state);
  EXPECT_EQ(r.controllers, std::vector<uint64_t>{o.controller});
  EXPECT_EQ(r.binders, std::vector<uint64_t>{o.binder});
  std::vector<uint64_t> services = {o.services[0], o.services[1]};
  // The search reports the services in address order, which need not be the order in which the
  // world made them.
  std::sort(services.begin(), services.end());
  EXPECT_EQ(r.contentServices, services);
  EXPECT_EQ(r.appliers, std::vector<uint64_t>{o.applier});
  EXPECT_TRUE(flow::isRunnerController(r.program, o.controller, o.runner));
  // The right controller with a wrong runner fails, and so does a wrong object with the right
  // runner: the two have to belong together.
  EXPECT_FALSE(flow::isRunnerController(r.program, o.controller, o.state));
  EXPECT_FALSE(flow::isRunnerController(r.program, o.api, o.runner));
  EXPECT_EQ(flow::serviceText(r.program, o.applier, o.services[0]),
            "applier RequiresUpdate 0 job 0x0; content service dirty 0 queued 0 in flight 0 disposed 0 store loaded 1");
  // The two halves of the text are worked out separately, and an object of the wrong type is
  // reported as not found.
  EXPECT_EQ(flow::serviceText(r.program, 0, o.runner), "applier not found; content service not found");

  // Two runners: two candidates, the one with more active nodes is chosen.
  flowworld::reset({{"flow-runners", "2"}});
  ASSERT_GE(fixture::runJob([&] { r = flow::findRunner(); }), 0);
  EXPECT_EQ(r.candidates.size(), 2u);
  std::string text;
  // Choosing is a separate step that fills in the runner: 25 active nodes win over 2. The text
  // lists both candidates with their counts.
  EXPECT_TRUE(flow::chooseRunner(r, &text));
  EXPECT_EQ(r.runner, flowworld::objects().runner);
  EXPECT_EQ(text, " " + runnersText());
}

TEST_F(Flow, RefusedSearches) {
  flow::FlowRunner r;
  // A plain thread has no script thread behind it, so the search gives its error and no
  // candidates.
  std::thread t([&] { r = flow::findRunner(); });
  t.join();
  EXPECT_EQ(r.error, "no script thread here");
  EXPECT_TRUE(r.candidates.empty());

  // The flow program only at its fixed address: the search takes it, a
  // caller that wants no fallback does not.
  flowworld::reset({{"flow-fallback", "1"}});
  // Starts at 1 so that the 0 checked below can only come from the strict lookup.
  uint64_t strict = 1;
  ASSERT_GE(fixture::runJob([&] {
    r = flow::findRunner();
    strict = flow::findFlowProgram(r.thread, true);
  }),
            0);
  EXPECT_EQ(r.program, 0x550000000ull);
  EXPECT_EQ(strict, 0u);
  EXPECT_EQ(r.candidates.size(), 1u);
  // Listing accepts the program found at its fixed address, but a pass doesn't: after the two
  // status lines comes the refusal, and the result handler is not called.
  const FlowLines pass = run("flow pass BE16EF50");
  ASSERT_EQ(pass.size(), 3u) << joined(pass);
  EXPECT_EQ(pass[2].text, "the current script thread doesn't run the story program; try again");
  EXPECT_TRUE(flowworld::resultCalls().empty());

  // No runner: the program line and the search's error.
  flowworld::reset({{"flow-world", "1"}});
  const auto o = flowworld::objects();
  uint64_t header = 0;
  memcpy(&header, (void*)(uintptr_t)o.runner, 8);
  // Without its first eight bytes the runner is no longer recognised in the heap. They are put
  // back before the checks, because a failing ASSERT would leave the test with the world still
  // damaged.
  memset((void*)(uintptr_t)o.runner, 0, 8);
  const FlowLines none = run("flow active");
  memcpy((void*)(uintptr_t)o.runner, &header, 8);
  // The program was found, so its line is good; the search's error takes the place of the runner
  // line.
  ASSERT_EQ(none.size(), 2u) << joined(none);
  EXPECT_TRUE(none[0].ok);
  EXPECT_EQ(none[0].text.rfind("program " + hex(flowworld::flowProgram()) + "  runner type rec ", 0), 0u);
  EXPECT_EQ(none[1].text, "no runner object in the script heaps");
  EXPECT_FALSE(none[1].ok);
}

TEST_F(Flow, StatusLines) {
  const auto o = flowworld::objects();
  const FlowLines lines = run("flow");
  ASSERT_EQ(lines.size(), 2u) << joined(lines);
  uint64_t key = 0;
  // The hash in the status line is the word at +0x10 of the runner's type record, read here
  // directly from memory.
  memcpy(&key, (void*)(uintptr_t)(record(15749) + 0x10), 8);
  EXPECT_EQ(lines[0].text, "program " + hex(flowworld::flowProgram()) + "  runner type rec " + hex(record(15749)) +
                               " (hash " + hex(key) + ")  state rec " + hex(record(19552)) + "  provider rec " +
                               hex(record(14843)));
  EXPECT_EQ(lines[1].text, "runner " + hex(o.runner) + "  state " + hex(o.state) + "  active nodes 25  (runners: " +
                               hex(o.runner) + ":25; the biggest is used)");
  EXPECT_TRUE(lines[0].ok && lines[1].ok);
  // An unknown subcommand adds nothing.
  EXPECT_EQ(run("flow frobnicate 1").size(), 2u);
}

// Ids are listed 11 to a line, so 25 give lines of 11, 11 and 3. A list cut short ends with a line
// that is not ok, which sets it apart from a complete one.
TEST_F(Flow, ActiveAndFinishedLists) {
  const std::vector<uint32_t> ids = flowworld::activeIds();
  ASSERT_EQ(ids.size(), 25u);
  struct Case {
    const char* line;
    FlowLines want;
  } cases[] = {
      {"flow active", {{idLine(ids, 0, 11), true}, {idLine(ids, 11, 11), true}, {idLine(ids, 22, 3), true}}},
      {"flow ACTIVE 0", {{"(listed 0 of 25: give a larger N)", false}}},
      {"flow active 12x", {{idLine(ids, 0, 11), true}, {idLine(ids, 11, 1), true},
                           {"(listed 12 of 25: give a larger N)", false}}},
      {"flow active 0x19", {{idLine(ids, 0, 11), true}, {idLine(ids, 11, 11), true}, {idLine(ids, 22, 3), true}}},
      {"flow active nope", {{"(listed 0 of 25: give a larger N)", false}}},
  };
  // The number is read as far as it goes: "12x" counts as 12 and gives lines of 11 and 1, 0x19 is
  // 25 and lists everything, and "nope" counts as 0.
  for (const Case& c : cases) {
    const FlowLines got = after(run(c.line));
    ASSERT_EQ(got.size(), c.want.size()) << c.line << "\n" << joined(got);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.want[i].text) << c.line;
      EXPECT_EQ(got[i].ok, c.want[i].ok) << c.line;
    }
  }
  // Eleven ids of eight digits, each with its space, make 99 characters.
  EXPECT_EQ(idLine(ids, 0, 11).size(), 99u);

  const auto o = flowworld::objects();
  const FlowLines finished = after(run("flow finished"));
  ASSERT_EQ(finished.size(), 2u) << joined(finished);
  EXPECT_EQ(finished[0].text, "runner " + hex(o.runner) + "  state " + hex(o.state) + "  finished nodes 3");
  EXPECT_EQ(finished[1].text, idLine(flowworld::finishedIds(), 0, 3));

  // The finished word is not a dictionary.
  uint64_t saved = 0;
  memcpy(&saved, (void*)(uintptr_t)(o.state + 0x20), 8);
  // Puts the runner's address where the state keeps its finished dictionary, so the pointer is
  // readable but leads to an object of another type. The old word goes back before the checks.
  memcpy((void*)(uintptr_t)(o.state + 0x20), &o.runner, 8);
  const FlowLines bad = after(run("flow finished"));
  memcpy((void*)(uintptr_t)(o.state + 0x20), &saved, 8);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].text, "the finished dictionary " + hex(o.runner) + " is not a Dictionary");
  EXPECT_FALSE(bad[0].ok);
}

// The reader goes by the object's layout, so the test changes single words in memory and looks at
// what comes back.
TEST_F(Flow, DictionariesAreReadByTheirLayout) {
  const auto o = flowworld::objects();
  EXPECT_TRUE(flow::isDictionary(o.activeDict));
  EXPECT_TRUE(flow::isDictionary(o.nodeDict));
  EXPECT_FALSE(flow::isDictionary(o.runner));
  EXPECT_FALSE(flow::isDictionary(0));
  // The free entry the world leaves at place 2 is skipped.
  const auto entries = flow::readDictionary(o.activeDict);
  // The free entry takes up a place in the array but not in the result, so index 2 here is the
  // third active id.
  ASSERT_EQ(entries.size(), 25u);
  EXPECT_EQ(entries[2].key, flowworld::activeIds()[2]);
  EXPECT_EQ(entries[0].value, flowworld::descriptorOf(kFirst));
  // Counts and entry sizes out of range read as empty.
  const uint64_t array = flow::readU64(o.activeDict + 0x10);
  struct Case {
    uint64_t at;
    uint32_t value;
    size_t want;
  } cases[] = {{o.activeDict + 0x18, 0, 0},      {o.activeDict + 0x18, 100001, 0}, {array + 0x10, 15, 0},
               {array + 0x10, 65, 0},            {o.activeDict + 0x18, 0xFFFFFFFF, 0}};
  // The changed word is restored after each row. The check is an EXPECT, so a failure doesn't skip
  // the restoring.
  for (const Case& c : cases) {
    uint32_t saved;
    memcpy(&saved, (void*)(uintptr_t)c.at, 4);
    memcpy((void*)(uintptr_t)c.at, &c.value, 4);
    EXPECT_EQ(flow::readDictionary(o.activeDict).size(), c.want) << c.value;
    memcpy((void*)(uintptr_t)c.at, &saved, 4);
  }
  // 16-byte entries carry no value.
  uint32_t saved;
  memcpy(&saved, (void*)(uintptr_t)(array + 0x10), 4);
  // With 16-byte entries the keys can still be read but there is no room for a value, so each
  // value must come back as 0 and not as part of the next entry.
  const uint32_t sixteen = 16;
  memcpy((void*)(uintptr_t)(array + 0x10), &sixteen, 4);
  for (const auto& e : flow::readDictionary(o.activeDict)) EXPECT_EQ(e.value, 0u);
  memcpy((void*)(uintptr_t)(array + 0x10), &saved, 4);
}

// Looks at one node from two sides: "node" dumps the descriptor kept in the active dictionary,
// while "guid" describes the behaviour that the executor holds for it.
TEST_F(Flow, NodeAndGuid) {
  const uint64_t descriptor = flowworld::descriptorOf(kFirst);
  const FlowLines node = after(run("flow node 0xbe16ef50"));
  ASSERT_EQ(node.size(), 3u) << joined(node);
  EXPECT_EQ(node[0].text, "node 0xBE16EF50  value " + hex(descriptor) + "  type 08D17348:T15850");
  // The word at +8 of the descriptor repeats the node's id, so it also appears as the second word
  // of the dump's first line.
  EXPECT_EQ(flow::readU64(descriptor + 8), kFirst);
  EXPECT_EQ(node[1].text, "+0x00 " + hex(flow::readU64(descriptor)) + " " + hex(kFirst) + " " +
                              hex(flow::readU64(descriptor + 0x10)) + " " + hex(flow::readU64(descriptor + 0x18)));
  EXPECT_EQ(node[2].text.rfind("+0x20 ", 0), 0u);

  const uint64_t behaviour = flowworld::behaviourOf(kFirst);
  std::string guid;
  char two[4];
  // The GUID is shown as its 16 bytes in memory order, two digits each, with no dashes and no
  // regrouping.
  for (int i = 0; i < 16; ++i) {
    snprintf(two, sizeof two, "%02X", flow::readU8(behaviour + 0x58 + i));
    guid += two;
  }
  const std::string described = "node 0xBE16EF50  content GUID " + guid +
                                "  name 0x5AE70594  type 0x35D4C724 (codes 0..0)  behaviour " + hex(behaviour) +
                                "  result 0  listening 1  deferred " + hex(flow::readU64(behaviour + 0x10));
  struct Case {
    const char* line;
    FlowLines want;
  } cases[] = {
      {"flow node 12345", {{"node 0x12345 is not active", false}}},
      {"flow node", {{"flow node NODE", false}}},
      {"flow node xyz", {{"flow node NODE", false}}},
      {"flow guid BE16EF50", {{described, true}}},
      {"flow guid 76020812",
       {{"node 0x76020812  content GUID ", true}, {"a content node of a type that takes no result (data 17CA1D94:T1000)",
                                                   false}}},
      {"flow guid 286E9662",
       {{"not a content node: its behaviour " + hex(flowworld::behaviourOf(0x286E9662)) + " is 08D17348:T105", false}}},
      {"flow guid 51A7000A", {{"the executor has no behaviour for this node", false}}},
      {"flow guid 1A2B", {{"node 0x1A2B  content GUID ", true}}},
      {"flow guid BE16EF50 1", {{"flow guid NODE", false}}},
      {"flow guid 1BE16EF50", {{"flow guid NODE", false}}},
  };
  for (const Case& c : cases) {
    const FlowLines got = after(run(c.line));
    ASSERT_EQ(got.size(), c.want.size()) << c.line << "\n" << joined(got);
    for (size_t i = 0; i < got.size(); ++i) {
      // Only the start of each line is compared, so a row may leave out the parts that depend on
      // addresses. The full line for BE16EF50 is built above.
      EXPECT_EQ(got[i].text.substr(0, c.want[i].text.size()), c.want[i].text) << c.line;
      EXPECT_EQ(got[i].ok, c.want[i].ok) << c.line;
    }
  }
  // This node's content name isn't known, so the line says so where the name hash would stand; its
  // type accepts codes 0 and 1.
  const FlowLines unnamed = after(run("flow guid 1A2B"));
  ASSERT_EQ(unnamed.size(), 1u);
  EXPECT_NE(unnamed[0].text.find("  name unknown (only the chain to chapter 2 is known)  type 0x5CCD7730 (codes 0..1)"),
            std::string::npos);
}

// Every refusal of a pass changes nothing: no handler call, no native.
TEST_F(Flow, PassRefusals) {
  // Some rows spell the ending out because their message joins it with a semicolon instead of a
  // colon.
  const std::string refused = ": refused, nothing done";
  struct Case {
    // The settings build the world that the row needs, such as a paused runner or a node without a
    // Deferred.
    Settings settings;
    const char* line;
    // Left empty where the text contains runner addresses, which are known only after the world
    // has been built.
    std::string last;
  } cases[] = {
      {{}, "flow pass BE16EF50 1",
       "code 1 is not valid for a 0x35D4C724 node: it would store a result and post no port; refused, nothing done"},
      {{}, "flow pass 3A0F4AB6 5",
       "code 5 is not valid for a 0xB5DACFE6 node: it would store a result and post no port; refused, nothing done"},
      {{}, "flow pass CF59487D", "the behaviour is not waiting for a result (node, result, listening or GUID)" + refused},
      {{}, "flow pass 82F71C77", "the behaviour is not waiting for a result (node, result, listening or GUID)" + refused},
      {{{"flow-node", "C0247E09:1316:done"}}, "flow pass C0247E09",
       "the behaviour is not waiting for a result (node, result, listening or GUID)" + refused},
      {{}, "flow pass 018E507B", "no pending Deferred with a subscriber: the port would not be posted; refused, nothing done"},
      {{{"flow-node", "C0247E09:1316:no-deferred"}}, "flow pass C0247E09",
       "no pending Deferred with a subscriber: the port would not be posted; refused, nothing done"},
      {{}, "flow pass 76020812", "a content node of a type that takes no result (data 17CA1D94:T1000)" + refused},
      {{}, "flow pass 51A7000A", "the executor has no behaviour for this node" + refused},
      {{{"flow-node", "C0247E09:1316:bad-descriptor"}}, "flow pass C0247E09",
       "the executor's entry for this node has no matching descriptor" + refused},
      {{}, "flow pass 12345678", "node 0x12345678 is not active"},
      {{}, "flow pass 100000000", "flow pass NODE [CODE]   (CODE 0..4: completed or option1 .. option5)"},
      {{}, "flow pass BE16EF50 0 1", "flow pass NODE [CODE]   (CODE 0..4: completed or option1 .. option5)"},
      {{}, "flow pass BE16EF50 1z", "flow pass NODE [CODE]   (CODE 0..4: completed or option1 .. option5)"},
      {{}, "flow pass", "flow pass NODE [CODE]   (CODE 0..4: completed or option1 .. option5)"},
      {{{"flow-ticking", "0"}}, "flow pass BE16EF50",
       "the runner is paused (a mission is probably in progress): refused, nothing done"},
      {{{"flow-busy", "1"}}, "flow pass BE16EF50", "the flow controller is busy (a jump is running): refused"},
      {{{"flow-runners", "2"}}, "flow pass BE16EF50", ""},
  };
  for (Case& c : cases) {
    flowworld::reset(c.settings);
    // This has to follow the reset: the addresses come from the world that the row has just built.
    if (c.last.empty()) c.last = "more than one runner found (" + runnersText() + "): refused, nothing done";
    const FlowLines got = run(c.line);
    ASSERT_GE(got.size(), 3u) << c.line << "\n" << joined(got);
    // The lines before the last one vary from row to row, so the reason is always looked for at
    // the end.
    EXPECT_EQ(got.back().text, c.last) << c.line;
    EXPECT_FALSE(got.back().ok) << c.line;
    // A refusal is complete only if the handler wasn't called, no native ran and no D247 was
    // queued for a later frame.
    EXPECT_TRUE(flowworld::resultCalls().empty()) << c.line;
    EXPECT_TRUE(flowworld::nativeCalls().empty()) << c.line;
    EXPECT_EQ(flow::pendingStats(), 0u) << c.line;
  }
}

// A pass from a script thread whose root program is not the story's.
TEST_F(Flow, PassRefusedOffTheStoryThread) {
  flow::FlowRunner r;
  ASSERT_GE(fixture::runJob([&] {
    r = flow::findRunner();
    flow::chooseRunner(r);
  }),
            0);
  // The real script thread is accepted first, so the refusal below comes from the replaced thread
  // and from nothing else in r.
  EXPECT_EQ(flow::checkStoryThread(r), "");
  // A made-up thread: +0x20 points to its root, whose program hash is at +0x10. Both blocks are
  // static, so everything else in them is zero and no imports can be found.
  alignas(16) static uint8_t root[0x200], thread[0x40];
  const uint32_t hash = 0x12345678;
  memcpy(root + 0x10, &hash, 4);
  const uint64_t rootAddress = (uint64_t)(uintptr_t)root;
  memcpy(thread + 0x20, &rootAddress, 8);
  r.thread = (uint64_t)(uintptr_t)thread;
  const std::string why =
      "the current script thread (root program 12345678) doesn't import 17CA1D94 and 0E8E47D1: not the story thread, "
      "refused";
  EXPECT_EQ(flow::checkStoryThread(r), why);
  FlowLines out;
  // Calls the pass directly, because the "flow" command would search again and find the real
  // thread.
  ASSERT_GE(fixture::runJob([&] { flow::passNode(r, kFirst, 0, out); }), 0);
  ASSERT_EQ(out.size(), 2u) << joined(out);
  EXPECT_EQ(out[1].text, why + ", nothing done");
  EXPECT_FALSE(out[1].ok);
  EXPECT_TRUE(flowworld::resultCalls().empty());
}

// Follows one pass from the handler call to the node's move. The handler, F704 and B348 run at
// once, D247 goes out one frame later, and after another frame the node is no longer active.
TEST_F(Flow, PassStoresTheResultAndSendsD247OnTheNextFrame) {
  const uint64_t behaviour = flowworld::behaviourOf(kFirst);
  const uint64_t m = side::mark();
  const FlowLines got = after(run("flow pass BE16EF50"));
  ASSERT_EQ(got.size(), 4u) << joined(got);
  EXPECT_EQ(got[0].text.rfind("node 0xBE16EF50  content GUID ", 0), 0u);
  EXPECT_EQ(got[1].text, "calling the result handler 0x14823C with code 0 (port 0x362E5B2F)");
  EXPECT_EQ(got[2].text,
            "the handler returned. By its code it switched the content off (if it was on), stored result 1, added the "
            "result tokens and queued port 0x362E5B2F (applied on the runner's next tick: check with flow active); "
            "completion listeners: called (ScriptGameCompletion is written only if the content record is found; check "
            "the next save)");
  EXPECT_EQ(got[3].text, "Discovery F704(0x5AE70594, 7) sent; stats bus B348 sent, D247(0x5AE70594, 1, 0) follows next "
                         "frame");
  for (const auto& l : got) EXPECT_TRUE(l.ok) << l.text;
  EXPECT_TRUE(logged(m, "flow pass: calling the result handler 0x14823C with code 0 (port 0x362E5B2F)"));
  EXPECT_TRUE(logged(m, "flow: calling 0x14823C in 17CA1D94, 3 args"));

  const auto results = flowworld::resultCalls();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].behaviour, behaviour);
  EXPECT_EQ(results[0].code, 0u);
  EXPECT_EQ(results[0].third, 1u);
  EXPECT_EQ(results[0].port, 0x362E5B2Fu);
  // The stored result is the code plus one, so code 0 is stored as 1 and a stored 0 means that
  // there is no result yet.
  EXPECT_EQ(flow::readU32(behaviour + 0x78), 1u);
  ASSERT_EQ(callsOf(kF704).size(), 1u);
  EXPECT_EQ(callsOf(kF704)[0].args, (std::vector<uint64_t>{0x5AE70594, 7}));
  ASSERT_EQ(callsOf(kB348).size(), 1u);
  EXPECT_EQ(callsOf(kB348)[0].args, std::vector<uint64_t>{0x5AE70594});
  // The pass's own frame only marked the entry: D247 goes out on the next.
  EXPECT_TRUE(callsOf(kD247).empty());
  EXPECT_EQ(flow::pendingStats(), 1u);
  fixture::frame();
  ASSERT_EQ(callsOf(kD247).size(), 1u);
  EXPECT_EQ(callsOf(kD247)[0].args, (std::vector<uint64_t>{0x5AE70594, 1, 0}));
  EXPECT_EQ(flow::pendingStats(), 0u);
  EXPECT_EQ(side::countLines(m, "flow pass: stats bus D247(0x5AE70594, 1, 0) sent"), 1);
  EXPECT_TRUE(side::printed("flow pass: stats bus D247(0x5AE70594, 1, 0) sent"));
  // The runner's next tick moved the node to the finished ones; a second
  // pass finds it inactive.
  fixture::frame();
  const auto active = flowworld::activeIds();
  EXPECT_EQ(std::find(active.begin(), active.end(), kFirst), active.end());
  // The second pass is refused before it calls anything, so the D247 of the first one remains the
  // only one.
  EXPECT_EQ(after(run("flow pass BE16EF50")).back().text, "node 0xBE16EF50 is not active");
  EXPECT_EQ(callsOf(kD247).size(), 1u);
}

TEST_F(Flow, PortsByDataTypeAndCode) {
  struct Case {
    uint32_t node;
    uint64_t code;
    uint32_t port;
    bool named;
  } cases[] = {
      {kLast, 0, 0xBC3BAA01u, true},     {kLast, 1, 0xCE764E76u, true},     {kLast, 2, 0x35749C75u, true},
      {kLast, 3, 0x46DD3F46u, true},     {kLast, 4, 0xF9C1A50Cu, true},     {kUnnamed, 1, 0xCE764E76u, false},
      {0x8D1D5CB9u, 2, 0x35749C75u, true}, {0x2BDCBCCFu, 3, 0x46DD3F46u, true},
  };
  for (const Case& c : cases) {
    // A passed node can't be passed again, and kLast appears in five rows, so each row needs a new
    // world.
    flowworld::reset();
    char line[64];
    snprintf(line, sizeof line, "flow pass %X %llu", c.node, (unsigned long long)c.code);
    const FlowLines got = after(run(line));
    ASSERT_EQ(got.size(), 4u) << line << "\n" << joined(got);
    char want[96];
    snprintf(want, sizeof want, "calling the result handler 0x14823C with code %llu (port 0x%X)",
             (unsigned long long)c.code, c.port);
    EXPECT_EQ(got[1].text, want);
    // The message also gives the code plus one: code 4 is reported as result 5.
    EXPECT_NE(got[2].text.find("stored result " + std::to_string(c.code + 1) + ", "), std::string::npos);
    EXPECT_NE(got[2].text.find("completion listeners: none on this behaviour"), std::string::npos) << line;
    const auto results = flowworld::resultCalls();
    ASSERT_EQ(results.size(), 1u) << line;
    EXPECT_EQ(results[0].port, c.port) << line;  // the port the stand-in posts agrees
    // The three natives take the content's name hash. Without it the pass itself still succeeds,
    // but none of them is called and nothing is queued.
    if (c.named) {
      EXPECT_TRUE(got[3].ok);
      EXPECT_EQ(callsOf(kF704).size(), 1u);
      EXPECT_EQ(flow::pendingStats(), 1u);
    } else {
      EXPECT_EQ(got[3].text, "not sent: Discovery bit and stats-bus messages (the content name hash is unknown)");
      EXPECT_TRUE(flowworld::nativeCalls().empty()) << line;
      EXPECT_EQ(flow::pendingStats(), 0u);
    }
    // Sends the D247 that this row left behind, so that the next row counts only its own.
    fixture::frame();
  }
}

// The two immediate natives fail differently. After a faulting B348 no D247 is queued, while a
// faulting F704 leaves both stats messages as they are. Either way the line is marked as not ok.
TEST_F(Flow, FailingPassNatives) {
  struct Case {
    const char* fault;
    std::string line;
    bool queued;
  } cases[] = {
      {"B348",
       "Discovery F704(0xC8513199, 7) sent; stats bus B348 native 0xB3482A05B38622A2 faulted 0xC0000005, so no D247",
       false},
      {"F704",
       "Discovery F704(0xC8513199, 7) native 0xF7049FB4CE6EA969 faulted 0xC0000005; stats bus B348 sent, "
       "D247(0xC8513199, 1, 0) follows next frame",
       true},
  };
  for (const Case& c : cases) {
    flowworld::reset({{"flow-fault", c.fault}});
    const FlowLines got = after(run("flow pass 3A0F4AB6 4"));
    ASSERT_EQ(got.size(), 4u) << joined(got);
    EXPECT_EQ(got[3].text, c.line);
    EXPECT_FALSE(got[3].ok);
    EXPECT_EQ(flow::pendingStats(), c.queued ? 1u : 0u);
    fixture::frame();
    EXPECT_EQ(callsOf(kD247).size(), c.queued ? 1u : 0u) << c.fault;
    // A fault in a native is reported and does not set the latch, unlike a fault in a script call.
    EXPECT_FALSE(flow::latched());
  }
  // A D247 that faults is reported and not sent again.
  flowworld::reset({{"flow-fault", "D247"}});
  const uint64_t m = side::mark();
  // Three frames follow, more than the one that sending takes, so a second attempt would show up
  // in the count.
  run("flow pass 3A0F4AB6 4");
  fixture::frame();
  fixture::frame();
  fixture::frame();
  EXPECT_EQ(callsOf(kD247).size(), 1u);
  EXPECT_EQ(side::countLines(m, "flow pass: stats bus D247(0xC8513199, 1, 0) native 0xD247C0815238CA93 faulted "
                                   "0xC0000005"),
            1);
  EXPECT_EQ(flow::pendingStats(), 0u);
}

// Each entry carries its own mark. The second one is queued between two frames, so the frame that
// sends the first may only mark the second.
TEST_F(Flow, StatsQueueIsServedInOrderOneFrameLate) {
  flow::queueStats(0x11111111);
  fixture::frame();  // marks it
  flow::queueStats(0x22222222);
  EXPECT_TRUE(callsOf(kD247).empty());
  fixture::frame();  // sends the first, marks the second
  ASSERT_EQ(callsOf(kD247).size(), 1u);
  EXPECT_EQ(callsOf(kD247)[0].args[0], 0x11111111u);
  EXPECT_EQ(flow::pendingStats(), 1u);
  fixture::frame();
  ASSERT_EQ(callsOf(kD247).size(), 2u);
  EXPECT_EQ(callsOf(kD247)[1].args[0], 0x22222222u);
  EXPECT_EQ(flow::pendingStats(), 0u);
}

// A post goes straight to the runner and doesn't touch the node's behaviour, so no result is
// stored and no statistics are sent.
TEST_F(Flow, PostNodeEvent) {
  const auto o = flowworld::objects();
  const uint64_t m = side::mark();
  const FlowLines got = after(run("flow post 1A2B 0x362E5B2F 3"));
  ASSERT_EQ(got.size(), 1u) << joined(got);
  EXPECT_EQ(got[0].text, "posted {node 0x1A2B, kind 3, port 0x362E5B2F}: applies on the runner's next tick");
  EXPECT_TRUE(got[0].ok);
  ASSERT_EQ(flowworld::postCalls().size(), 1u);
  // Node and kind share one argument, with the kind in the upper 32 bits: kind 3 and node 0x1A2B
  // make 0x300001A2B.
  EXPECT_EQ(flowworld::postCalls()[0], (std::vector<uint64_t>{o.runner, (3ull << 32) | 0x1A2B, 0x362E5B2F}));
  EXPECT_EQ(side::countLines(m, "flow post node 00001A2B kind 3 port 362E5B2F -> ok"), 1);

  const std::string usage = "flow post NODE PORT [KIND]   (port: a joaat output name, e.g. completed 0x362E5B2F)";
  struct Case {
    Settings settings;
    const char* line;
    std::string want;
  } cases[] = {
      {{}, "flow post 1A2B", usage},
      {{}, "flow post 1A2B port", usage},
      {{}, "flow post 1A2B 1 k", usage},
      {{}, "flow post 99 0x362E5B2F", "node 0x99 is not active: the runner would ignore it"},
      {{{"flow-ticking", "0"}}, "flow post 1A2B 1", "the runner is paused (a mission is probably in progress): refused, "
                                                    "nothing done"},
  };
  for (const Case& c : cases) {
    flowworld::reset(c.settings);
    const FlowLines r = after(run(c.line));
    // Exactly one line follows the status lines, whether the words are wrong, the node is inactive
    // or the runner is paused.
    ASSERT_EQ(r.size(), 1u) << c.line;
    EXPECT_EQ(r[0].text, c.want) << c.line;
    EXPECT_FALSE(r[0].ok);
    EXPECT_TRUE(flowworld::postCalls().empty());
  }
}

// Showing and clearing the list need no search, so they answer with one line and no status lines.
// Arming a node does search for the runner.
TEST_F(Flow, ArmedListCommands) {
  const FlowLines none = run("flow arm clear");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].text, "no node armed");
  EXPECT_TRUE(none[0].ok);
  flowworld::reset({{"flow-node", "ABCD0001:4424:idle"}});
  const FlowLines armed = after(run("flow arm 82F71C77 0xABCD0001"));
  ASSERT_EQ(armed.size(), 1u) << joined(armed);
  EXPECT_EQ(armed[0].text, "armed: 0x82F71C77 0xABCD0001  (each is passed on the first frame it is active and waiting "
                           "for its result while the runner ticks; arm again after loading a save)");
  // A second arm changes the code only; its place stays.
  run("flow arm abcd0001 CODE=3");
  // The code is shown just for the node that was given one. Arming that node again, here in lower
  // case, kept it in second place and added no double.
  const FlowLines list = run("flow arm");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].text, "armed: 0x82F71C77 0xABCD0001 (code 3)");
  fixture::frame();
  fixture::frame();
  EXPECT_EQ(flow::armedList().size(), 2u);  // active but never waiting: they stay
  const FlowLines cleared = run("flow arm CLEAR");
  EXPECT_EQ(cleared[0].text, "no node armed");
  EXPECT_TRUE(flow::armedList().empty());

  const std::string usage = "flow arm NODE [NODE...] [code=0..4]  |  flow arm  |  flow arm clear";
  // The whole line is checked before anything is armed: "BE16EF50 code=5" names a valid node, but
  // the bad code keeps it off the list.
  for (const char* line : {"flow arm code=1", "flow arm BE16EF50 code=5", "flow arm BE16EF50 code=", "flow arm xyz",
                           "flow arm clear BE16EF50", "flow arm 100000000"}) {
    const FlowLines r = after(run(line));
    ASSERT_EQ(r.size(), 1u) << line;
    EXPECT_EQ(r[0].text, usage) << line;
    EXPECT_FALSE(r[0].ok);
  }
  EXPECT_TRUE(flow::armedList().empty());
  flowworld::reset({{"flow-runners", "2"}});
  const FlowLines two = after(run("flow arm BE16EF50"));
  ASSERT_EQ(two.size(), 1u);
  // The armed list is tied to one runner, so arming is refused while there are two to choose from.
  EXPECT_EQ(two[0].text, "more than one runner found (" + runnersText() + "): refused, nothing armed");
  EXPECT_TRUE(flow::armedList().empty());
}

TEST_F(Flow, AnArmedNodeIsPassedOnceItWaits) {
  const int64_t f = fixture::frames();
  // The node becomes active at frame f + 4 and starts waiting at f + 8, which leaves some frames
  // where it is active but not ready.
  flowworld::reset({{"flow-node", "C0247E09:2293:active-" + std::to_string(f + 4) + ",waiting-" +
                                      std::to_string(f + 8)}});
  const uint64_t m = side::mark();
  run("flow arm C0247E09 code=1");
  ASSERT_EQ(flow::armedList().size(), 1u);
  // Up to frame f + 7 the node has to stay armed, first while it is missing from the active nodes
  // and then while it isn't waiting yet.
  while (fixture::frames() < f + 7) {
    fixture::frame();
    EXPECT_EQ(flow::armedList().size(), 1u) << "frame " << fixture::frames();
  }
  EXPECT_TRUE(flowworld::resultCalls().empty());
  // This is frame f + 8, the first one in which the node waits: it is passed with the armed code
  // and leaves the list in the same frame.
  fixture::frame();
  EXPECT_TRUE(flow::armedList().empty());
  const auto results = flowworld::resultCalls();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].node, 0xC0247E09u);
  EXPECT_EQ(results[0].code, 1u);
  EXPECT_EQ(results[0].port, 0xCE764E76u);
  // The pass's lines go to the console with the arm prefix; it logged them as a pass.
  EXPECT_TRUE(side::printed("flow arm: calling the result handler 0x14823C with code 1 (port 0xCE764E76)"));
  EXPECT_EQ(side::countLines(m, "flow pass: calling the result handler 0x14823C with code 1 (port 0xCE764E76)"), 1);
  // The pass ran inside the frame's tick, and the same tick marked its entry, so one more frame is
  // enough to send it.
  EXPECT_EQ(flow::pendingStats(), 1u);
  EXPECT_TRUE(callsOf(kD247).empty());  // marked in the pass's own tick
  fixture::frame();
  EXPECT_EQ(callsOf(kD247).size(), 1u);
}

// Tells the conditions that delay an armed node from those that remove it. A delayed node stays on
// the list silently; a removed one leaves a line with the reason.
TEST_F(Flow, ArmedTickWaitsAndDisarms) {
  // A paused runner or a busy controller holds every armed node back.
  for (bool paused : {true, false}) {
    flowworld::reset();
    const auto w = flowworld::objects();
    const uint64_t byte = paused ? w.runner + 0x20 : w.controller + 0x38;
    // The two bytes have opposite senses: 0 at the runner's +0x20 pauses it, while 1 at the
    // controller's +0x38 marks it busy.
    const uint8_t hold = paused ? 0 : 1;
    const uint8_t saved = flow::readU8(byte);
    memcpy((void*)(uintptr_t)byte, &hold, 1);
    run("flow arm 3A0F4AB6 code=2");
    fixture::frame();
    fixture::frame();
    EXPECT_EQ(flow::armedList().size(), 1u) << paused;
    EXPECT_TRUE(flowworld::resultCalls().empty()) << paused;
    // With the old value back, the next frame passes the node, which shows that it had been held
    // and not forgotten.
    memcpy((void*)(uintptr_t)byte, &saved, 1);
    fixture::frame();
    EXPECT_TRUE(flow::armedList().empty()) << paused;
    EXPECT_EQ(flowworld::resultCalls().size(), 1u) << paused;
  }

  // Nodes that can never be passed are dropped with a line each.
  flowworld::reset();
  const uint64_t m = side::mark();
  // The code applies to both nodes. BE16EF50 accepts only code 0, and 286E9662 isn't a content
  // node, so each is dropped for its own reason.
  run("flow arm BE16EF50 286E9662 code=1");
  fixture::frame();
  EXPECT_TRUE(flow::armedList().empty());
  EXPECT_EQ(side::countLines(m, "flow arm: node 0xBE16EF50: code 1 is not valid for it: disarmed"), 1);
  EXPECT_EQ(side::countLines(m, "flow arm: node 0x286E9662: not a content node: its behaviour " +
                                       hex(flowworld::behaviourOf(0x286E9662)) + " is 08D17348:T105: disarmed"),
            1);
  EXPECT_TRUE(flowworld::resultCalls().empty());

  // The armed runner gone (the world built anew): every armed node dropped.
  run("flow arm 82F71C77");
  const uint64_t old = flowworld::objects().runner;
  // The list remembers the runner it was armed for. After the rebuild that runner can't be
  // confirmed, so the nodes are dropped and not passed on to the new one.
  flowworld::reset();
  fixture::frame();
  EXPECT_TRUE(flow::armedList().empty()) << hex(old) << " " << hex(flowworld::objects().runner) << " "
                                         << hex(flow::armedRunner().runner) << " " << flow::typeText(old);
  EXPECT_EQ(side::countLines(m, "flow arm: the runner moved or is gone: every armed node dropped"), 1);
}

// The result is 1 when all lines are ok and 0 when one is not. The lines are joined with newlines
// and none is added at the end.
TEST_F(Flow, FlowRunJoinsTheLines) {
  char out[4096];
  std::string status;
  // These start at -1, which none of the calls is expected to return, so a call that didn't run
  // can't look like a 0.
  int plain = -1, empty = -1, listed = -1, tiny = -1, nowhere = -1;
  std::string listedText;
  // Filled with an x so that the terminator written into a buffer of one byte can be seen.
  char one[1] = {'x'};
  ASSERT_GE(fixture::runJob([&] {
    plain = flowRun(nullptr, out, sizeof out);
    status = out;
    empty = flowRun("", out, sizeof out);
    // Tabs and repeated spaces separate words here. The cut list makes the call return 0, but its
    // text is still delivered in full.
    listed = flowRun(" \tactive  0\t", out, sizeof out);
    listedText = out;
    tiny = flowRun("", one, 1);
    // Without a buffer the command still runs and its result is returned.
    nowhere = flowRun("active", nullptr, 0);
  }),
            0);
  const FlowLines want = run("flow");
  EXPECT_EQ(status, want[0].text + "\n" + want[1].text);
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(listed, 0);
  EXPECT_EQ(listedText, want[0].text + "\n" + want[1].text + "\n(listed 0 of 25: give a larger N)");
  EXPECT_EQ(tiny, 1);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(nowhere, 1);

  int off = -1;
  // Nine bytes hold the eight characters of "refused:" and the terminator, so the longer message
  // has to be cut there.
  char cut[9];
  std::thread t([&] { off = flowRun("active", cut, sizeof cut); });
  t.join();
  EXPECT_EQ(off, 0);
  EXPECT_STREQ(cut, "refused:");
}

// The console prints the same lines, but its flag marks errors and is therefore the opposite of
// ok: the closing notice is the one line with it set.
TEST_F(Flow, ConsoleFlowCommand) {
  std::vector<std::pair<std::string, bool>> lines;
  ASSERT_GE(fixture::runJob([&] { lines = side::captured("FLOW active 3"); }), 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].first.rfind("program ", 0), 0u);
  EXPECT_EQ(lines[2].first, idLine(flowworld::activeIds(), 0, 3));
  EXPECT_EQ(lines[3].first, "(listed 3 of 25: give a larger N)");
  EXPECT_FALSE(lines[0].second || lines[1].second || lines[2].second);
  EXPECT_TRUE(lines[3].second);
}

// Last: the latch stays set for the rest of this process.
TEST_F(Flow, AFaultInTheResultHandlerLatchesFlowWork) {
  flowworld::reset({{"flow-handler", "fault"}});
  // Armed before the fault, since arming is refused afterwards. This node isn't waiting for a
  // result, so it is still on the list when the fault comes.
  run("flow arm 82F71C77");
  const uint64_t m = side::mark();
  const FlowLines got = after(run("flow pass BE16EF50"));
  // The usual fourth line about the natives is missing: after the fault neither F704 nor B348 is
  // called and no D247 is queued.
  ASSERT_EQ(got.size(), 3u) << joined(got);
  EXPECT_EQ(got[1].text, "calling the result handler 0x14823C with code 0 (port 0x362E5B2F)");
  EXPECT_EQ(got[2].text, "script function 0x14823C faulted 0xC0000005: how far it got is unknown; check with flow guid "
                         "/ flow active (no extras sent)");
  EXPECT_FALSE(got[2].ok);
  EXPECT_TRUE(flow::latched());
  EXPECT_TRUE(flowworld::nativeCalls().empty());
  EXPECT_EQ(flow::pendingStats(), 0u);
  EXPECT_EQ(side::countLines(m, "flow: script_call faulted 0xC0000005: the script thread is suspect, every later "
                                   "flow call is refused"),
            1);
  // The next frame drops the armed nodes; the game's frames go on.
  const int64_t before = fixture::frames();
  fixture::frame();
  fixture::frame();
  EXPECT_EQ(fixture::frames(), before + 2);
  EXPECT_TRUE(flow::armedList().empty());
  EXPECT_EQ(side::countLines(m, "flow arm: an earlier script call faulted: every armed node dropped"), 1);

  // The new world has a handler that doesn't fault, so the refusals below come from the latch
  // alone.
  flowworld::reset();
  for (const char* line : {"flow pass 3A0F4AB6", "flow post 1A2B 1", "flow arm 3A0F4AB6", "flow stop"}) {
    const FlowLines r = run(line);
    // The search still works, so the two status lines come before the refusal.
    ASSERT_EQ(r.size(), 3u) << line;
    EXPECT_EQ(r[2].text, "refused: an earlier script call faulted, the script thread is suspect") << line;
    EXPECT_FALSE(r[2].ok);
  }
  EXPECT_TRUE(flowworld::resultCalls().empty());
  EXPECT_TRUE(flowworld::postCalls().empty());
  // Reading memory needs no script call, so "active" and "guid" go on working: 25 nodes still fill
  // three lines.
  EXPECT_EQ(after(run("flow active")).size(), 3u);  // listing still works
  EXPECT_EQ(after(run("flow guid BE16EF50"))[0].ok, true);
  EXPECT_EQ(run("flow arm")[0].text, "no node armed");
  std::string refused;
  ASSERT_GE(fixture::runJob([&] {
    flow::FlowRunner r = flow::findRunner();
    // The latch is also checked in the call itself, so code that goes past the commands is refused
    // as well.
    refused = flow::callFunction(r.thread, r.program, flow::kIsRunning, {0}, nullptr, 0);
  }),
            0);
  EXPECT_EQ(refused, "refused: an earlier script call faulted, the script thread is suspect (reload the game)");
}
