// The menu's creates against the stand-in's tasks: made where asked through
// the game's natives, given up and cleaned up, falling back to the hook, and
// the list of what the menu made.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/create.h"
#include "core/files.h"
#include "core/hookapi.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/made.h"
#include "core/format.h"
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
#include "testgame/world_population.h"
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

// The creates the copy before a reload left still being made: rows of
// made_state.ini (kind, model, spot, the time that copy went), looked for by
// kind, model and spot from the next copy's first look.
namespace {
struct LateRow {
  const char* kind;
  uint64_t model;
  game::Vector3 at;
  double age;  // seconds before now
  std::vector<game::Entity> stays = {};  // none: no late<n>_stays line (as an older copy wrote it)
};

std::wstring madePath() { return util::dataFolder() + L"made_state.ini"; }

std::string rowText(const LateRow& r, double now) {
  return util::format("%s,%llx,%.2f,%.2f,%.2f,%.3f", r.kind, (unsigned long long)r.model, r.at.x, r.at.y, r.at.z,
                      now - r.age);
}

// The file as the copy before wrote it (this run's pid and session), with a
// peds list too.
void writeMadeState(const std::vector<LateRow>& rows, double now) {
  std::string text = util::format("pid=%d\nsession=%s\npeds_count=0\nlate_count=%d\n", (int)GetCurrentProcessId(),
                                  util::sessionId().c_str(), (int)rows.size());
  for (size_t n = 0; n < rows.size(); ++n) {
    text += util::format("late%d=%s\n", (int)n, rowText(rows[n], now).c_str());
    std::string stays;
    for (const game::Entity& e : rows[n].stays) stays += (stays.empty() ? "" : ",") + game::entityFileText(e);
    if (!stays.empty()) text += util::format("late%d_stays=%s\n", (int)n, stays.c_str());
  }
  ASSERT_TRUE(util::writeFileNow(madePath(), text));
  made::resetForTests();
  vspawn::forgetLeft();
}

util::Ini madeState() {
  util::flushWrites();
  util::Ini ini;
  util::readIni(ini, madePath());
  return ini;
}

struct LateReset : Reset {
  ~LateReset() {
    tasks::setMadePopulation(5);
    vspawn::forgetLeft();
    made::resetForTests();
    DeleteFileW(madePath().c_str());
    worldpop::setLastVehicle({0, 0});
  }
};

game::Entity put(entities::Kind kind, uint64_t model, const game::Vector3& at, int32_t population) {
  const float xyz[3] = {at.x, at.y, at.z};
  const world::Entity w = entities::create(kind, model, xyz, 0, 1);
  entities::with(w, [&](entities::State& s) { s.population = population; });
  return {w.a, w.b};
}

void tickLate(double now) { ASSERT_GE(menufx::onGame([&] { vspawn::tickLate(now); }), 0); }
}  // namespace

// One row each: an entity that is certainly the late create is removed
// whenever it came; the game's and the player's, and this copy's own, stay.
TEST(LateAfterReload, OnlyTheEntityCertainlyAskedForIsRemoved) {
  enum Owner { kNobody, kListed, kPlayersCar, kLastVehicle };
  struct Case {
    const char* name;
    const char* kind;
    entities::Kind made;
    uint64_t model;
    float dx;  // from the spot, across the ground
    int32_t population;
    bool beforeFirstLook;
    Owner owner;
    bool removed;
  } cases[] = {
      {"the late ped, landed before the first look", "ped", entities::kPed, kPedModel, 0.5f, 7, true, kNobody, true},
      {"the late vehicle, landing after it", "vehicle", entities::kVehicle, kVehicleModel, 1.5f, 7, false, kNobody,
       true},
      {"the late object", "object", entities::kObject, kObjectModel, 0, 7, false, kNobody, true},
      {"an ambient ped of the model 40 m away", "ped", entities::kPed, kPedModel, 40, 5, false, kNobody, false},
      {"an ambient vehicle of the model on the spot", "vehicle", entities::kVehicle, kVehicleModel, 0, 5, false,
       kNobody, false},
      {"a mission ped of the model 10 m away", "ped", entities::kPed, kPedModel, 10, 7, false, kNobody, false},
      {"a ped of another model on the spot", "ped", entities::kPed, 0x1112, 0, 7, false, kNobody, false},
      {"a vehicle this copy made through the hook", "vehicle", entities::kVehicle, kVehicleModel, 0, 7, false, kListed,
       false},
      {"the player's car at the first look, then left", "vehicle", entities::kVehicle, kVehicleModel, 0, 7, true,
       kPlayersCar, false},
      {"the player's last vehicle", "vehicle", entities::kVehicle, kVehicleModel, 0, 7, false, kLastVehicle, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LateReset reset;
    const double now = util::now();
    const game::Vector3 spot = besidePlayer(20);
    const uint64_t asked = !strcmp(c.kind, "ped") ? kPedModel : !strcmp(c.kind, "vehicle") ? kVehicleModel : kObjectModel;
    writeMadeState({{c.kind, asked, spot, 10}}, now);
    const uint64_t m = harness::mark();
    game::Entity e;
    const auto land = [&] {
      e = put(c.made, c.model, game::makeVector3(spot.x + c.dx, spot.y, spot.z), c.population);
      if (c.owner == kListed) game::noteMenuSpawned(e);
      if (c.owner == kLastVehicle) worldpop::setLastVehicle({e.a, e.b});
      if (c.owner == kPlayersCar) entities::with({e.a, e.b}, [](entities::State& s) { s.seats[0] = world::player(); });
    };
    if (c.beforeFirstLook) land();
    tickLate(now);
    if (!c.beforeFirstLook) land();
    if (c.owner == kPlayersCar) entities::with({e.a, e.b}, [](entities::State& s) { s.seats[0] = {0, 0}; });
    for (int i = 1; i <= 4; ++i) tickLate(now + i);
    EXPECT_EQ(!entities::exists({e.a, e.b}), c.removed);
    EXPECT_EQ(menufx::countMenuLines(m, std::string("spawn: the ") + c.kind +
                                            " the copy before the reload gave up on was made after all: removed"),
              c.removed ? 1 : 0);
    entities::with({e.a, e.b}, [](entities::State& s) { s.seats[0] = {0, 0}; });
    entities::remove({e.a, e.b});
  }
}

// What stands by the spot when the copy goes cannot be the late create (one
// that had landed was removed at once), and what the chain handed to the
// game is the game's: the next copy removes neither, wherever it is by then,
// and still removes the late create itself when it lands, also when it
// landed while a copy in between was not judging.
TEST(LateAfterReload, WhatStoodByTheSpotOrWentToTheGameStays) {
  // A copy that comes in between and hands the row on.
  enum Between {
    kNone,
    kNeverLooked,     // no player yet when it went
    kSpawnUnderWay,   // it looked; the late one landed while a spawn of its own was under way
    kLastHalfSecond,  // it looked; the late one landed in the half second before it went
  };
  struct Case {
    const char* name;
    entities::Kind kind;
    float dx, dz;           // from the spot
    const char* handedFrom;  // the list the chain hands it to the game from (null: the game's own)
    Between between;
  } cases[] = {
      {"a mission ped of the model 1.5 m from the spot (a Clone's original)", entities::kPed, 1.5f, 0, nullptr, kNone},
      {"the same through a copy that never looked", entities::kPed, 1.5f, 0, nullptr, kNeverLooked},
      {"a car of the game's on the spot (a Duplicate's original the Spooner took over)", entities::kVehicle, 0, 0,
       nullptr, kNone},
      {"a world prop of the model on the spot, above where the late one lands", entities::kObject, 0, 1.0f, nullptr,
       kNone},
      {"an addon's spawn, handed to the game, on the spot later", entities::kPed, 0, 0, made::kAddon, kNone},
      {"the Wardrobe's swap ped, handed to the game, on the spot later", entities::kPed, 0, 0, made::kToGame, kNone},
      {"an addon's car through a copy that never looked", entities::kVehicle, 0, 0, made::kAddon, kNeverLooked},
      {"a mission ped of the model 1.5 m away, the late one landing in the next copy's spawn", entities::kPed, 1.5f, 0,
       nullptr, kSpawnUnderWay},
      {"a car of the game's on the spot, the late one landing in the next copy's spawn", entities::kVehicle, 0, 0,
       nullptr, kSpawnUnderWay},
      {"a world prop above the spot, the late one landing in the next copy's spawn", entities::kObject, 0, 1.0f,
       nullptr, kSpawnUnderWay},
      {"a car of the game's on the spot, the late one landing in the next copy's last half second",
       entities::kVehicle, 0, 0, nullptr, kLastHalfSecond},
  };
  static const HMODULE unloader = harness::addPlugin(L"unloader.asi");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LateReset reset;
    made::resetForTests();
    const uint64_t model = c.kind == entities::kPed ? kPedModel : c.kind == entities::kVehicle ? kVehicleModel : kObjectModel;
    const char* kind = c.kind == entities::kPed ? "ped" : c.kind == entities::kVehicle ? "vehicle" : "object";
    const game::Vector3 spot = besidePlayer(20), by = game::makeVector3(spot.x + c.dx, spot.y, spot.z + c.dz);
    // Handed over far away; the game's own stands by the spot.
    const game::Entity there = put(c.kind, model, c.handedFrom ? besidePlayer(-30) : by, 7);
    if (c.handedFrom) made::note(c.handedFrom, there);
    // This copy's create, still being made when it goes (of a mission's
    // population when it lands, as a script's creates are).
    tasks::setMadePopulation(7);
    tasks::setMode((tasks::Kind)c.kind, tasks::kNever);
    game::Entity e;
    EXPECT_EQ(menufx::onGame(
                  [&] {
                    if (c.kind == entities::kPed) vspawn::createPed(model, spot, 0, &e);
                    else if (c.kind == entities::kVehicle) vspawn::createVehicle(model, spot, 0, &e);
                    else vspawn::createObject(model, spot, &e);
                  },
                  5),
              -1);
    // The chain's steps, on the game thread in a script of another module.
    ASSERT_TRUE(harness::inScript(unloader, [] {
      vspawn::shutdown();
      made::saveBeforeUnload();
    }));
    for (int i = 0; i < 20 && !harness::jobDone(); ++i) menufx::frame();
    ASSERT_TRUE(harness::jobDone());
    made::resetForTests();
    vspawn::forgetLeft();
    game::Entity late;
    const auto land = [&] {
      const std::vector<world::Entity> before = entities::all();
      tasks::landNever();
      for (const world::Entity& w : entities::all()) {
        bool old = false;
        for (const world::Entity& b : before) old = old || (b.a == w.a && b.b == w.b);
        if (!old) late = {w.a, w.b};
      }
    };
    if (c.between != kNone) {
      if (c.between != kNeverLooked) {
        const double t = util::now();
        tickLate(t);
        if (c.between == kSpawnUnderWay) vspawn::beginOwnCreate();
        land();
        ASSERT_FALSE(late.zero());
        if (c.between == kSpawnUnderWay) tickLate(t + 1);
        EXPECT_TRUE(entities::exists({late.a, late.b})) << "judged in the copy between";
      }
      ASSERT_GE(menufx::onGame([] {
                  vspawn::shutdown();
                  made::saveBeforeUnload();
                }),
                0);
      if (c.between == kSpawnUnderWay) vspawn::endOwnCreate();
      made::resetForTests();
      vspawn::forgetLeft();
    }
    const uint64_t m = harness::mark();
    const double now = util::now();
    tickLate(now);
    entities::with({there.a, there.b}, [&](entities::State& st) {
      st.pos[0] = by.x, st.pos[1] = by.y, st.pos[2] = by.z;
    });
    if (late.zero()) land();
    ASSERT_FALSE(late.zero());
    for (int i = 1; i <= 4; ++i) tickLate(now + i);
    EXPECT_TRUE(entities::exists({there.a, there.b}));
    EXPECT_FALSE(entities::exists({late.a, late.b}));
    EXPECT_EQ(menufx::countMenuLines(m, std::string("spawn: the ") + kind +
                                            " the copy before the reload gave up on was made after all: removed"),
              1);
    entities::remove({there.a, there.b});
    entities::remove({late.a, late.b});
  }
}

// A create of this copy under way: its entity may show before it is listed,
// so nothing is judged until it is.
TEST(LateAfterReload, NothingIsJudgedWhileACreateOfThisCopyIsUnderWay) {
  LateReset reset;
  const double now = util::now();
  const game::Vector3 spot = besidePlayer(20);
  writeMadeState({{"vehicle", kVehicleModel, spot, 10}}, now);
  tickLate(now);
  const game::Entity e = put(entities::kVehicle, kVehicleModel, spot, 7);
  vspawn::beginOwnCreate();
  tickLate(now + 1);
  EXPECT_TRUE(entities::exists({e.a, e.b}));
  game::noteMenuSpawned(e);
  vspawn::endOwnCreate();
  tickLate(now + 2);
  EXPECT_TRUE(entities::exists({e.a, e.b})) << "listed by now: this copy's";
  entities::remove({e.a, e.b});
}

// Rows carry the time their copy went: only those of the last 120 s are
// taken, and the file keeps none of them once read (its lists stay).
TEST(LateAfterReload, OnlyRecentRowsAreTakenAndTheFileForgetsThem) {
  // A copy that went a moment ago: its time, written to the millisecond, may
  // read as a little later than now.
  struct Case {
    double age;
    bool taken;
  } cases[] = {{10, true}, {119, true}, {300, false}, {-30, false}, {-0.0004, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    LateReset reset;
    // 0.2 ms past a millisecond: the moment-ago row's time then rounds up.
    const double now = std::floor(util::now() * 1000) / 1000 + 0.0002;
    const game::Vector3 spot = besidePlayer(20);
    writeMadeState({{"ped", kPedModel, spot, c.age}}, now);
    tickLate(now);
    const game::Entity e = put(entities::kPed, kPedModel, spot, 7);
    for (int i = 1; i < 3; ++i) tickLate(now + i * 0.5);
    EXPECT_EQ(!entities::exists({e.a, e.b}), c.taken);
    const util::Ini left = madeState();
    EXPECT_EQ(util::iniGet(left, "late_count", "none"), "none");
    EXPECT_EQ(util::iniGet(left, "late0", "none"), "none");
    EXPECT_EQ(util::iniGet(left, "peds_count", "none"), "0");
    EXPECT_EQ(util::iniGetInt(left, "pid", 0), (int)GetCurrentProcessId());
    entities::remove({e.a, e.b});
  }
}

// A second reload within the 120 s: what this copy took over and has not
// found goes on to the next copy with its first time; what it found does not.
TEST(LateAfterReload, ASecondReloadHandsOnWhatWasNotFound) {
  struct Case {
    const char* name;
    bool looked;  // the copy reached its first look
  } cases[] = {{"taken at the first look", true}, {"never looked (no player yet)", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LateReset reset;
    const double now = util::now();
    const game::Vector3 spot = besidePlayer(20), found = besidePlayer(-20);
    writeMadeState({{"ped", kPedModel, spot, 30}, {"vehicle", kVehicleModel, found, 30}}, now);
    const std::string wanted = rowText({"ped", kPedModel, spot, 30}, now);
    const game::Entity v = put(entities::kVehicle, kVehicleModel, found, 7);
    if (c.looked) tickLate(now);
    EXPECT_EQ(entities::exists({v.a, v.b}), !c.looked);
    ASSERT_GE(menufx::onGame([] { vspawn::shutdown(); }), 0);
    made::saveBeforeUnload();
    const util::Ini next = madeState();
    EXPECT_EQ(util::iniGetInt(next, "late_count", 0), c.looked ? 1 : 2);
    EXPECT_EQ(util::iniGet(next, "late0", ""), wanted);
    // The next copy takes it (within 120 s of the first copy going).
    made::resetForTests();
    vspawn::forgetLeft();
    const game::Entity p = put(entities::kPed, kPedModel, spot, 7);
    tickLate(now + 1);
    EXPECT_FALSE(entities::exists({p.a, p.b}));
    entities::remove({v.a, v.b});
  }
}

// A row a copy took over is handed on with what stays as it was read: what
// stands by the spot when it goes may be the late create, landed while it
// was not judging. Added only what this copy itself kept from being taken
// (a car the player was in, what it made) and what the chain hands to the
// game; the copy that judges next removes the late one and nothing else.
TEST(LateAfterReload, ARowHandedOnKeepsWhatStaysAsItWasRead) {
  enum Lands { kNot, kInASpawn, kInTheLastHalfSecond, kWhileJudged, kBeforeAFirstLook };
  enum Keeps { kNothing, kPlayersCar, kMadeHere, kHandedToGame };
  struct Case {
    const char* name;
    bool olderFile;  // the row came with no stays line
    Lands lands;     // when the late one lands in the first copy that hands it on
    Keeps keeps;     // what of that copy's own stands by the spot
    int carriers;    // copies that hand the row on before one judges
    bool handedOn;   // the first carrier writes the row
    bool removed;    // the late one is gone at the end
  } cases[] = {
      {"landed while this copy's spawn was under way", false, kInASpawn, kNothing, 1, true, true},
      {"landed in the half second before it went", false, kInTheLastHalfSecond, kNothing, 1, true, true},
      {"landed before a copy that never looked went", false, kBeforeAFirstLook, kNothing, 1, true, true},
      {"landed while judged: removed at once, not handed on", false, kWhileJudged, kNothing, 1, false, true},
      {"written by three copies in turn, landing in the second one's spawn", false, kInASpawn, kNothing, 2, true,
       true},
      {"a row of an older file, landing in a spawn", true, kInASpawn, kNothing, 1, true, true},
      {"a row of an older file, nothing landing", true, kNot, kNothing, 1, true, false},
      {"nothing landing", false, kNot, kNothing, 1, true, false},
      {"the late car the player sat in and left", false, kWhileJudged, kPlayersCar, 1, true, false},
      {"a car of the model this copy made on the spot", false, kNot, kMadeHere, 1, true, false},
      {"an addon's car this copy handed to the game on the spot", false, kNot, kHandedToGame, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LateReset reset;
    const double now = util::now();
    double t = now;
    const game::Vector3 spot = besidePlayer(20);
    LateRow row{"vehicle", kVehicleModel, spot, 10};
    // The game's car of the model by the spot when the first copy went
    // (none in an older file: its next copy would have taken it).
    game::Entity stood;
    if (!c.olderFile) {
      stood = put(entities::kVehicle, kVehicleModel, game::makeVector3(spot.x + 1.5f, spot.y, spot.z), 7);
      row.stays = {stood};
    }
    writeMadeState({row}, now);
    const auto seat = [](const game::Entity& car, const world::Entity& ped) {
      entities::with({car.a, car.b}, [&](entities::State& s) { s.seats[0] = ped; });
    };
    const auto tick = [&] {
      tickLate(t);
      t += 1;
    };
    game::Entity late, kept;
    std::vector<std::string> stays;  // as the first carrier wrote them
    for (int copy = 0; copy < c.carriers; ++copy) {
      const bool first = copy == 0, spawning = c.lands == kInASpawn;
      // A later carrier is in a spawn from its first look on (else it takes it).
      if (spawning && !first) vspawn::beginOwnCreate();
      if (!first || c.lands != kBeforeAFirstLook) tick();
      if (spawning && first) vspawn::beginOwnCreate();
      if (first) {
        if (c.lands != kNot) late = put(entities::kVehicle, kVehicleModel, spot, 7);
        if (c.keeps == kPlayersCar) seat(late, world::player());
        if (c.keeps == kMadeHere || c.keeps == kHandedToGame) {
          kept = put(entities::kVehicle, kVehicleModel, game::makeVector3(spot.x - 1.0f, spot.y, spot.z), 7);
          if (c.keeps == kMadeHere) game::noteMenuSpawned(kept);
          else made::note(made::kAddon, kept);
        }
      }
      if (c.lands != kInTheLastHalfSecond && c.lands != kBeforeAFirstLook) tick();
      if (c.keeps == kPlayersCar) {
        seat(late, {0, 0});
        tick();
      }
      if (!late.zero()) {
        EXPECT_EQ(!entities::exists({late.a, late.b}), first && c.lands == kWhileJudged && c.keeps != kPlayersCar);
      }
      ASSERT_GE(menufx::onGame([] {
                  vspawn::shutdown();
                  made::saveBeforeUnload();
                }),
                0);
      if (spawning) vspawn::endOwnCreate();
      const util::Ini file = madeState();
      EXPECT_EQ(util::iniGetInt(file, "late_count", 0), c.handedOn ? 1 : 0) << "copy " << copy;
      if (c.handedOn) {
        EXPECT_EQ(util::iniGet(file, "late0", ""), rowText(row, now)) << "with its first time";
      }
      std::vector<std::string> written;
      const std::string text = util::iniGet(file, "late0_stays", "");
      for (size_t from = 0; from < text.size();) {
        const size_t comma = std::min(text.find(',', from), text.size());
        written.push_back(text.substr(from, comma - from));
        from = comma + 1;
      }
      std::sort(written.begin(), written.end());
      if (first) {
        stays = written;
      } else {
        EXPECT_EQ(written, stays) << "the next carrier hands on what it read";
      }
      made::resetForTests();
      vspawn::forgetLeft();
      game::clearMenuSpawned();
    }
    if (c.handedOn) {
      std::vector<std::string> wanted;
      if (!c.olderFile) wanted.push_back(game::entityFileText(stood));
      if (c.keeps == kPlayersCar) wanted.push_back(game::entityFileText(late));
      if (!kept.zero()) wanted.push_back(game::entityFileText(kept));
      std::sort(wanted.begin(), wanted.end());
      EXPECT_EQ(stays, wanted);
    }
    // The copy that judges, with no spawn of its own under way.
    for (int i = 0; i < 3; ++i) tick();
    if (!late.zero()) {
      EXPECT_EQ(!entities::exists({late.a, late.b}), c.removed);
    }
    if (!stood.zero()) {
      EXPECT_TRUE(entities::exists({stood.a, stood.b}));
    }
    if (!kept.zero()) {
      EXPECT_TRUE(entities::exists({kept.a, kept.b}));
    }
    for (const game::Entity& e : {stood, late, kept})
      if (!e.zero()) entities::remove({e.a, e.b});
  }
}

// At the undo step a give's task that is done is let go and nothing more:
// what it leaves where a create's task holds its entity is not the menu's.
// A create's finished task still has its entity removed.
TEST(LateAfterReload, TheUndoStepRemovesNothingAGiveLeft) {
  Reset reset;
  const world::Entity pw = world::player();
  const game::Vector3 at = besidePlayer(8);
  const game::Entity bystander = put(entities::kPed, kPedModel, besidePlayer(12), 5);
  struct Case {
    const char* name;
    bool give;
  } cases[] = {{"an item give", true}, {"a ped create", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = entities::all().size(), pins = machine::pinned();
    tasks::setMode(c.give ? tasks::kGive : tasks::kPed, tasks::kNever);
    tasks::setGiveLeaves({bystander.a, bystander.b});
    game::Entity e;
    bool ok = false;
    size_t made = 0;
    EXPECT_EQ(menufx::onGame(
                  [&] {
                    ok = c.give ? vspawn::giveItem({pw.a, pw.b}, 0x1234ABCD, 1)
                                : vspawn::createPed(kPedModel, at, 0, &e);
                  },
                  5),
              -1);
    // The step as the hook's reload runs it, on the game thread in a script
    // of another module: the task is done in the frame, after its waiter
    // looked.
    static const HMODULE unloader = harness::addPlugin(L"unloader.asi");
    ASSERT_TRUE(harness::inScript(unloader, [&] {
      tasks::landNever();
      made = entities::all().size();
      vspawn::shutdown();
    }));
    EXPECT_EQ(made, before + (c.give ? 0 : 1));
    tasks::setGiveLeaves({0, 0});
    EXPECT_EQ(machine::pinned(), pins);
    EXPECT_TRUE(entities::exists({bystander.a, bystander.b}));
    EXPECT_EQ(entities::all().size(), before);
    for (int i = 0; i < 20 && !harness::jobDone(); ++i) menufx::frame();
    ASSERT_TRUE(harness::jobDone());
    tasks::setMode(c.give ? tasks::kGive : tasks::kPed, tasks::kFinish);
  }
  entities::remove({bystander.a, bystander.b});
}
