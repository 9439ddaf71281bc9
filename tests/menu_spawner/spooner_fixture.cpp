/*
 * Gives the Spooner tests a fresh world for each test, with helpers to act on it and read the
 * result. SetUpTestSuite binds the world once and makes the frame callback advance its counter;
 * SetUp then resets the world, UI, files and Spooner before the test body runs. Work for the game
 * thread goes through onGame, which returns once it has run, so a test can read what it changed
 * straight after. readData and removeData flush queued writes before they touch a file.
 */
#include "spooner_fixture.h"

#include <windows.h>

#include <cstring>

#include "core/create.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "story_fixture.h"
#include "testgame/tasks.h"
#include "testgame/world.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "world_settings.h"

namespace worldtable {
void reset();
}  // namespace worldtable
namespace worldplayer {
void reset();
}  // namespace worldplayer
namespace worldvehicles {
void reset();
}  // namespace worldvehicles
namespace placement {
void reset();
}  // namespace placement

namespace spoonerfx {
namespace {
// Log position taken at the end of SetUp; logLines counts from here, so lines from earlier tests
// don't match.
uint64_t g_mark = 0;
}
const char* const kObjects =
    "# a test copy of the sample\n"
    "Barriers|tg_prop_barrier_a\nBarriers|tg_prop_cone_a\nFurniture|tg_prop_chair_a\nFurniture|tg_prop_table_a\n"
    "Boxes|tg_prop_crate_a\nBoxes|tg_prop_box_b\nStreet/Lights|tg_prop_lamp_a\nStreet/Signs|tg_prop_sign_a\n"
    "Ramps|Ramp|0x0000000000003333\n";

// A negative result fails the test, but ASSERT leaves only this helper: the caller's next lines
// still run.
void onGame(const std::function<void()>& fn, int limit) { ASSERT_GE(menufx::onGame(fn, limit), 0); }

// A job may wait (the spawn's second try waits 250 ms of real time).
void runJobs() {
  onGame([] { while (jobs::runNext()) {} }, 200000);
}

void set(const char* key, const char* value) { worldfx::setting(key, value); }

game::Entity me() {
  const world::Entity p = world::player();
  return {p.a, p.b};
}

game::Entity car() {
  // The driver setting has to change before playerVehicle is asked, or there is no car to return.
  world::change("driver", 1);
  game::Entity v;
  onGame([&] { v = game::playerVehicle(); });
  return v;
}

game::Entity make(entities::Kind kind, uint64_t model, float x, float y, float z, float heading) {
  const float at[3] = {x, y, z};
  const world::Entity e = entities::create(kind, model, at, heading, 0);
  entities::setVisible(e, true);
  return {e.a, e.b};
}

entities::State state(const game::Entity& e) {
  entities::State s{};
  entities::with({e.a, e.b}, [&](entities::State& t) { s = t; });
  return s;
}

void edit(const game::Entity& e, const std::function<void(entities::State&)>& fn) { entities::with({e.a, e.b}, fn); }

std::vector<std::string> notices() {
  std::vector<std::string> out;
  for (const ui::Notice& n : ui::noticeList()) out.push_back(n.text);
  return out;
}
bool hasNotice(const std::string& text) {
  for (const std::string& n : notices())
    if (n == text) return true;
  return false;
}
int logLines(const std::string& text) { return menufx::countMenuLines(g_mark, text); }

void writeData(const wchar_t* name, const std::string& text) {
  ASSERT_TRUE(util::writeFileNow(util::dataFolder() + name, text));
}
std::string readData(const wchar_t* name) {
  util::flushWrites();
  return harness::fileText(util::dataFolder() + name, "(missing)");
}
void removeData(const wchar_t* name) {
  // A write still queued could bring the file back after the delete. DeleteFileW's result is
  // ignored, so a missing file is fine.
  util::flushWrites();
  DeleteFileW((util::dataFolder() + name).c_str());
}

// Rises 1 in 100 along x and 2 in 100 along y: (100, -200) gives 29, (200, -100) gives 29 + 1 + 2
// = 32.
float plane(float x, float y) { return 29.0f + 0.01f * (x - 100.0f) + 0.02f * (y + 200.0f); }
float wordFloat(uint64_t w, bool high) {
  // One 64-bit word can carry two floats: 0x3F80000040000000 holds 2.0 in the low half and 1.0 in
  // the high half.
  const uint32_t u = high ? (uint32_t)(w >> 32) : (uint32_t)w;
  float f;
  memcpy(&f, &u, 4);
  return f;
}

std::vector<std::string> labels(int32_t page) {
  onGame([page] { ui::buildPage(page); });
  std::vector<std::string> out;
  for (const ui::Row& r : ui::page(page).rows) out.push_back(r.label);
  return out;
}

void Fixture::SetUpTestSuite() {
  menufx::setUp();
  worldfx::bind();
  fixture::onFrame = [] { world::setFrame(world::frame() + 1); };
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
}

void Fixture::SetUp() {
  entities::resetAll();
  worldtable::reset();
  worldplayer::reset();
  worldvehicles::reset();
  placement::reset();
  for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
  world::change("vehicle", 0);
  world::change("driver", 0);
  ui::resetPages();
  ui::resetNavigation();
  ui::resetKeys();
  ui::clearNotices();
  ui::warningNotifications = true;
  game::clearMenuSpawned();
  removeData(L"settings.ini");
  removeData(L"state.ini");
  writeData(L"objects.txt", kObjects);
  // Jobs left by an earlier test end here, with the task modes already back at kFinish, and before
  // resetForTests so that nothing they track outlives the reset.
  onGame([] { while (jobs::runNext()) {} });
  spooner::resetForTests();
  onGame([] { spooner::registerPages(); });
  // Calls and log lines made by the set-up itself must not count, so the clear and the mark come
  // last.
  worldfx::clear();
  g_mark = harness::mark();
}

void Fixture::TearDown() {
  for (int k = 0; k < tasks::kKinds; ++k) tasks::setMode((tasks::Kind)k, tasks::kFinish);
  spooner::resetForTests();
}
}  // namespace spoonerfx
