// Addon jobs on the menu's worker and the spawns offered inside them, against
// the stand-in's world: what is made, refused and deleted, who hears of it,
// and the model and position queries. The test is the addon: its job
// functions stand in the test program, run through fixture addons' records.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "addons/host.h"
#include "app/app.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "story_fixture.h"
#include "peds/models.h"
#include "testgame/entities.h"
#include "testgame/tasks.h"
#include "testgame/world.h"
#include "torvalen.h"
#include "world_natives.h"
#include "world_settings.h"

namespace worldtable {
void reset();
}
namespace story {
void attachThread(int32_t id);
}

namespace {
constexpr uint64_t kPedModel = 0x1111, kVehicleModel = 0x2222, kObjectModel = 0x3333;

std::wstring fixturePath(const char* name) {
  std::string p = std::string(ADDON_DIR) + "/" + name + ".asi";
  for (char& c : p)
    if (c == '/') c = '\\';
  return std::wstring(p.begin(), p.end());
}

addons::Addon* probe(const char* name) {
  const size_t before = addons::records().size();
  addons::probeModule(LoadLibraryW(fixturePath(name).c_str()), fixturePath(name));
  return addons::records().size() > before ? addons::records().back().get() : nullptr;
}

// One spawn request a job carries out; its answer and entity after.
struct Spawn {
  addons::Addon* as;  // whose slot the job calls
  int kind;           // 0 ped, 1 vehicle, 2 object
  uint64_t model;
  float dx = 3, heading = 30;
  int result = -99;
  Entity made{};
};
void spawnJob(void* user, void*) {
  Spawn* s = static_cast<Spawn*>(user);
  float p[4];
  entities::position(world::player(), p);
  const AddonApi& api = s->as->api;
  auto fn = s->kind == 1 ? api.spawn_vehicle : s->kind == 0 ? api.spawn_ped : api.spawn_object;
  s->result = fn(s->as, s->model, p[0] + s->dx, p[1] + 2, p[2], s->heading, &s->made);
}
void faultingJob(void*, void*) { *static_cast<volatile int*>(nullptr) = 1; }
int g_ran = 0;
void countingJob(void*, void*) { ++g_ran; }

std::vector<uint32_t> g_heardKinds;
void hearSpawn(void* user, const AddonEvent* e) { g_heardKinds.push_back((uint32_t)(intptr_t)user); (void)e; }

struct Jobs : ::testing::Test {
  addons::Addon* a = nullptr;
  addons::Addon* other = nullptr;
  addons::CallSite outside;
  void SetUp() override {
    menufx::setUp();
    outside = addons::enterCall();  // the test's own calls of the table stand in the addon's
    static bool bound = false;
    if (!bound) worldfx::bind();
    bound = true;
    fixture::onFrame = [] { world::setFrame(world::frame() + 1); };
    worldtable::reset();
    for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
    addons::resetHost();
    game::listeners().entitySpawned.add(addons::postEntitySpawned);
    g_heardKinds.clear();
    g_ran = 0;
    a = probe("addon_probe");
    other = probe("addon_good");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(other, nullptr);
  }
  void TearDown() override {
    for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
    runJobs();
    addons::resetHost();
    addons::leaveCall(outside);
  }
  int queue(addons::Addon* by, LumicadeJobFn fn, void* user) { return by->api.queue_job(by, "test job", fn, user); }
  // The worker's jobs, on a script fiber, until none waits. Their waits are
  // real time (a model's load waits 6 s), so the bound is time, not frames:
  // a loaded machine makes frames slower. A job still running past it holds
  // pointers into this test's stack and its freed addon records, and would
  // write through them in the next test: the program stops here instead.
  void runJobs() {
    harness::postJob([] { while (jobs::runNext()) {} });
    const ULONGLONG until = GetTickCount64() + 60000;
    while (!harness::jobDone() && GetTickCount64() < until) menufx::frame();
    if (!harness::jobDone()) {
      ADD_FAILURE() << "the worker's jobs still ran after 60 s";
      fflush(stdout);
      _Exit(1);
    }
  }
  void spawn(Spawn& s, addons::Addon* by = nullptr) {
    ASSERT_EQ(queue(by ? by : s.as, spawnJob, &s), 0);
    runJobs();
  }
};

// A slot that calls natives, on a script fiber, as from inside a call into
// the addon there.
template <typename F>
auto onGame(F f) -> decltype(f()) {
  decltype(f()) r{};
  EXPECT_GE(menufx::onGame([&] {
              const addons::CallSite outer = addons::enterCall();
              r = f();
              addons::leaveCall(outer);
            }),
            0);
  return r;
}

bool stateOf(const Entity& e, entities::State* out) {
  return entities::with({e.a, e.b}, [&](entities::State& s) { *out = s; });
}
}  // namespace

TEST_F(Jobs, ASpawnFromAJobIsAMissionEntityAndOnlyTheOtherAddonsHearOfIt) {
  ASSERT_GT(a->api.subscribe_event(a, 3, hearSpawn, (void*)1), 0);
  ASSERT_GT(other->api.subscribe_event(other, 3, hearSpawn, (void*)2), 0);
  struct Case {
    int kind;
    uint64_t model;
    entities::Kind is;
  } cases[] = {{1, kVehicleModel, entities::kVehicle}, {0, kPedModel, entities::kPed},
               {2, kObjectModel, entities::kObject}};
  for (const Case& c : cases) {
    Spawn s{a, c.kind, c.model};
    spawn(s);
    ASSERT_EQ(s.result, 0) << c.kind;
    entities::State st{};
    ASSERT_TRUE(stateOf(s.made, &st)) << c.kind;
    EXPECT_EQ(st.kind, c.is);
    EXPECT_EQ(st.model, c.model);
    EXPECT_TRUE(st.mission) << c.kind;
    if (c.kind != 1) {
      EXPECT_FLOAT_EQ(st.heading, 30.0f);
    }
  }
  EXPECT_EQ(a->spawned.size(), 3u);
  addons::tick(1.0, 1.0f / 60);
  // Peds and vehicles are announced, objects are not; the spawner hears neither.
  EXPECT_EQ(g_heardKinds, (std::vector<uint32_t>{2, 2}));
}

TEST_F(Jobs, SpawnsOutsideTheAddonsOwnJobAreNotInJobAndLogNothing) {
  const uint64_t m = harness::mark();
  Entity e{7, 7};
  EXPECT_EQ(a->api.spawn_vehicle(a, kVehicleModel, 0, 0, 0, 0, &e), 9);  // from a tick or row
  EXPECT_EQ(e.a, 0u);
  Spawn s{a, 1, kVehicleModel};
  spawn(s, other);  // another addon's job calls this one's slot
  EXPECT_EQ(s.result, 9);
  EXPECT_EQ(menufx::countMenuLines(m, "addon probe: spawn_"), 0);
  EXPECT_TRUE(a->spawned.empty());
}

TEST_F(Jobs, WrongKindsUnknownModelsAndRefusedCreatesSayWhy) {
  const uint64_t m = harness::mark();
  Spawn wrong{a, 0, kVehicleModel};
  spawn(wrong);
  EXPECT_EQ(wrong.result, 2);
  EXPECT_EQ(menufx::countMenuLines(m, "addon probe: spawn_ped 0x0000000000002222: a vehicle model, not a ped"), 1);

  Spawn bad{a, 1, 0};
  spawn(bad);
  EXPECT_EQ(bad.result, 2);
  Spawn distant{a, 1, kVehicleModel, 200000.0f};
  spawn(distant);
  EXPECT_EQ(distant.result, 2);

  tasks::setMode(tasks::kVehicle, tasks::kRefuse);
  Spawn refused{a, 1, kVehicleModel};
  spawn(refused);
  EXPECT_EQ(refused.result, 1);
  EXPECT_EQ(menufx::countMenuLines(m, "addon probe: spawn_vehicle 0x0000000000002222 failed (the game didn't make it)"),
            1);
  EXPECT_TRUE(a->spawned.empty());
}

TEST_F(Jobs, AKeyTheGameDoesNotKnowIsTriedForSixSecondsThenRefused) {
  const uint64_t m = harness::mark();
  Spawn s{a, 1, 0xDEAD0001};
  spawn(s);
  EXPECT_EQ(s.result, 2);
  EXPECT_EQ(menufx::countMenuLines(m, "addon probe: spawn_vehicle 0x00000000DEAD0001 not loaded after 6 s, creating "
                                      "anyway"),
            1);
  EXPECT_EQ(menufx::countMenuLines(m, "addon probe: spawn_vehicle 0x00000000DEAD0001: not a model in this game build"),
            1);
}

TEST_F(Jobs, TheSpawnLimitHoldsUntilAnEntityIsDeletedOrGone) {
  addons::options().maxSpawns = 1;
  Spawn first{a, 1, kVehicleModel};
  spawn(first);
  ASSERT_EQ(first.result, 0);
  Spawn second{a, 1, kVehicleModel, 8};
  spawn(second);
  EXPECT_EQ(second.result, 7);
  const Entity foreign{first.made.a + 1000, first.made.b};
  EXPECT_EQ(onGame([&] { return a->api.delete_entity(a, &foreign); }), 3);
  EXPECT_EQ(onGame([&] { return other->api.delete_entity(other, &first.made); }), 3);
  EXPECT_EQ(a->api.delete_entity(a, nullptr), 2);
  ASSERT_EQ(onGame([&] { return a->api.delete_entity(a, &first.made); }), 0);
  EXPECT_FALSE(onGame([&] { return game::entityExists(game::Entity{first.made.a, first.made.b}); }));
  EXPECT_TRUE(a->spawned.empty());
  spawn(second);
  EXPECT_EQ(second.result, 0);

  // Gone without the addon: its place is free again, and deleting it is ok.
  game::Entity gone{second.made.a, second.made.b};
  ASSERT_GE(menufx::onGame([&] { game::deleteEntity(gone); }), 0);
  Spawn third{a, 1, kVehicleModel, 12};
  spawn(third);
  EXPECT_EQ(third.result, 0);
  EXPECT_EQ(onGame([&] { return a->api.delete_entity(a, &second.made); }), 3);  // dropped when the limit was reached
}

TEST_F(Jobs, TheQueueRefusesPastItsCapAndAFaultingJobLeavesTheWorkerGoing) {
  EXPECT_EQ(queue(a, nullptr, nullptr), 2);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(queue(a, countingJob, nullptr), 0) << i;
  EXPECT_EQ(queue(a, countingJob, nullptr), 4);
  EXPECT_EQ(a->pendingJobs, 8);
  runJobs();
  EXPECT_EQ(g_ran, 8);
  EXPECT_EQ(a->pendingJobs, 0);

  ASSERT_EQ(queue(a, faultingJob, nullptr), 0);
  ASSERT_EQ(queue(a, countingJob, nullptr), 0);
  runJobs();
  EXPECT_EQ(g_ran, 9);
  EXPECT_EQ(a->faultTimes.size(), 1u);
  EXPECT_EQ(a->lastError.rfind("job: ", 0), 0u) << a->lastError;

  // A job of an addon switched off before its turn is dropped.
  ASSERT_EQ(queue(a, countingJob, nullptr), 0);
  addons::switchOff(*a);
  runJobs();
  EXPECT_EQ(g_ran, 9);
  EXPECT_EQ(a->pendingJobs, 0);
}

TEST_F(Jobs, ModelQueriesAndThePlayersPosition) {
  ASSERT_EQ(a->api.add_data_entry(a, 0, "Fast", "Zoomer", kVehicleModel), 0);
  addons::tick(1.0, 1.0f / 60);  // the catalogues reload with the entry
  EXPECT_EQ(onGame([&] { return a->api.model_hash(a, "  zOOMER "); }), kVehicleModel);
  EXPECT_EQ(onGame([&] { return a->api.model_hash(a, "nothing_known"); }), util::nameHash("nothing_known"));
  EXPECT_EQ(a->api.model_hash(a, std::string(65, 'x').c_str()), 0u);
  EXPECT_EQ(a->api.model_hash(a, "   "), 0u);
  struct Case {
    uint64_t key;
    int kind;
  } kinds[] = {{0, -1}, {kVehicleModel, 1}, {kPedModel, 0}, {kObjectModel, 2}, {0xDEAD0001, -1}};
  for (const Case& c : kinds)
    EXPECT_EQ(onGame([&] { return a->api.model_kind(a, c.key); }), c.kind) << std::hex << c.key;

  float out[4] = {9, 9, 9, 9};
  ASSERT_EQ(onGame([&] { return a->api.get_player_position(a, out); }), 0);
  float p[4];
  entities::position(world::player(), p);
  EXPECT_FLOAT_EQ(out[0], p[0]);
  EXPECT_FLOAT_EQ(out[2], p[2]);
  EXPECT_EQ(a->api.get_player_position(a, nullptr), 2);
}

// The addon leaves running while its spawn waits for the game: the spawn
// answers not_running and leaves nothing in the world, also where the create
// had already made its entity, and a restarted record gets nothing to own.
TEST_F(Jobs, AnAddonSwitchedOffDuringASlowSpawnGetsNotRunningAndNoEntity) {
  constexpr uint64_t kRequestModel = 0x9DB903CF05D701C5ull, kCreateVehicle = 0xE964952958DEF7B3ull;
  enum Stage { kLoading, kCreating };
  enum Act { kSwitchOff, kOffAndOn, kMenuUnloads };
  struct Case {
    Stage stage;
    Act act;
    const char* what;
  } cases[] = {
      {kLoading, kSwitchOff, "switched off while the model loads"},
      {kCreating, kSwitchOff, "switched off while the game makes it"},
      {kCreating, kOffAndOn, "switched off and on while the game makes it"},
      {kLoading, kMenuUnloads, "the menu's addons shut down while the model loads"},
  };
  auto vehicles = [] {
    int n = 0;
    for (const world::Entity& e : entities::all()) {
      entities::State st{};
      if (entities::with(e, [&](entities::State& s) { st = s; }) && st.kind == entities::kVehicle &&
          st.model == kVehicleModel)
        ++n;
    }
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    addons::resetHost();
    a = probe("addon_probe");
    ASSERT_NE(a, nullptr);
    addons::Addon* const first = a;
    other = probe("addon_good");
    ASSERT_NE(other, nullptr);
    g_heardKinds.clear();
    ASSERT_GT(other->api.subscribe_event(other, 3, hearSpawn, (void*)2), 0);
    worldfx::setting("model-frames", "6");
    tasks::setFrames(6);
    const int before = vehicles();
    Spawn s{a, 1, kVehicleModel};
    ASSERT_EQ(queue(a, spawnJob, &s), 0);
    worldfx::clear();
    bool acted = false;
    fixture::onFrame = [&] {
      world::setFrame(world::frame() + 1);
      if (acted || worldfx::count(kRequestModel) == 0) return;
      const bool creating = worldfx::count(kCreateVehicle) > 0;
      if (creating != (c.stage == kCreating)) return;
      acted = true;
      if (c.act == kMenuUnloads) {
        addons::shutdownAll();
        return;
      }
      addons::switchOff(*first);
      if (c.act == kOffAndOn) addons::restart(*first);
    };
    runJobs();
    fixture::onFrame = [] { world::setFrame(world::frame() + 1); };
    worldfx::setting("model-frames", "3");
    tasks::setFrames(3);
    EXPECT_TRUE(acted);
    EXPECT_EQ(s.result, 8);
    EXPECT_EQ(s.made.a, 0u);
    EXPECT_EQ(s.made.b, 0u);
    EXPECT_EQ(vehicles(), before);
    for (const auto& r : addons::records()) EXPECT_TRUE(r->spawned.empty()) << r->info.id;
    if (c.stage == kLoading) EXPECT_EQ(worldfx::count(kCreateVehicle), 0) << "nothing asked of the game after";
    addons::tick(1.0, 1.0f / 60);
    EXPECT_TRUE(g_heardKinds.empty()) << "another addon heard of an entity that is gone";
  }
}

// A plugin reload runs the menu's undo chain: every running addon hears its
// shutdown there once, through the table, before the next copy loads it; an
// addon already switched off is not called again, and neither is any addon
// by a later detach of the same copy.
TEST_F(Jobs, AReloadCallsEachRunningAddonsShutdownOnce) {
  addons::Addon* off = probe("addon_recorder");
  ASSERT_NE(off, nullptr);
  addons::switchOff(*off);
  ASSERT_EQ(off->state, addons::kOff);
  const uint64_t m = harness::mark();
  app::resetUndo();
  app::setModule((HMODULE)0x7500000);
  ASSERT_GE(menufx::onGame([] { app::onUnload(); }), 0);
  app::detach(false);
  app::detach(true);
  EXPECT_EQ(menufx::countMenuLines(m, "addon probe: shutdown"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "addon good: shutdown"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "addon recorder: shutdown"), 0);
  EXPECT_EQ(a->state, addons::kGone);
  EXPECT_EQ(other->state, addons::kGone);
  EXPECT_EQ(off->state, addons::kOff);
  app::setModule(nullptr);
  app::resetUndo();
  game::listeners().entitySpawned.add(addons::postEntitySpawned);
}

namespace {
// A job that parks in a wait until the test lets it go on, then asks for a
// model's kind and spawns a vehicle.
struct Parked {
  addons::Addon* as = nullptr;
  std::atomic<int> stage{0};  // 1 parked, 2 go on, 3 done
  DWORD thread = 0;
  int kind = -2, spawned = -99;
  Entity made{};
};
void parkedJob(void* user, void*) {
  Parked* p = static_cast<Parked*>(user);
  p->stage = 1;
  for (int i = 0; i < 2000 && p->stage == 1; ++i) hookapi::scriptWait(0);
  p->thread = GetCurrentThreadId();
  float at[4] = {};
  entities::position(world::player(), at);
  const AddonApi& api = p->as->api;
  p->kind = api.model_kind(p->as, kVehicleModel);
  p->spawned = api.spawn_vehicle(p->as, kVehicleModel, at[0] + 3, at[1] + 2, at[2], 30, &p->made);
  p->stage = 3;
}

bool parkJob(Parked& p) {
  if (p.as->api.queue_job(p.as, "parked", parkedJob, &p) != 0) return false;
  harness::postJob([] { while (jobs::runNext()) {} });
  for (int i = 0; i < 400 && p.stage != 1; ++i) menufx::frame();
  return p.stage == 1;
}
}  // namespace

// The game's script thread elected again: the ticks come from another OS
// thread, and a job parked in a wait goes on there. Its calls answer as on
// the first thread; a thread outside every call is still refused, logged once.
TEST_F(Jobs, AJobResumedOnAnotherThreadAnswersAsOnTheFirst) {
  const int kindHere = onGame([&] { return a->api.model_kind(a, kVehicleModel); });
  ASSERT_EQ(kindHere, 1);
  Parked p;
  p.as = a;
  ASSERT_TRUE(parkJob(p));
  const uint64_t m = harness::mark();
  int foreign = 99;
  std::thread([&] { foreign = a->api.model_kind(a, kVehicleModel); }).join();
  EXPECT_EQ(foreign, -1);
  p.stage = 2;
  std::thread([&] {
    story::attachThread(12);  // a game script thread, as the game's next one is
    const ULONGLONG until = GetTickCount64() + 60000;  // the model's load waits in real time
    while (!(p.stage == 3 && harness::jobDone()) && GetTickCount64() < until) menufx::frame();
  }).join();
  ASSERT_EQ(p.stage, 3);
  EXPECT_NE(p.thread, GetCurrentThreadId());
  EXPECT_EQ(p.kind, kindHere);
  EXPECT_EQ(p.spawned, 0) << testing::PrintToString(harness::linesSince(m));
  entities::State st{};
  EXPECT_TRUE(stateOf(p.made, &st));
  EXPECT_EQ(a->spawned.size(), 1u);
  addons::logRefusedCalls();
  addons::logRefusedCalls();
  EXPECT_EQ(menufx::countMenuLines(m, "addon probe: refused a call of its table"), 1);
}

namespace {
// A row callback on a script of its own that waits, inside its call, until
// the parked job is done, then adds a page.
struct WaitingRow {
  addons::Addon* as = nullptr;
  Parked* job = nullptr;
  LumicadePage page = 0;
  std::atomic<bool> done{false};
};
WaitingRow* g_row = nullptr;
void waitingRowAction(void* user) {
  WaitingRow* r = static_cast<WaitingRow*>(user);
  r->job->stage = 2;
  for (int i = 0; i < 2000 && r->job->stage != 3; ++i) hookapi::scriptWait(0);
  r->page = r->as->api.add_page(r->as, "After the wait");
}
void waitingRowScript() {
  addons::callAddonRaw(*g_row->as, "action", waitingRowAction, g_row);
  g_row->done = true;
}
}  // namespace

TEST_F(Jobs, ARowCallbackThatWaitsWhileAJobIsParkedLeavesBothTheirCalls) {
  Parked p;
  p.as = a;
  ASSERT_TRUE(parkJob(p));
  const uint64_t m = harness::mark();
  WaitingRow row;
  row.as = a;
  row.job = &p;
  g_row = &row;
  const HMODULE plugin = harness::addPlugin(L"waiting_row.asi");
  scriptRegister(plugin, waitingRowScript);
  const ULONGLONG until = GetTickCount64() + 60000;
  while (!(row.done && harness::jobDone()) && GetTickCount64() < until) menufx::frame();
  scriptUnregister(plugin);
  ASSERT_TRUE(row.done);
  ASSERT_EQ(p.stage, 3);
  EXPECT_EQ(p.kind, 1);
  EXPECT_EQ(p.spawned, 0) << "the job's own spawn, after the row's wait began";
  EXPECT_NE(row.page, 0u) << "the row's call after the job ended";
  EXPECT_EQ(a->pages.size(), 1u);
  EXPECT_EQ(menufx::countMenuLines(m, "refused a call"), 0);
  g_row = nullptr;
}
