// The event service in-process: queue, delivery at the tick, faults,
// module removal, and the watcher over fake game-state natives.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "events.h"
#include "harness.h"
#include "plugins.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
// One handler call, with the texts copied so that checks made after the frame don't depend on the
// pointers the handler was given.
struct Got {
  std::string name, json;
  void* user;
  HMODULE ctx;  // the context module during the call
};
// Filled by the handlers and read by the tests; the fixture clears it before and after each test.
std::vector<Got> got;

// Besides its arguments it notes the module of the current script context, which shows the plugin
// a handler runs as; without a context that is null.
void record(const char* name, const char* json, void* user) {
  scripts::Context* c = scripts::current();
  got.push_back({name, json, user, c ? c->module : nullptr});
}
// Writing through a null pointer raises an access violation, not a C++ exception. The volatile
// keeps the compiler from dropping the write.
void faulting(const char*, const char*, void*) { *(volatile int*)nullptr = 1; }

// Fake game-state natives.
uint64_t pedWords[2] = {0x11, 0x22};
bool pedDead = false, pedInVehicle = false;
int32_t wantedNow = 0;
// The fakes keep their last arguments and counts here, so a test can check what the watcher passed
// to each native.
uint64_t lastDeadArgs[3], lastUsingArgs[3], lastWantedArgs[2];
uint32_t deadArgc = 0, usingArgc = 0, wantedArgc = 0;
void fakePed(NativeCallContext* c) {
  c->results[0] = pedWords[0];
  c->results[1] = pedWords[1];
}
void fakeDead(NativeCallContext* c) {
  deadArgc = c->argCount;
  for (int i = 0; i < 3; ++i) lastDeadArgs[i] = c->args[i];
  // The upper half is all ones in both cases, so a reader that tested all 64 bits would see a
  // living ped as dead.
  c->results[0] = pedDead ? 0xFFFFFFFF00000001ull : 0xFFFFFFFF00000000ull;  // low 32 bits count
}
void fakeUsing(NativeCallContext* c) {
  usingArgc = c->argCount;
  for (int i = 0; i < 3; ++i) lastUsingArgs[i] = c->args[i];
  // The first word stays zero, so the vehicle has to be noticed from the second word alone.
  c->results[0] = 0;
  c->results[1] = pedInVehicle ? 7 : 0;
}
void fakeWanted(NativeCallContext* c) {
  wantedArgc = c->argCount;
  for (int i = 0; i < 2; ++i) lastWantedArgs[i] = c->args[i];
  // The cast clears the upper 32 bits, even for a negative level.
  c->results[0] = (uint32_t)wantedNow;
}
// -1 means the state is unknown. The watcher reads it through autosave() once a test has installed
// that as the source.
int32_t autosaveNow = -1;
int32_t autosave() { return autosaveNow; }

// The fake natives are installed once for the suite, while each test gets a plugin module of its
// own to subscribe with. A test that adds a second plugin removes that one's subscriptions itself.
struct Events : ::testing::Test {
  HMODULE mod = nullptr;
  static void SetUpTestSuite() {
    harness::setUp();
    // No ped until a test gives one, so the watcher stays quiet elsewhere.
    natives::setHandler(natives::kPlayerPedId, (void*)&fakePed);
    natives::setHandler(0x7736AFC7CCE82124ull, (void*)&fakeDead);
    natives::setHandler(0xE5D157829F6B52FEull, (void*)&fakeUsing);
    natives::setHandler(0xF6740262543ACD06ull, (void*)&fakeWanted);
  }
  void SetUp() override {
    pedWords[0] = pedWords[1] = 0;
    mod = harness::addPlugin(L"events.asi");
    got.clear();
  }
  // The subscriptions go before the frame runs, so emptying the queue calls no handler of this
  // module.
  void TearDown() override {
    events::removeModule(mod);
    harness::clearPlugins();
    harness::runFrame();  // empties the queue and resets the watcher
    got.clear();
  }
  std::string names() {
    std::string s;
    for (const Got& g : got) s += (s.empty() ? "" : " ") + g.name;
    return s;
  }
};
}  // namespace

// With no subscriber the event is accepted but not queued. Someone who subscribes later in the
// same frame therefore doesn't receive it.
TEST_F(Events, WithNobodySubscribedEmitSucceedsAndNothingIsDelivered) {
  EXPECT_EQ(eventEmit("lonely", "{}"), 1);
  EXPECT_EQ(events::queuedCount(), 0u);
  ASSERT_GT(eventSubscribe(mod, "*", record, nullptr), 0);
  harness::runFrame();
  EXPECT_TRUE(got.empty());
}

// Three events make four deliveries: "Player_died" and "mod:x.y-2" match just the "*"
// subscription, while "player_died" matches both. Delivery goes event by event and, within an
// event, in the order of subscribing.
TEST_F(Events, DeliveredAtTheNextFrameInOrderToMatchingSubscribers) {
  int all = eventSubscribe(mod, "*", record, (void*)1);
  int died = eventSubscribe(mod, "player_died", record, (void*)2);
  ASSERT_GT(all, 0);
  ASSERT_GT(died, all);
  EXPECT_EQ(eventEmit("Player_died", "{\"a\":1}"), 1);  // differs only in a capital
  // A null payload is allowed and arrives as the text "null".
  EXPECT_EQ(eventEmit("player_died", nullptr), 1);
  EXPECT_EQ(eventEmit("mod:x.y-2", "[1]"), 1);
  EXPECT_TRUE(got.empty());  // nothing before the tick
  harness::runFrame();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].name, "Player_died");
  EXPECT_EQ(got[0].user, (void*)1);
  EXPECT_EQ(got[0].json, "{\"a\":1}");
  EXPECT_EQ(got[1].name, "player_died");
  EXPECT_EQ(got[1].json, "null");
  EXPECT_EQ(got[1].user, (void*)1);
  EXPECT_EQ(got[2].name, "player_died");
  EXPECT_EQ(got[2].user, (void*)2);
  EXPECT_EQ(got[3].name, "mod:x.y-2");
  for (const Got& g : got) EXPECT_EQ(g.ctx, mod);  // the handler runs as its plugin
  got.clear();
  harness::runFrame();
  EXPECT_TRUE(got.empty());  // delivered once
}

// The "*" subscription would receive anything that got into the queue. One delivery at the end,
// the payload of exactly 32768 bytes, shows that the refused calls queued nothing.
TEST_F(Events, RefusalsChangeNothing) {
  ASSERT_GT(eventSubscribe(mod, "*", record, nullptr), 0);
  const std::string n129(129, 'n');
  EXPECT_EQ(eventEmit(n129.c_str(), "{}"), 0);
  EXPECT_EQ(eventEmit("*", "{}"), 0);
  EXPECT_EQ(eventEmit("", "{}"), 0);
  EXPECT_EQ(eventEmit(nullptr, "{}"), 0);
  EXPECT_EQ(eventEmit("ok", "\x80"), 0);
  EXPECT_EQ(eventEmit("ok", std::string(32769, ' ').c_str()), 0);
  EXPECT_EQ(eventEmit("ok", std::string(32768, ' ').c_str()), 1);
  EXPECT_EQ(eventSubscribe(mod, "*", nullptr, nullptr), 0);
  EXPECT_EQ(eventSubscribe(mod, nullptr, record, nullptr), 0);
  EXPECT_EQ(eventSubscribe(mod, "a b", record, nullptr), 0);
  EXPECT_EQ(eventUnsubscribe(0), 0);
  EXPECT_EQ(eventUnsubscribe(-5), 0);
  harness::runFrame();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].json.size(), 32768u);
}

// Of 1030 events, e0 to e1023 fill the queue and the last six, e1024 to e1029, are refused. The
// single log line names the first of those six.
TEST_F(Events, ThirtyTenInOneFrameDeliverTheFirst1024AndLogOncePerFrame) {
  ASSERT_GT(eventSubscribe(mod, "*", record, nullptr), 0);
  uint64_t mark = harness::mark();
  int refused = 0;
  for (int i = 0; i < 1030; ++i) {
    char name[32];
    snprintf(name, sizeof name, "e%d", i);
    refused += eventEmit(name, "{}") == 0;
  }
  EXPECT_EQ(refused, 6);
  auto lines = harness::linesSince(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "events: more than 1024 in one frame, \"e1024\" and later ones dropped");
  harness::runFrame();
  ASSERT_EQ(got.size(), 1024u);
  EXPECT_EQ(got.front().name, "e0");
  EXPECT_EQ(got.back().name, "e1023");
  // A flood that goes on: one line in each frame, naming that frame's first
  // event dropped.
  const char* floods[] = {"again", "still"};
  for (const char* name : floods) {
    // The frame before has emptied the queue, so these 1024 fill it again. The next event is the
    // first one dropped and gets named; "later" is dropped without a line.
    for (int i = 0; i < 1024; ++i) eventEmit("kept", "{}");
    eventEmit(name, "{}");
    eventEmit("later", "{}");
    harness::runFrame();
  }
  // The mark dates from before the first flood, so entry 0 is the line about "e1024" and the two
  // floods here are entries 1 and 2.
  std::vector<std::string> overflow;
  for (const std::string& l : harness::linesSince(mark))
    if (l.rfind("events: more than", 0) == 0) overflow.push_back(l);
  ASSERT_EQ(overflow.size(), 3u);
  EXPECT_EQ(overflow[1], "events: more than 1024 in one frame, \"again\" and later ones dropped");
  EXPECT_EQ(overflow[2], "events: more than 1024 in one frame, \"still\" and later ones dropped");
  // A frame without drops logs nothing.
  harness::runFrame();
  EXPECT_EQ(harness::countLines(mark, "events: more than 1024 in one frame"), 3);
}

namespace {
// Set by the test once it has subscribed, so that the handler can remove both subscriptions while
// it is being called.
int selfId = 0, otherId = 0;
// Reacts to "first" alone, so the changes are made once. The user pointer carries the module that
// the new subscription needs.
void postsAndUnsubscribes(const char* name, const char* json, void* user) {
  record(name, json, user);
  if (std::string(name) == "first") {
    eventEmit("from_handler", "{}");
    eventUnsubscribe(otherId);  // later in this same dispatch: not called
    eventUnsubscribe(selfId);
    eventSubscribe((HMODULE)user, "*", record, user);  // from the next dispatch on
  }
}
}  // namespace

// "second" reaches nobody: both old subscriptions are gone by then, and the one made during this
// dispatch doesn't count yet. The event posted by the handler waits for the next frame.
TEST_F(Events, HandlersMayPostSubscribeAndUnsubscribe) {
  selfId = eventSubscribe(mod, "*", postsAndUnsubscribes, (void*)mod);
  otherId = eventSubscribe(mod, "*", record, (void*)99);
  eventEmit("first", "{}");
  eventEmit("second", "{}");
  harness::runFrame();
  EXPECT_EQ(names(), "first");
  got.clear();
  harness::runFrame();
  EXPECT_EQ(names(), "from_handler");  // seen one frame later, by the new subscription
  // The handler has already removed this id, so removing it again fails.
  EXPECT_EQ(eventUnsubscribe(selfId), 0);
}

// The faulting handler subscribes first, so the good one has to be reached after a fault. On the
// second "boom" the faulting handler is gone and the good one is called alone.
TEST_F(Events, AFaultingHandlerIsUnsubscribedAndCharged) {
  int bad = eventSubscribe(mod, "boom", faulting, nullptr);
  int good = eventSubscribe(mod, "*", record, nullptr);
  ASSERT_GT(good, bad);
  uint64_t mark = harness::mark();
  eventEmit("boom", "{}");
  eventEmit("boom", "{}");
  harness::runFrame();
  EXPECT_EQ(names(), "boom boom");  // the others still receive it, and the later ones
  char line[160];
  snprintf(line, sizeof line, "event handler %p of module %p faulted on \"boom\": unsubscribed", (void*)&faulting,
           (void*)mod);
  EXPECT_EQ(harness::countLines(mark, line), 1);  // called no more after its fault
  snprintf(line, sizeof line, "plugin %p: an event handler faulted (1 of 3 before it is switched off)", (void*)mod);
  EXPECT_EQ(harness::countLines(mark, line), 1);
  EXPECT_EQ(eventUnsubscribe(bad), 0);
  EXPECT_EQ(scripts::current(), nullptr);  // the context was put back

  // Two more faults switch the plugin off, which removes all its subscriptions.
  eventSubscribe(mod, "boom", faulting, nullptr);
  eventSubscribe(mod, "boom", faulting, nullptr);
  HMODULE other = harness::addPlugin(L"other.asi");
  eventSubscribe(other, "*", record, (void*)5);
  eventEmit("boom", "{}");
  got.clear();
  harness::runFrame();
  EXPECT_EQ(harness::countLines(mark, "plugin events.asi switched off: it faulted 3 times (the last in an event handler)"),
            1);
  EXPECT_EQ(eventUnsubscribe(good), 0);
  // Only the other plugin's subscription is left: the switch-off also took the good handler of the
  // faulting plugin.
  EXPECT_EQ(events::subscriptionCount(), 1u);
  // The good handler stands before the faulting ones in the list and may still get this event, so
  // the count is a minimum and the last entry is the one checked.
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got.back().user, (void*)5);
  events::removeModule(other);
}

// The two modules' subscriptions alternate, 1 2 3 4. Taking out 2 and 4 must leave 1 before 3.
TEST_F(Events, RemoveModuleKeepsTheOthersInOrder) {
  HMODULE other = harness::addPlugin(L"other.asi");
  eventSubscribe(other, "*", record, (void*)1);
  eventSubscribe(mod, "*", record, (void*)2);
  eventSubscribe(other, "*", record, (void*)3);
  eventSubscribe(mod, "*", record, (void*)4);
  eventEmit("queued", "{}");
  events::removeModule(mod);
  EXPECT_EQ(events::subscriptionCount(), 2u);
  EXPECT_EQ(events::queuedCount(), 1u);  // queued events stay
  harness::runFrame();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].user, (void*)1);
  EXPECT_EQ(got[1].user, (void*)3);
  events::removeModule(other);
}

// The module given to post() is left out of the delivery, so "vise_thing" reaches just the other
// plugin. eventEmit names no module, so "plain" reaches both.
TEST_F(Events, EmitterModuleSkipsItsOwnSubscriptions) {
  HMODULE other = harness::addPlugin(L"other.asi");
  eventSubscribe(mod, "*", record, (void*)1);
  eventSubscribe(other, "*", record, (void*)2);
  EXPECT_TRUE(events::post("vise_thing", "{}", mod));
  eventEmit("plain", "{}");
  harness::runFrame();
  EXPECT_EQ(names(), "vise_thing plain plain");
  EXPECT_EQ(got[0].user, (void*)2);
  events::removeModule(other);
}

// A freed id is not handed out again: after a is removed, the next one is a + 1 and a stays
// invalid. The limit counts live subscriptions, whatever name they are for.
TEST_F(Events, IdsGrowAndAreNotReusedAndTheListHoldsAt4096) {
  int a = eventSubscribe(mod, "x", record, nullptr);
  EXPECT_EQ(eventUnsubscribe(a), 1);
  int b = eventSubscribe(mod, "x", record, nullptr);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(eventUnsubscribe(a), 0);
  while (events::subscriptionCount() < 4096) ASSERT_GT(eventSubscribe(mod, "x", record, nullptr), 0);
  EXPECT_EQ(eventSubscribe(mod, "x", record, nullptr), 0);
  EXPECT_EQ(eventSubscribe(mod, "*", record, nullptr), 0);
}

TEST_F(Events, EmitFromAnotherThreadArrivesAtTheTick) {
  eventSubscribe(mod, "*", record, nullptr);
  std::thread t([] {
    for (int i = 0; i < 100; ++i) eventEmit("threaded", "{}");
  });
  // Joining before the frame makes sure that all 100 events are queued when the tick delivers
  // them.
  t.join();
  harness::runFrame();
  EXPECT_EQ(got.size(), 100u);
}

// Each step changes the fake state and runs one frame, so an event in the list belongs to the
// difference between two neighbouring frames.
TEST_F(Events, WatcherPostsGameStateChanges) {
  events::setAutosaveSource(autosave);
  uint64_t mark = harness::mark();
  pedWords[0] = 0x11;
  pedWords[1] = 0x22;
  pedDead = pedInVehicle = false;
  wantedNow = 0;
  autosaveNow = -1;
  eventSubscribe(mod, "*", record, nullptr);
  harness::runFrame();
  EXPECT_EQ(names(), "");  // the first frame only records
  // The natives got the ped's two words and the flags.
  EXPECT_EQ(deadArgc, 3u);
  EXPECT_EQ(lastDeadArgs[0], 0x11u);
  EXPECT_EQ(lastDeadArgs[1], 0x22u);
  EXPECT_EQ(lastDeadArgs[2], 1u);
  EXPECT_EQ(usingArgc, 3u);
  EXPECT_EQ(lastUsingArgs[2], 0u);
  EXPECT_EQ(wantedArgc, 2u);
  EXPECT_EQ(lastWantedArgs[1], 0x22u);

  wantedNow = 3;
  harness::runFrame();
  ASSERT_EQ(names(), "wanted_changed");
  EXPECT_EQ(got[0].json, "{\"level\":3,\"was\":0}");
  got.clear();
  pedDead = true;
  harness::runFrame();
  // Both signs of a respawn, alive again and a different ped, fall in the same frame and must post
  // a single event.
  pedDead = false;
  pedWords[1] = 0x23;
  harness::runFrame();
  pedInVehicle = true;
  harness::runFrame();
  pedInVehicle = false;
  harness::runFrame();
  EXPECT_EQ(names(), "player_died player_spawned entered_vehicle left_vehicle");  // one spawn for both changes
  got.clear();

  // Saves: unknown, then known (recorded only), then changes.
  autosaveNow = 0;
  harness::runFrame();
  autosaveNow = -1;
  harness::runFrame();
  autosaveNow = 1;
  harness::runFrame();
  autosaveNow = 0;
  harness::runFrame();
  EXPECT_EQ(names(), "save_started save_done");
  // The log follows the raw state, so it also shows the changes to and from -1 that post no event.
  // Its first line starts at -2, a value the source never gave.
  EXPECT_EQ(harness::countLines(mark, "events: the autosave job's state -2 -> -1"), 1);
  for (const char* change : {"-1 -> 0", "0 -> -1", "-1 -> 1", "1 -> 0"})
    EXPECT_EQ(harness::countLines(mark, std::string("events: the autosave job's state ") + change), 1) << change;
  got.clear();

  // A ped of zero: nothing posted, nothing recorded.
  pedWords[0] = pedWords[1] = 0;
  wantedNow = 5;
  harness::runFrame();
  EXPECT_EQ(names(), "");
  // With no subscription the watcher resets: subscribing again starts afresh.
  events::removeModule(mod);
  pedWords[0] = 0x11;
  harness::runFrame();
  eventSubscribe(mod, "*", record, nullptr);
  harness::runFrame();
  EXPECT_EQ(names(), "");
  // The source is not part of the fixture, so it is taken out here before other tests run.
  events::setAutosaveSource(nullptr);
}
