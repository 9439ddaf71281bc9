// The spawn exports over the stand-in's tasks: frames waited, refusals, the
// pin held or released, handles that move while a task is pinned.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "harness.h"
#include "plugins.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/scriptmachine.h"
#include "testgame/tasks.h"

namespace {
struct Tasks : ::testing::Test {
  static void SetUpTestSuite() { fixture::setUp(); }
  // The frame rule alone (fast frames pass no time) unless a case sets the floor.
  void SetUp() override { spawn::setTaskFloorMs(0); }
  void TearDown() override {
    for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
    tasks::setFrames(3);
    tasks::setGiveStatus(5);
    fixture::onFrame = nullptr;
    spawn::setTaskFloorMs(spawn::kTaskFloorMs);
  }
};
// The vehicles of the spawn model in the world.
size_t vehicles() {
  size_t n = 0;
  for (const world::Entity& e : entities::all())
    entities::with(e, [&](entities::State& s) { n += s.kind == entities::kVehicle && s.model == 0x2222; });
  return n;
}
const float kAt[4] = {1.0f, 2.0f, 3.0f, 4.0f};
constexpr int kLate = 310;  // frames of a task that outlasts the wait
}  // namespace

TEST_F(Tasks, SpawnPedWaitsForItsTask) {
  struct Case {
    const char* what;
    int frames;
    tasks::Mode mode;
    bool collect;  // the game moves the pinned task every frame
    int result;
    int waited;
    const char* line;  // "" for none
    size_t pinsLeft;
  } cases[] = {
      {"done after 3 frames", 3, tasks::kFinish, false, 1, 3, "", 0},
      {"done on the first look", 0, tasks::kFinish, false, 1, 0, "", 0},
      {"handle moves while pinned", 3, tasks::kFinish, true, 1, 3, "", 0},
      {"refused", 2, tasks::kRefuse, false, 0, 2, "spawnPed: the game refused it (error object at +0x20)", 0},
      {"empty entity", 1, tasks::kEmpty, false, 0, 1, "", 0},
      {"never done", 1, tasks::kNever, false, 0, 300, "spawnPed: not done after 300 frames", 1},
  };
  for (const Case& c : cases) {
    tasks::setFrames(c.frames);
    tasks::setMode(tasks::kPed, c.mode);
    fixture::onFrame = c.collect ? [] { machine::collect(); } : std::function<void()>();
    const size_t pins = machine::pinned();
    const uint64_t mark = harness::mark();
    int result = -1;
    int64_t waited = -1;
    Entity e{9, 9};
    fixture::runJob([&] {
      const int64_t f0 = fixture::frames();
      result = spawnPed(0x1111, kAt, 90.0f, &e);
      waited = fixture::frames() - f0;
    });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(waited, c.waited) << c.what;
    EXPECT_EQ(machine::pinned() - pins, c.pinsLeft) << c.what;
    const auto lines = harness::linesSince(mark);
    int spawnLines = 0;
    for (const std::string& l : lines) spawnLines += l.rfind("spawnPed: ", 0) == 0;
    EXPECT_EQ(spawnLines, c.line[0] ? 1 : 0) << c.what;
    if (c.line[0]) EXPECT_EQ(harness::countLines(mark, c.line), 1) << c.what;
    if (c.result) {
      float p[4];
      ASSERT_TRUE(entities::position({e.a, e.b}, p)) << c.what;
      EXPECT_EQ(p[1], 2.0f);
      EXPECT_NE(e.a, 9u);
    } else {
      EXPECT_EQ(e.a, 0u) << c.what << ": out cleared";
    }
  }
}

TEST_F(Tasks, GateAndArgumentsComeFirst) {
  Entity e{};
  // Not in a script fiber: refused before any native.
  uint64_t mark = harness::mark();
  EXPECT_EQ(spawnPed(0x1111, kAt, 0, &e), 0);
  EXPECT_EQ(harness::countLines(mark, "spawnPed: refused: it waits for the game, so only a script can call it"), 1);
  // A null out, a zero weapon: 0 with no line.
  mark = harness::mark();
  int a = -1, b = -1, c = -1, d = -1;
  fixture::runJob([&] {
    a = spawnVehicle(0x2222, kAt, 0, nullptr);
    b = giveWeapon(&e, 0);
    c = spawnVehicle(0x2222, nullptr, 0, &e);
    d = giveWeapon(nullptr, 0x99);
  });
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(d, 0);
  const auto lines = harness::linesSince(mark);
  ASSERT_EQ(lines.size(), 2u) << lines.size();
  EXPECT_EQ(lines[0], "spawnVehicle: refused: no position given");
  EXPECT_EQ(lines[1], "giveWeapon: refused: no ped given");
}

// Refused before any task: *out is the empty entity, as after a wait that failed.
TEST_F(Tasks, EarlyRefusalsLeaveTheEmptyEntity) {
  using Spawn = int (*)(const float*, Entity*);
  const struct {
    const char* name;
    Spawn fn;
  } exports[] = {
      {"spawnPed", [](const float* at, Entity* e) { return spawnPed(0x1111, at, 0, e); }},
      {"spawnVehicle", [](const float* at, Entity* e) { return spawnVehicle(0x2222, at, 0, e); }},
      {"spawnObject", [](const float* at, Entity* e) { return spawnObject(0x3333, at, e); }},
  };
  for (const auto& x : exports) {
    // Outside a script fiber: the gate refuses.
    Entity e{9, 9};
    EXPECT_EQ(x.fn(kAt, &e), 0) << x.name;
    EXPECT_TRUE(e.a == 0 && e.b == 0) << x.name << ": outside a script";
    // No position given.
    e = Entity{9, 9};
    int r = -1;
    fixture::runJob([&] { r = x.fn(nullptr, &e); });
    EXPECT_EQ(r, 0) << x.name;
    EXPECT_TRUE(e.a == 0 && e.b == 0) << x.name << ": no position";
  }
}

TEST_F(Tasks, WeaponsAndTheMissingTaskType) {
  Entity ped{};
  int gave = -1, onNobody = -1;
  fixture::runJob([&] {
    spawnPed(0x1111, kAt, 0, &ped);
    gave = giveWeapon(&ped, 0xABCD1234);
    Entity nobody{0x77, 0x78};
    onNobody = giveWeapon(&nobody, 0xABCD1234);
  });
  EXPECT_EQ(gave, 1);
  EXPECT_EQ(onNobody, 0);  // the game refuses a give to no ped

  // A program without the task library: the task type's own line.
  uint64_t& root = *(uint64_t*)(uintptr_t)(machine::scriptThread(12) + 0x20);
  const uint64_t saved = root;
  std::vector<uint8_t> bare(0x200);
  std::vector<uint8_t> range(24);
  uint32_t one = 1, first = 1, end = 2;
  uint64_t mod = machine::program(3), table = (uint64_t)(uintptr_t)range.data();
  memcpy(range.data(), &mod, 8);
  memcpy(range.data() + 16, &first, 4);
  memcpy(range.data() + 20, &end, 4);
  memcpy(bare.data() + 0x144, &one, 4);
  memcpy(bare.data() + 0x148, &table, 8);
  root = (uint64_t)(uintptr_t)bare.data();
  const uint64_t mark = harness::mark();
  int r = -1;
  fixture::runJob([&] { r = giveWeapon(&ped, 0x1); });
  root = saved;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(harness::countLines(mark, "giveWeapon: no give task type in this script program"), 1);
}

namespace {
// A plugin's script that waits for a vehicle that never comes, then idles.
int waiterResult = -1;
void waiter() {
  Entity e{};
  waiterResult = spawnVehicle(0x2222, kAt, 0, &e);
  for (;;) scriptWait(0);
}
// Frames until pred holds; false when it did not within limit.
bool framesUntil(const std::function<bool()>& pred, int limit) {
  for (int n = 0; n < limit && !pred(); ++n) fixture::frame();
  return pred();
}
}  // namespace

TEST_F(Tasks, AStoppedScriptLetsGoOfItsPin) {
  struct Case {
    const char* what;
    void (*stop)(HMODULE);
  } cases[] = {
      {"scriptUnregister", [](HMODULE m) { scriptUnregister(m); }},
      {"switched off after three faults",
       [](HMODULE m) {
         for (int i = 0; i < 3; ++i) plugins::fault(m, "a test");
       }},
  };
  tasks::setMode(tasks::kVehicle, tasks::kNever);
  for (const Case& c : cases) {
    const HMODULE plugin = harness::addPlugin(L"waiter.asi");
    const size_t pins = machine::pinned(), held = spawn::heldPins();
    waiterResult = -1;
    // The game moves the pinned task every frame, rewriting the record.
    fixture::onFrame = [] { machine::collect(); };
    scriptRegister(plugin, waiter);
    ASSERT_TRUE(framesUntil([&] { return machine::pinned() > pins; }, 20)) << c.what;
    for (int i = 0; i < 5; ++i) fixture::frame();
    fixture::onFrame = nullptr;
    c.stop(plugin);
    fixture::frame();
    fixture::frame();
    EXPECT_EQ(waiterResult, -1) << c.what << ": the wait never returned";
    ASSERT_EQ(machine::pinned(), pins) << c.what << ": still pinned after its script was stopped";
    EXPECT_EQ(spawn::heldPins(), held) << c.what;
    // Collections go on; nothing is left for the game to rewrite.
    fixture::onFrame = [] { machine::collect(); };
    for (int i = 0; i < 3; ++i) fixture::frame();
    fixture::onFrame = nullptr;
  }
  harness::clearPlugins();
}

TEST_F(Tasks, ATimedOutTaskIsUnpinnedWhenItEnds) {
  tasks::setFrames(kLate);
  const size_t pins = machine::pinned(), held = spawn::heldPins();
  fixture::onFrame = [] { machine::collect(); };
  int result = -1;
  Entity e{};
  fixture::runJob([&] { result = spawnVehicle(0x2222, kAt, 0, &e); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(machine::pinned(), pins + 1);  // given up on, still pinned
  EXPECT_EQ(spawn::heldPins(), held + 1);
  // The task ends a few frames later; its pin goes at the next tick.
  EXPECT_TRUE(framesUntil([&] { return machine::pinned() == pins; }, 2 * (kLate - spawn::kTaskFrames)));
  EXPECT_EQ(spawn::heldPins(), held);
}

// A give ends at any end status: 5 gives 1, a status above 5 is the game's
// refusal; the pin goes either way.
TEST_F(Tasks, AGiveEndsAtAnyEndStatus) {
  struct Case {
    uint8_t status;
    int result;
    const char* line;
  } cases[] = {
      {5, 1, "giveWeapon: gave 0xABCD1234"},
      {6, 0, "giveWeapon: the game refused it (status 6)"},
      {7, 0, "giveWeapon: the game refused it (status 7)"},
  };
  tasks::setFrames(1);
  for (const Case& c : cases) {
    tasks::setGiveStatus(c.status);
    Entity ped{};
    int result = -1;
    int64_t waited = -1;
    size_t pins = 0, held = 0;
    uint64_t mark = 0;
    fixture::runJob([&] {
      spawnPed(0x1111, kAt, 0, &ped);
      pins = machine::pinned();
      held = spawn::heldPins();
      mark = harness::mark();
      const int64_t f0 = fixture::frames();
      result = giveWeapon(&ped, 0xABCD1234);
      waited = fixture::frames() - f0;
    });
    EXPECT_EQ(result, c.result) << (int)c.status;
    EXPECT_LE(waited, 2) << (int)c.status;
    EXPECT_EQ(machine::pinned(), pins) << (int)c.status << ": the give's pin released";
    EXPECT_EQ(spawn::heldPins(), held) << (int)c.status;
    EXPECT_EQ(harness::countLines(mark, c.line), 1) << (int)c.status;
    EXPECT_EQ(harness::countLines(mark, "giveWeapon: not done after"), 0) << (int)c.status;
  }
}

// The wait has a floor in time as well as frames: a model that streams in
// for more than 300 frames of a fast game still comes.
TEST_F(Tasks, TheWaitLastsTheTimeFloorAsWellAsTheFrames) {
  tasks::setFrames(320);
  spawn::setTaskFloorMs(spawn::kTaskFloorMs);
  int result = -1;
  Entity e{};
  const size_t pins = machine::pinned();
  fixture::runJob([&] { result = spawnVehicle(0x2222, kAt, 0, &e); }, 400);
  EXPECT_EQ(result, 1) << "320 fast frames are well within the floor";
  EXPECT_TRUE(entities::exists({e.a, e.b}));
  EXPECT_EQ(machine::pinned(), pins);
  entities::remove({e.a, e.b});

  // A task that never ends: given up once both 300 frames and the floor have passed.
  tasks::setMode(tasks::kVehicle, tasks::kNever);
  spawn::setTaskFloorMs(300);
  int64_t waited = -1;
  ULONGLONG took = 0;
  const uint64_t mark = harness::mark();
  fixture::runJob(
      [&] {
        const int64_t f0 = fixture::frames();
        const ULONGLONG t0 = GetTickCount64();
        result = spawnVehicle(0x2222, kAt, 0, &e);
        took = GetTickCount64() - t0;
        waited = fixture::frames() - f0;
      },
      10000000);
  EXPECT_EQ(result, 0);
  EXPECT_GE(waited, spawn::kTaskFrames);
  EXPECT_GE(took, 300u);
  EXPECT_EQ(harness::countLines(mark, "spawnVehicle: not done after " + std::to_string(waited) + " frames"), 1);
  tasks::landNever();
  fixture::frame();
}

// What lands after the wait gave up belongs to no one: it is deleted as it
// lands, and its pin released; a give that ends late only lets go of its pin.
TEST_F(Tasks, WhatLandsAfterTheGiveUpIsDeleted) {
  tasks::setFrames(kLate);
  const size_t pins = machine::pinned(), cars = vehicles();
  int result = -1;
  Entity e{9, 9};
  fixture::runJob([&] { result = spawnVehicle(0x2222, kAt, 0, &e); });
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(e.a == 0 && e.b == 0);
  const uint64_t mark = harness::mark();
  for (int i = 0; i < 2 * (kLate - spawn::kTaskFrames); ++i) fixture::frame();
  EXPECT_EQ(vehicles(), cars) << "the late vehicle is left in the world";
  EXPECT_EQ(machine::pinned(), pins);
  EXPECT_EQ(harness::countLines(mark, "spawnVehicle: made after its wait gave up: removed"), 1);
}
