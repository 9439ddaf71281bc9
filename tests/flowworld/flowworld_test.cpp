// The stand-in's story flow world as the hook's script machine helpers see
// it: programs and imports, object types, dictionaries, the script functions
// through script_call, a jump over frames.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "testgame/engine.h"
#include "flowmem.h"
#include "scriptcall.h"
#include "story_fixture.h"
#include "testgame/flowworld.h"
#include "testgame/scriptmachine.h"
#include "testgame/scriptmachine_layout.h"

using namespace smlayout;

namespace {
// Builds the story flow world once for the suite, rebuilds it before each test, then compares what
// the hook's flow helpers read from memory with what flowworld itself reports. Code that needs the
// script thread goes through onGame or call, which run it as a fixture job. Dictionary tests read
// raw entries, and the heap census finds objects by their type records. Time moves only when a
// test calls fixture::frame, whose onFrame callback drives flowworld::frame; result handling and
// jumps therefore finish in later frames.
struct FlowWorld : ::testing::Test {
  static void SetUpTestSuite() {
    fixture::setUp();
    fixture::onFrame = [] { flowworld::frame(fixture::frames()); };
  }
  // A reset without options also drops the options of the test before, such as a fallback program
  // or a second runner.
  void SetUp() override { flowworld::reset(); }
};

// Runs fn as a fixture job; a negative return means the job failed. An ASSERT inside fn leaves
// only fn, and the one here leaves only onGame, so the calling test goes on in both cases.
template <class F>
void onGame(F fn) {
  ASSERT_GE(fixture::runJob(fn), 0);
}

// Called only from inside jobs here, since the context belongs to the script thread.
uint64_t thread() { return flow::threadContext(nullptr); }

std::string typeOf(uint64_t object) { return flow::typeText(object); }

// Entries of a dictionary as the hook reads them: count slots from +0x28 of
// the entries array, free ones (first i32 negative) skipped.
struct Entry {
  uint32_t key;
  uint64_t value, next;
};
// Reads the live entries in slot order. keyAt and valueAt are offsets within one entry, and next
// is the 8 bytes straight after the value: with the value at +16, next comes from +24. Only the
// node dictionary test uses next.
std::vector<Entry> entries(uint64_t dict, uint32_t keyAt, uint32_t valueAt) {
  std::vector<Entry> out;
  const uint64_t array = flow::readU64(dict + kDictEntries);
  // The count covers free slots too, so it can exceed the number of entries returned. Being
  // signed, a negative count gives an empty list.
  const int32_t count = (int32_t)flow::readU32(dict + kDictCount);
  // The entry size comes from the array itself, so the same loop serves dictionaries with
  // different entry layouts.
  const uint32_t size = flow::readU32(array + kEntriesSizeWord);
  for (int32_t i = 0; array && i < count; ++i) {
    const uint64_t e = array + kEntriesFirst + (uint64_t)i * size;
    if ((int32_t)flow::readU32(e) < 0) continue;
    out.push_back({flow::readU32(e + keyAt), flow::readU64(e + valueAt), flow::readU64(e + valueAt + 8)});
  }
  return out;
}

struct Census {
  uint64_t records[6];
  std::vector<uint64_t> seen[6];
};
// Callback of the heap scan: a word equal to one of the six type records marks its address as an
// object of that type. The type record is an object's first word, so the address noted is the
// object's own.
void note(void* capture, uint64_t address, uint64_t word) {
  Census& c = *(Census*)capture;
  for (int i = 0; i < 6; ++i)
    if (word == c.records[i]) c.seen[i].push_back(address);
}
// Heap objects of runner, controller, binder, content service, applier, state type.
Census census() {
  // The order of the records here fixes the indexes the tests use: seen[0] holds runners, seen[1]
  // controllers, seen[3] services.
  const uint64_t p = flowworld::flowProgram();
  Census c{{flow::typeRecord(p, kRunnerToken), flow::typeRecord(p, kControllerToken), flow::typeRecord(p, kBinderToken),
            flow::typeRecord(p, kServiceToken), flow::typeRecord(p, kApplierToken), flow::typeRecord(p, kStateToken)},
           {}};
  flow::scanHeaps(note, &c);
  return c;
}

// Calls a script function in a job and returns the helper's error text, empty on success. One
// result slot is offered only when the caller passes a result pointer.
std::string call(uint64_t program, uint32_t function, std::vector<uint64_t> args, uint64_t* result = nullptr) {
  // If the job never runs, this text stays and fails the callers' comparison with an empty string.
  std::string text = "not run";
  EXPECT_GE(fixture::runJob([&] { text = flow::callFunction(thread(), program, function, args, result, result ? 1 : 0); }),
            0);
  return text;
}
}  // namespace

TEST_F(FlowWorld, ProgramsAndImportsAreWhereTheStoryThreadFindsThem) {
  onGame([] {
    const uint64_t t = thread();
    ASSERT_NE(t, 0u);
    const uint64_t root = flow::readU64(t + kThreadRoot);
    // The flag decides whether the fallback counts. In this world both values give the real
    // program; with flow-fallback below, true gives 0 and false gives kFallbackProgram.
    EXPECT_EQ(flow::findFlowProgram(t, true), flowworld::flowProgram());
    EXPECT_EQ(flow::moduleByHash(root, kContentHash), flowworld::contentModule());
    EXPECT_EQ(flow::moduleByHash(root, kStoryHash), flowworld::storyModule());
    EXPECT_EQ(flow::moduleByHash(root, kSetHash), flowworld::setProgram());
    // The set program must be reachable both from the thread's root and through the flow program's
    // own imports.
    EXPECT_EQ(flow::moduleByHash(flowworld::flowProgram(), kSetHash), flowworld::setProgram());
    const uint64_t set = flow::typeRecord(flowworld::setProgram(), kSetToken);
    EXPECT_EQ(flow::readU64(set + kRecordKey), kSetKey);
    EXPECT_GE((int32_t)flow::readU32(set + kRecordSubstitute), 0);
  });
  flowworld::reset({{"flow-fallback", "1"}});
  onGame([] {
    EXPECT_EQ(flow::findFlowProgram(thread(), true), 0u);
    EXPECT_EQ(flow::findFlowProgram(thread(), false), kFallbackProgram);
    // Type records looked up through the fallback program must be the very same addresses, or
    // objects found in the heaps would not match them.
    EXPECT_EQ(flow::typeRecord(kFallbackProgram, kRunnerToken),
              flow::typeRecord(flowworld::flowProgram(), kRunnerToken));
    EXPECT_EQ(flow::moduleByHash(kFallbackProgram, kSetHash), flowworld::setProgram());
  });
  flowworld::reset();
  onGame([] {
    EXPECT_EQ(flow::findFlowProgram(thread(), true), flowworld::flowProgram());
    EXPECT_EQ(flow::findFlowProgram(thread(), false), flowworld::flowProgram());
  });
}

TEST_F(FlowWorld, ObjectsHaveTheirTypesAndEachLiesOnceInTheHeaps) {
  const flowworld::Objects o = flowworld::objects();
  // The expected text is the program's hash, a colon and the type token. The controller's member
  // and the objects around it come from different programs, so the hash part matters too.
  const struct {
    uint64_t object;
    const char* type;
  } cases[] = {{o.runner, "08D17348:T15749"},     {o.state, "08D17348:T19552"},    {o.member, "08D17348:T14843"},
               {o.controller, "08D17348:T17881"}, {o.api, "08D17348:T3830"},       {o.ctlMember, "17CA1D94:T3869"},
               {o.binder, "08D17348:T20563"},     {o.executor, "08D17348:T12027"}, {o.services[0], "08D17348:T7817"},
               {o.applier, "08D17348:T3813"},     {flow::readU64(o.services[0] + kServiceStore), "08D17348:T11823"}};
  for (const auto& c : cases) EXPECT_EQ(typeOf(c.object), c.type) << std::hex << c.object;
  EXPECT_EQ(flow::readU64(o.runner + kRunnerState), o.state);
  EXPECT_EQ(flow::readU8(o.runner + kRunnerTicking), 1);
  EXPECT_EQ(flow::readU64(o.controller + kCtlRunner), o.runner);
  EXPECT_EQ(flow::readU64(o.api + kApiContext), o.apiContext);
  EXPECT_EQ(flow::readU64(o.binder + kBinderExecutor), o.executor);
  EXPECT_EQ(flow::readU64(o.executor + kExecutorNodes), o.nodeDict);
  EXPECT_EQ(flow::readU8(flow::readU64(o.services[0] + kServiceStore) + kStoreLoaded), 1);

  Census c = census();
  // Comparing whole vectors catches a missed object, a second hit and a hit at an address inside
  // the object.
  EXPECT_EQ(c.seen[0], std::vector<uint64_t>{o.runner});
  EXPECT_EQ(c.seen[1], std::vector<uint64_t>{o.controller});
  EXPECT_EQ(c.seen[2], std::vector<uint64_t>{o.binder});
  EXPECT_EQ(c.seen[3], std::vector<uint64_t>{o.services[0]});
  EXPECT_EQ(c.seen[4], std::vector<uint64_t>{o.applier});

  // A rebuild kills the old objects: two runners, the second one first.
  flowworld::reset({{"flow-runners", "2"}, {"flow-services", "2"}});
  const flowworld::Objects two = flowworld::objects();
  c = census();
  // The scan order is part of the check: code that takes the first runner it meets gets runner2
  // here, not runner.
  EXPECT_EQ(c.seen[0], (std::vector<uint64_t>{two.runner2, two.runner}));
  EXPECT_EQ(c.seen[1], (std::vector<uint64_t>{two.controller2, two.controller}));
  EXPECT_EQ(c.seen[3].size(), 2u);
  EXPECT_EQ(entries(flow::readU64(two.state2 + kStateActive), kActiveKey, kActiveValue).size(), 2u);
}

TEST_F(FlowWorld, DictionariesReadAsTheHookReadsThem) {
  const flowworld::Objects o = flowworld::objects();
  for (uint64_t d : {o.activeDict, o.finishedDict, o.nodeDict}) {
    EXPECT_FALSE(typeOf(d).empty());
    // The top byte of an object's first word is not part of the type record's address, so it is
    // masked off before the record is read.
    EXPECT_EQ(flow::readU32((flow::readU64(d) & 0x00FFFFFFFFFFFFFFull) + kDictTypeWordAt), kDictTypeWord);
  }
  // The active nodes: key +8, value +16; the free entry is skipped.
  const auto active = entries(o.activeDict, kActiveKey, kActiveValue);
  ASSERT_EQ(active.size(), 25u);
  // The count says 26 while 25 entries came back: one slot is free.
  EXPECT_EQ((int32_t)flow::readU32(o.activeDict + kDictCount), 26);
  std::vector<uint32_t> keys;
  for (const Entry& e : active) keys.push_back(e.key);
  // Compared as sequences, so slot order must match the world's own order of active nodes.
  EXPECT_EQ(keys, flowworld::activeIds());
  EXPECT_EQ(keys[0], 0xBE16EF50u);
  EXPECT_EQ(typeOf(active[0].value), "08D17348:T15850");
  EXPECT_EQ(entries(o.finishedDict, kActiveKey, kActiveValue).size(), 3u);

  // The node dictionary: offsets from the dictionary object itself.
  const uint32_t keyAt = flow::readU8(o.nodeDict + kDictKeyOffset);
  // Only the low 16 bits of this word are the value offset.
  const uint32_t valueAt = flow::readU32(o.nodeDict + kDictValueOffset) & 0xFFFF;
  EXPECT_EQ(keyAt, kNodeKey);
  EXPECT_EQ(valueAt, kNodeValue);
  EXPECT_EQ(flow::readU32(flow::readU64(o.nodeDict + kDictEntries) + kEntriesSizeWord), kNodeEntrySize);
  const auto nodes = entries(o.nodeDict, keyAt, valueAt);
  auto it = std::find_if(nodes.begin(), nodes.end(), [](const Entry& e) { return e.key == 0xBE16EF50u; });
  ASSERT_NE(it, nodes.end());
  EXPECT_EQ(typeOf(it->value), "08D17348:T15850");
  EXPECT_EQ(flow::readU32(it->value + kDescriptorNode), 0xBE16EF50u);
  // In a node entry the value is the node's descriptor and the word after it is the behaviour
  // bound to that node.
  const uint64_t b = it->next;
  EXPECT_EQ(b, flowworld::behaviourOf(0xBE16EF50u));
  EXPECT_EQ(typeOf(b), "17CA1D94:T4883");
  EXPECT_EQ(flow::readU64((flow::readU64(b) & 0x00FFFFFFFFFFFFFFull) + kRecordKey), kBehaviourKey);
  EXPECT_EQ(typeOf(flow::readU64(b + kBehData)), "17CA1D94:T1316");
  EXPECT_EQ(typeOf(flow::readU64(b + kBehDeferred)), "08D17348:T22700");
  EXPECT_NE(flow::readU64(flow::readU64(b + kBehDeferred) + kDeferredSubscriber), 0u);
  EXPECT_EQ(flow::readU8(b + kBehListening), 1);
  EXPECT_EQ(flow::readU32(b + kBehResult), 0u);
  // The two halves are joined by OR, so the check fails only when all 16 bytes are zero.
  EXPECT_NE(flow::readU64(b + kBehGuid) | flow::readU64(b + kBehGuid + 8), 0u);
  // The unbound node is active but has no entry.
  EXPECT_EQ(std::count_if(nodes.begin(), nodes.end(), [](const Entry& e) { return e.key == 0x51A7000Au; }), 0);
}

TEST_F(FlowWorld, ScriptFunctionsRunThroughScriptCall) {
  const uint64_t p = flowworld::flowProgram(), ctl = flowworld::objects().controller;
  // Starts at neither 0 nor 1, so a call that leaves the result untouched cannot pass for an
  // answer.
  uint64_t r = 7;
  EXPECT_EQ(call(p, kIsRunning, {ctl}, &r), "");
  EXPECT_EQ(r, 1u);
  EXPECT_EQ(call(p, kStopFlow, {ctl}), "");
  EXPECT_EQ(call(p, kIsRunning, {ctl}, &r), "");
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(call(p, kStartFlow, {ctl}), "");
  EXPECT_TRUE(flowworld::running());

  // The result handler stores code + 1; the next frame's tick finishes the node.
  const uint64_t b = flowworld::behaviourOf(0x3A0F4AB6u);
  // Code 3 is stored as 4. The shift by one keeps 0 free to mean that no result has come, so code
  // 0 is stored as 1.
  EXPECT_EQ(call(flowworld::contentModule(), kResultHandler, {b, 3, 1}), "");
  EXPECT_EQ(flow::readU32(b + kBehResult), 4u);
  EXPECT_EQ(flow::readU8(b + kBehListening), 0);
  ASSERT_EQ(flowworld::resultCalls().size(), 1u);
  EXPECT_EQ(flowworld::resultCalls()[0].port, 0x46DD3F46u);
  // Until this frame the node is still active; the tick moves it to the end of the finished list,
  // and the active entries fall from 25 to 24.
  fixture::frame();
  const auto active = flowworld::activeIds(), finished = flowworld::finishedIds();
  EXPECT_EQ(std::count(active.begin(), active.end(), 0x3A0F4AB6u), 0);
  EXPECT_EQ(finished.back(), 0x3A0F4AB6u);
  EXPECT_EQ(entries(flowworld::objects().activeDict, kActiveKey, kActiveValue).size(), 24u);

  flowworld::reset({{"flow-stop-keeps-running", "1"}});
  // The call succeeds and the flow still runs, so an empty error text alone does not prove a stop.
  EXPECT_EQ(call(p, kStopFlow, {flowworld::objects().controller}), "");
  EXPECT_TRUE(flowworld::running());
}

TEST_F(FlowWorld, AJumpTakesItsFramesAndSetsTheActiveNodes) {
  const uint64_t p = flowworld::flowProgram(), setProgram = flowworld::setProgram();
  const uint64_t ctl = flowworld::objects().controller;
  uint64_t comparer = 0, task = 0, set = 0;
  EXPECT_EQ(call(setProgram, kComparerMaker, {}, &comparer), "");
  EXPECT_FALSE(typeOf(comparer).empty());
  // The allocation needs the script thread, hence the job. The new object must lie within the
  // first 0x200000 bytes of the young space.
  onGame([&] { set = flow::newObject(flow::typeRecord(setProgram, kSetToken)); });
  EXPECT_TRUE(flow::isType(set, flow::typeRecord(setProgram, kSetToken)));
  EXPECT_GE(set, tgEngineYoungSpace);
  EXPECT_LT(set, tgEngineYoungSpace + 0x200000);
  // A set made by newObject has no comparer yet; it is written in by hand before the first Add.
  ASSERT_TRUE(flow::writeGuarded(set + kSetComparer, &comparer, 8));
  // The first id is added twice. The jump call records three ids, yet only two nodes are active at
  // the end.
  for (uint64_t id : {0x8A13EAEBull, 0xC0247E09ull, 0x8A13EAEBull}) EXPECT_EQ(call(setProgram, kAdd, {set, id}), "");
  // This returns a task while the jump is still under way. The controller stays busy through two
  // frames and is free after the third.
  EXPECT_EQ(call(p, kJump, {ctl, set, 30, 0, 1}, &task), "");
  EXPECT_FALSE(typeOf(task).empty());
  EXPECT_TRUE(flowworld::busy());
  fixture::frame();
  fixture::frame();
  EXPECT_TRUE(flowworld::busy());
  fixture::frame();
  EXPECT_FALSE(flowworld::busy());
  EXPECT_EQ(flowworld::activeIds(), (std::vector<uint32_t>{0x8A13EAEBu, 0xC0247E09u}));
  ASSERT_EQ(flowworld::jumpCalls().size(), 1u);
  EXPECT_EQ(flowworld::jumpCalls()[0].ids.size(), 3u);
  EXPECT_EQ(flowworld::jumpCalls()[0].flags, 30u);
  EXPECT_GE(flowworld::jumpCalls()[0].doneFrame, 0);

  // A collection during the second Add changes the count the hook watches.
  flowworld::reset({{"flow-gc-during-add", "2"}});
  onGame([&] { set = flow::newObject(flow::typeRecord(setProgram, kSetToken)); });
  ASSERT_TRUE(flow::writeGuarded(set + kSetComparer, &comparer, 8));
  const uint64_t count = machine::pool() + kPoolCollections;
  // Read once, so both checks measure from the same point: the first Add leaves the count alone,
  // the second raises it by one.
  const uint32_t before = flow::readU32(count);
  EXPECT_EQ(call(setProgram, kAdd, {set, 1}), "");
  EXPECT_EQ(flow::readU32(count), before);
  EXPECT_EQ(call(setProgram, kAdd, {set, 2}), "");
  EXPECT_EQ(flow::readU32(count), before + 1);
}

// Last: a handler that does not return latches every later flow call here.
TEST_F(FlowWorld, AHandlerThatDoesNotReturnLeavesTheCallStateUnfinished) {
  flowworld::reset({{"flow-handler", "hang"}});
  const uint64_t b = flowworld::behaviourOf(0xBE16EF50u);
  EXPECT_EQ(call(flowworld::contentModule(), kResultHandler, {b, 0, 1}),
            "script function 0x14823C did not return: the script thread is suspect (reload the game)");
  // A finished handler would have stored 0 + 1 = 1. The 0 here, with one result call counted
  // below, shows that the handler was entered but did not complete.
  EXPECT_EQ(flow::readU32(b + kBehResult), 0u);
  EXPECT_EQ(flowworld::calls().result, 1u);
  EXPECT_TRUE(flow::latched());
}
