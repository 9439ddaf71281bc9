// The menu's creates against the stand-in's tasks: made where asked through
// the game's natives, given up and cleaned up, falling back to the hook, and
// the list of what the menu made.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/create.h"
#include "core/files.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "core/process.h"
#include "core/folders.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "services/settingspages.h"
#include "testgame/entities.h"
#include "testgame/scriptmachine.h"
#include "testgame/scriptmachine_layout.h"
#include "testgame/tasks.h"
#include "world_natives.h"

namespace {
constexpr uint64_t kPedModel = 0x1111, kVehicleModel = 0x3333, kObjectModel = 0x2222;

struct Reset {
  Reset() {
    menufx::setUp();
    static bool bound = false;
    if (!bound) worldfx::bind();
    bound = true;
    game::clearMenuSpawned();
    for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
  }
  ~Reset() {
    for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
    game::clearMenuSpawned();
  }
};

game::Vector3 besidePlayer(float dx) {
  float p[4];
  entities::position(world::player(), p);
  return game::makeVector3(p[0] + dx, p[1] + 2.0f, p[2]);
}

bool stateOf(const game::Entity& e, entities::State* out) {
  return entities::with({e.a, e.b}, [&](entities::State& s) { *out = s; });
}
}  // namespace

TEST(Create, PedVehicleAndObjectAppearWhereAskedVisibleAndListed) {
  Reset reset;
  const uint64_t m = harness::mark();
  struct Case {
    entities::Kind kind;
    uint64_t model;
    float dx, heading;
  } cases[] = {{entities::kPed, kPedModel, 3, 90}, {entities::kVehicle, kVehicleModel, 6, 45},
               {entities::kObject, kObjectModel, 9, 0}};
  for (const Case& c : cases) {
    const game::Vector3 at = besidePlayer(c.dx);
    game::Entity e;
    bool made = false;
    ASSERT_GE(menufx::onGame(
                  [&] {
                    made = c.kind == entities::kPed       ? game::createPed(c.model, at, c.heading, &e)
                           : c.kind == entities::kVehicle ? game::createVehicle(c.model, at, c.heading, &e)
                                                          : game::createObject(c.model, at, &e);
                  },
                  2000),
              0);
    ASSERT_TRUE(made) << c.kind;
    entities::State s{};
    ASSERT_TRUE(stateOf(e, &s)) << c.kind;
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.model, c.model);
    EXPECT_FLOAT_EQ(s.pos[0], at.x);
    EXPECT_FLOAT_EQ(s.pos[1], at.y);
    EXPECT_FLOAT_EQ(s.pos[2], at.z);
    if (c.kind != entities::kObject) EXPECT_FLOAT_EQ(s.heading, c.heading);
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(game::isMenuSpawned(e));
  }
  EXPECT_EQ(menufx::countMenuLines(m, "trying Torvalen's"), 0);
  EXPECT_EQ(game::menuSpawned().size(), 3u);
}

TEST(Create, AnEmptyTaskFailsAndFallsBackToTheHook) {
  Reset reset;
  const uint64_t m = harness::mark();
  tasks::setMode(tasks::kPed, tasks::kEmpty);
  game::Entity e;
  bool made = true;
  ASSERT_GE(menufx::onGame([&] { made = game::createPed(kPedModel, besidePlayer(4), 0, &e); }, 2000), 0);
  EXPECT_FALSE(made);  // the hook's spawn meets the same empty task
  EXPECT_EQ(menufx::countMenuLines(m, "create ped 0x0000000000001111: the task finished with no entity; trying "
                                      "Torvalen's spawnPed"),
            1);
  EXPECT_TRUE(game::menuSpawned().empty());
}

// The task's hold lives on after the give-up: the game's collector moves
// the task and rewrites the hold in between, and the hold is released when
// the late ped is removed.
TEST(Create, ANeverFinishingTaskIsGivenUpNotRetriedAndRemovedWhenItLands) {
  Reset reset;
  const uint64_t m = harness::mark();
  tasks::setMode(tasks::kPed, tasks::kNever);
  const size_t before = entities::all().size(), pins = machine::pinned();
  game::Entity e;
  bool made = true;
  double took = 0;
  ASSERT_GE(menufx::onGame(
                [&] {
                  const double start = util::now();
                  made = game::createPed(kPedModel, besidePlayer(5), 0, &e);
                  took = util::now() - start;
                },
                1000000),
            0);
  EXPECT_FALSE(made);
  EXPECT_TRUE(vspawn::gaveUp());
  EXPECT_GE(took, 12.0);
  EXPECT_EQ(menufx::countMenuLines(m, "spawn: ped still being made by the game after 12 s: not asked for again, and "
                                      "what it makes is removed when it lands (1 waiting)"),
            1);
  EXPECT_EQ(menufx::countMenuLines(m, "create ped 0x0000000000001111: the game hadn't made it after 12 s; not asked "
                                      "for again"),
            1);
  EXPECT_EQ(menufx::countMenuLines(m, "trying Torvalen's"), 0);
  EXPECT_EQ(vspawn::lateCount(), 1u);
  EXPECT_EQ(machine::pinned(), pins + 1) << "still held";

  // Still not done: kept.
  ASSERT_GE(menufx::onGame([&] { vspawn::tickLate(util::now() + 30.0); }), 0);
  EXPECT_EQ(vspawn::lateCount(), 1u);

  machine::collect();
  tasks::landNever();
  EXPECT_EQ(entities::all().size(), before + 1);
  ASSERT_GE(menufx::onGame([&] { vspawn::tickLate(util::now() + 30.0); }), 0);
  EXPECT_EQ(menufx::countMenuLines(m, "spawn: the ped given up on 30 s ago was made after all: removed"), 1);
  EXPECT_EQ(entities::all().size(), before);
  EXPECT_EQ(vspawn::lateCount(), 0u);
  EXPECT_EQ(machine::pinned(), pins) << "released";
}

// A create still waiting when the menu unloads: the undo chain's step
// releases its hold (the waiting fiber never runs again at a reload; here it
// does, and ends without asking again).
TEST(Create, TheUndoStepReleasesTheHoldOfACreateStillWaiting) {
  Reset reset;
  tasks::setMode(tasks::kPed, tasks::kNever);
  const size_t pins = machine::pinned();
  game::Entity e;
  bool made = true;
  EXPECT_EQ(menufx::onGame([&] { made = game::createPed(kPedModel, besidePlayer(6), 0, &e); }, 5), -1);
  EXPECT_EQ(machine::pinned(), pins + 1);
  vspawn::shutdown();
  EXPECT_EQ(machine::pinned(), pins);
  machine::collect();  // nothing of the menu's is held any more
  const uint64_t m = harness::mark();
  for (int i = 0; i < 20 && !harness::jobDone(); ++i) menufx::frame();
  ASSERT_TRUE(harness::jobDone());
  EXPECT_FALSE(made);
  EXPECT_TRUE(vspawn::gaveUp());
  EXPECT_EQ(vspawn::lateCount(), 0u);
  EXPECT_EQ(menufx::countMenuLines(m, "trying Torvalen's"), 0);
  tasks::landNever();
}

TEST(Create, TheListPrunesTheGoneAt256AndStopsAt512) {
  Reset reset;
  const float at[3] = {0, 0, 0};
  std::vector<world::Entity> gone;
  for (int i = 0; i < 256; ++i) {
    const world::Entity w = entities::create(entities::kObject, kObjectModel, at, 0, 1);
    game::noteMenuSpawned({w.a, w.b});
    if (i % 25 == 0 && gone.size() < 10) gone.push_back(w);
  }
  ASSERT_EQ(gone.size(), 10u);
  for (const world::Entity& w : gone) entities::remove(w);
  game::Entity e;
  bool made = false;
  ASSERT_GE(menufx::onGame([&] { made = game::createObject(kObjectModel, besidePlayer(2), &e); }, 2000), 0);
  ASSERT_TRUE(made);
  EXPECT_EQ(game::menuSpawned().size(), 247u);
  EXPECT_EQ(game::menuSpawned().back(), e);
  for (const world::Entity& w : gone) EXPECT_FALSE(game::isMenuSpawned({w.a, w.b}));

  // Listing checks what still exists: on the game thread.
  ASSERT_GE(menufx::onGame([&] {
              while (game::menuSpawned().size() < 512) {
                const world::Entity w = entities::create(entities::kObject, kObjectModel, at, 0, 1);
                game::noteMenuSpawned({w.a, w.b});
              }
            }),
            0);
  ASSERT_GE(menufx::onGame([&] { made = game::createObject(kObjectModel, besidePlayer(2), &e); }, 2000), 0);
  EXPECT_TRUE(made);
  EXPECT_TRUE(entities::exists({e.a, e.b}));
  EXPECT_FALSE(game::isMenuSpawned(e));
  EXPECT_EQ(game::menuSpawned().size(), 512u);
}

TEST(Lending, AProgramItImportsLendsItsTaskTypeForTheOneCall) {
  Reset reset;
  machine::importOnlyTasks(true);
  vspawn::forgetLearned();
  const uint64_t m = harness::mark();
  const size_t before = entities::all().size();
  game::Entity e;
  bool made = false;
  ASSERT_GE(menufx::onGame([&] { made = game::createPed(kPedModel, besidePlayer(7), 0, &e); }, 2000), 0);
  machine::importOnlyTasks(false);
  vspawn::forgetLearned();
  EXPECT_TRUE(made);
  EXPECT_TRUE(entities::exists({e.a, e.b}));
  EXPECT_EQ(entities::all().size(), before + 1);
  EXPECT_EQ(menufx::countMenuLines(m, "task type; program 0C0AE11B lends its (token 12292) for the create"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "has no ped task type; program"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "spawn: the script thread keeps its program at +0x20"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "trying Torvalen's"), 0);
  // Every thread runs its own program again.
  for (const smlayout::ProgramPlan& p : smlayout::kPrograms) {
    const uint64_t thread = machine::scriptThread(p.thread);
    ASSERT_NE(thread, 0u);
    EXPECT_EQ(*(const uint64_t*)(uintptr_t)(thread + smlayout::kThreadRoot), machine::program(p.thread));
  }
}

// A holder the search looks in first, read-only, holding the program's
// address: the search passes it by and finds the writable slot.
TEST(Lending, AReadOnlyDecoySlotHoldingTheProgramIsNotWritten) {
  Reset reset;
  std::vector<std::pair<uint64_t*, uint64_t>> saved;
  std::vector<void*> pages;
  for (const smlayout::ProgramPlan& p : smlayout::kPrograms) {
    uint64_t* holderSlot = (uint64_t*)(uintptr_t)(machine::scriptThread(p.thread) + 72);
    void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(page, nullptr);
    *(uint64_t*)page = machine::program(p.thread);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(page, 4096, PAGE_READONLY, &old));
    saved.push_back({holderSlot, *holderSlot});
    *holderSlot = (uint64_t)(uintptr_t)page;
    pages.push_back(page);
  }
  machine::importOnlyTasks(true);
  vspawn::forgetLearned();
  const uint64_t m = harness::mark();
  game::Entity e;
  bool made = false;
  ASSERT_GE(menufx::onGame([&] { made = game::createPed(kPedModel, besidePlayer(8), 0, &e); }, 2000), 0);
  machine::importOnlyTasks(false);
  vspawn::forgetLearned();
  for (auto& [slot, value] : saved) *slot = value;
  for (void* page : pages) VirtualFree(page, 0, MEM_RELEASE);
  EXPECT_TRUE(made);
  EXPECT_EQ(menufx::countMenuLines(m, "spawn: the script thread keeps its program at +0x20"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "spawn: the script thread's program is at"), 0);
}

TEST(Give, AGiveEndsWithItsStatus) {
  Reset reset;
  const world::Entity pw = world::player();
  const game::Entity ped{pw.a, pw.b};
  const uint64_t m = harness::mark();
  struct Case {
    uint8_t status;
    uint32_t item;
    bool ok;
    const char* error;
  } cases[] = {{5, 0x1234ABCD, true, ""}, {7, 0x2345BCDE, false, "status 7"}};
  for (const Case& c : cases) {
    tasks::setGiveStatus(c.status);
    bool ok = !c.ok;
    std::string error;
    ASSERT_GE(menufx::onGame([&] { ok = vspawn::giveItem(ped, c.item, 1, &error); }, 2000), 0);
    EXPECT_EQ(ok, c.ok) << (int)c.status;
    EXPECT_EQ(error, c.error);
  }
  tasks::setGiveStatus(5);
  EXPECT_EQ(menufx::countMenuLines(m, "give item 2345BCDE: frame 0 status 0"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "give item 2345BCDE: frame 1 status"), 1);

  // A give still running after 90 frames is taken as done, and lets its task go.
  tasks::setMode(tasks::kGive, tasks::kNever);
  const size_t pins = machine::pinned();
  bool ok = false;
  std::string error;
  ASSERT_GE(menufx::onGame([&] { ok = vspawn::giveItem(ped, 0x3456CDEF, 1, &error); }, 2000), 90);
  EXPECT_TRUE(ok);
  EXPECT_EQ(error, "still running");
  EXPECT_EQ(machine::pinned(), pins);
  tasks::landNever();
}

TEST(Lending, AFailedSearchIsCachedAndReportedOnce) {
  Reset reset;
  machine::importOnlyTasks(true, false);
  vspawn::forgetLearned();
  const uint64_t m = harness::mark();
  bool made[2] = {true, true};
  int frames[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    game::Entity e;
    frames[i] = menufx::onGame([&] { made[i] = game::createPed(kPedModel, besidePlayer(9), 0, &e); }, 2000);
  }
  machine::importOnlyTasks(false);
  vspawn::forgetLearned();
  EXPECT_FALSE(made[0]);
  EXPECT_FALSE(made[1]);
  EXPECT_EQ(menufx::countMenuLines(m, "task type; no program it imports has one either"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "create ped 0x0000000000001111: this script program has no ped task type, and "
                                      "none it imports has; trying Torvalen's spawnPed"),
            2);
  EXPECT_GE(frames[0], 5);  // five frames waited for another program before the search
}

TEST(Lending, SpawnBorrowLendsAtOnceEvenWhenTheThreadHasTheType) {
  Reset reset;
  const std::wstring path = util::dataFolder() + L"settings.ini";
  const bool had = util::fileExists(path);
  std::string before;
  for (const std::string& l : util::readLines(path)) before += l + "\n";
  ASSERT_TRUE(util::writeFileNow(path, "spawn_borrow=1\n"));
  machine::importOnlyTasks(true, true, false);
  vspawn::forgetLearned();
  const uint64_t m = harness::mark();
  game::Entity e;
  bool made = false;
  const int frames = menufx::onGame([&] { made = game::createPed(kPedModel, besidePlayer(10), 0, &e); }, 2000);
  machine::importOnlyTasks(false);
  vspawn::forgetLearned();
  if (had)
    util::writeFileNow(path, before);
  else
    DeleteFileW(path.c_str());
  EXPECT_TRUE(made);
  EXPECT_GE(frames, 0);
  EXPECT_LT(frames, 5);
  EXPECT_EQ(menufx::countMenuLines(m, "spawn: spawn_borrow=1: every create lends another program (a test)"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "has no ped task type asked for (spawn_borrow); program 0C0AE11B lends its "
                                      "(token 12292) for the create"),
            1);
}

TEST(Status, TheDiagnosticsLineSaysPerKindWhetherTheThreadHasLendsOrLacksTheType) {
  Reset reset;
  struct Case {
    bool cut, lender;
    const char* text;
  } cases[] = {{false, false, "vehicles yes, peds yes, objects yes"},
               {true, true, "vehicles lent, peds lent, objects lent"},
               {true, false, "vehicles NO, peds NO, objects NO"}};
  for (const Case& c : cases) {
    if (c.cut) machine::importOnlyTasks(true, c.lender);
    vspawn::forgetLearned();
    std::string text;
    ASSERT_GE(menufx::onGame([&] { text = vspawn::statusText(); }), 0);
    machine::importOnlyTasks(false);
    vspawn::forgetLearned();
    EXPECT_EQ(text, c.text);
  }
}

// Synthetic programs in the known build's layout: a range of more than
// 200000 type records is not scanned; one of 200000 is.
TEST(Lending, RangesOver200000RecordsAreNotScanned) {
  constexpr uint64_t kTypes = 0x30, kImportCount = 0x144, kImports = 0x148, kRecordSize = 136, kRecordType = 16;
  constexpr uint64_t kType = 0x1234567890ABCDEFull;
  const size_t records = 200001;
  uint8_t* table = (uint8_t*)VirtualAlloc(nullptr, records * kRecordSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  uint8_t* holder = (uint8_t*)VirtualAlloc(nullptr, 0x1000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  uint8_t* program = (uint8_t*)VirtualAlloc(nullptr, 0x1000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_TRUE(table && holder && program);
  memcpy(table + 7 * kRecordSize + kRecordType, &kType, 8);  // the type at token first + 7
  const uint64_t t = (uint64_t)(uintptr_t)table, h = (uint64_t)(uintptr_t)holder;
  memcpy(holder + kTypes, &t, 8);
  uint8_t* list = program + 0x800;
  const uint64_t l = (uint64_t)(uintptr_t)list;
  const uint32_t one = 1;
  memcpy(program + kImportCount, &one, 4);
  memcpy(program + kImports, &l, 8);
  memcpy(list, &h, 8);
  struct Case {
    uint32_t first, end, token;
  } cases[] = {{100, 100 + 200000, 107}, {100, 100 + 200001, 0}};
  for (const Case& c : cases) {
    memcpy(list + 16, &c.first, 4);
    memcpy(list + 20, &c.end, 4);
    vspawn::forgetLearned();
    EXPECT_EQ(vspawn::taskTypeToken((uint64_t)(uintptr_t)program, kType), c.token) << c.end - c.first;
  }
  vspawn::forgetLearned();
  VirtualFree(table, 0, MEM_RELEASE);
  VirtualFree(holder, 0, MEM_RELEASE);
  VirtualFree(program, 0, MEM_RELEASE);
}

namespace {
// Spawns queued for the worker script (run by the hook as the menu runs it)
// when Settings > Unload is pressed.
TEST(Create, UnloadWithThreeSpawnsQueuedCreatesNothing) {
  Reset reset;
  static bool registered = false;
  if (!registered) hookapi::scriptRegister((HMODULE)0x7400000, jobs::workerScript);
  registered = true;
  menufx::frame();
  const size_t before = entities::all().size();
  std::vector<bool> ran(3, false);
  for (int i = 0; i < 3; ++i) {
    const game::Vector3 at = besidePlayer(3.0f + 3.0f * i);
    ASSERT_TRUE(jobs::enqueue("Spawn Vehicle", [i, at, &ran] {
      ran[i] = true;
      game::Entity e;
      game::createVehicle(kVehicleModel, at, 0, &e);
    }));
  }
  settings::unload();
  EXPECT_TRUE(app::unloaded);
  for (int i = 0; i < 20; ++i) menufx::frame();
  EXPECT_EQ(ran, std::vector<bool>(3, false));
  EXPECT_EQ(entities::all().size(), before);
  EXPECT_TRUE(game::menuSpawned().empty());
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_FALSE(jobs::busy());
  // Nothing queued later runs either, and the caller hears so.
  bool late = false;
  EXPECT_FALSE(jobs::enqueue("Teleport", [&] { late = true; }));
  for (int i = 0; i < 5; ++i) menufx::frame();
  EXPECT_FALSE(late);
  app::unloaded = false;
  ui::clearNotices();
}
}  // namespace
