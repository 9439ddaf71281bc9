/*
 * Lets tests run code on the game thread and then read or change the simulated world, its
 * entities, notices and log. The suite setup installs a frame hook that moves the shared clock and
 * frame number on together. Each test setup clears state left by earlier tests and ends by marking
 * the log, and the log helpers search from that mark.
 */
#include "vehicles_fixture.h"

#include <windows.h>

#include "common/text/murmur3.h"
#include "core/create.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/notices.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "peds/models.h"
#include "player/noclip.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "testgame/world_vehicles.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "vehicles/vehicles.h"
#include "world_settings.h"

namespace worldtable {
int configure(const std::string& key, const std::string& value);
void reset();
}  // namespace worldtable
namespace worldplayer {
int configure(const std::string& key, const std::string& value);
void reset();
}  // namespace worldplayer

namespace vehfx {
namespace {
// Seconds, raised by kFrame per frame; SetUp leaves it alone, so time runs on from one test to the
// next.
double g_now = 1000.0;
uint64_t g_mark = 0;
}  // namespace

double now() { return g_now; }

// A negative result fails the test, but ASSERT returns only from this helper, so the caller's next
// lines still run.
void onGame(const std::function<void()>& fn, int limit) { ASSERT_GE(menufx::onGame(fn, limit), 0); }

// Loops until runNext reports nothing left, under a far higher limit than onGame's default of
// 2000.
void runJobs() {
  onGame([] { while (jobs::runNext()) {} }, 40000);
}

void set(const char* key, const char* value) { worldfx::setting(key, value); }

game::Entity me() {
  const world::Entity p = world::player();
  return {p.a, p.b};
}

game::Entity car() {
  world::change("driver", 1);
  game::Entity v;
  onGame([&] { v = game::playerVehicle(); });
  return v;
}

game::Entity makeVehicle(uint64_t model, float x, float y, float heading) {
  const float at[3] = {x, y, worldvehicles::restZ(model, x, y)};
  const world::Entity e = entities::create(entities::kVehicle, model, at, heading, 1.0f);
  return {e.a, e.b};
}

void seat(const game::Entity& ped, const game::Entity& vehicle, int s) {
  // Seat numbers start at -1, so the default seat lands in seats[0].
  entities::with({vehicle.a, vehicle.b}, [&](entities::State& st) { st.seats[s + 1] = {ped.a, ped.b}; });
}

Pos where(const game::Entity& e) {
  // Zeroed first, so the result is defined even if the callback doesn't run.
  Pos p{};
  entities::with({e.a, e.b}, [&](entities::State& s) {
    p = {s.pos[0], s.pos[1], s.pos[2], s.heading, s.frozen};
  });
  return p;
}

void place(const game::Entity& e, float x, float y, float z, float heading) {
  entities::with({e.a, e.b}, [&](entities::State& s) {
    s.pos[0] = x, s.pos[1] = y, s.pos[2] = z;
    // The default of -1000 means keep the present heading; any real heading in degrees is above
    // -999.
    if (heading > -999) s.heading = heading;
  });
}
bool exists(const game::Entity& e) { return entities::exists({e.a, e.b}); }

std::vector<std::string> notices() {
  std::vector<std::string> out;
  for (const ui::Notice& n : ui::noticeList()) out.push_back(n.text);
  return out;
}
// Matches the whole text, unlike logLine, which takes a substring.
bool hasNotice(const std::string& text) {
  for (const std::string& n : notices())
    if (n == text) return true;
  return false;
}
int logLines(const std::string& text) { return menufx::countMenuLines(g_mark, text); }
std::vector<std::string> logSince() { return harness::linesSince(g_mark); }
std::string logLine(const std::string& text) {
  for (const std::string& l : logSince())
    if (l.find("[Lumicade] ") != std::string::npos && l.find(text) != std::string::npos) return l;
  return std::string();
}
uint64_t nameKey(const char* name) {
  std::string lower(name);
  // The unsigned char cast matters: tolower is undefined for negative char values other than EOF.
  for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
  return murmur3::x64_128(lower.data(), lower.size(), 0).h1;
}
// A sloping ground height: 29 at (100, -200), and 29 + 1 + 2 = 32 at (200, -100).
float plane(float x, float y) { return 29.0f + 0.01f * (x - 100.0f) + 0.02f * (y + 200.0f); }

void Fixture::SetUpTestSuite() {
  menufx::setUp();
  worldfx::bind();
  fixture::onFrame = [] {
    g_now += kFrame;
    world::setFrame(world::frame() + 1);
  };
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
  models::load();
}

// Must stay repeatable: some tests call it again for each case in a loop.
void Fixture::SetUp() {
  entities::resetAll();
  worldtable::reset();
  worldplayer::reset();
  worldvehicles::reset();
  world::change("vehicle", 0);
  world::change("driver", 0);
  noclip::resetForTests();
  ui::resetPages();
  ui::resetNavigation();
  ui::resetKeys();
  ui::clearNotices();
  ui::warningNotifications = true;
  vehicles::resetForTests();
  // What a reload's undo chain left for the next copy (held_cars).
  DeleteFileW((util::dataFolder() + L"state.ini").c_str());
  worldvehicles::configure("vehicle-physics", "1");
  // Drains jobs still queued from an earlier test, so they can't run in this one.
  onGame([] { while (jobs::runNext()) {} });
  game::clearMenuSpawned();
  worldfx::clear();
  // Comes last so that log lines written during the setup aren't counted.
  g_mark = harness::mark();
}

void Fixture::TearDown() {
  game::clearListeners();
  noclip::resetForTests();
}
}  // namespace vehfx
