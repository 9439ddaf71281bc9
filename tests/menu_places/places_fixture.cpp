#include "places_fixture.h"

#include <windows.h>

#include <cstring>

#include "core/files.h"
#include "core/folders.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/world.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "places/teleport.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "world_settings.h"

namespace worldtable {
int configure(const std::string& key, const std::string& value);
void reset();
}  // namespace worldtable
namespace worldplayer {
int configure(const std::string& key, const std::string& value);
void reset();
}  // namespace worldplayer

namespace placesfx {
namespace {
double g_now = 1000.0;
uint64_t g_mark = 0;
std::function<void()> g_every;
double clock() { return g_now; }
}  // namespace

void everyFrame(std::function<void()> fn) { g_every = std::move(fn); }

double now() { return g_now; }

// The ASSERT leaves only this helper: when fn doesn't get done within the limit the test is marked
// failed, but the caller runs on.
void onGame(const std::function<void()>& fn, int limit) { ASSERT_GE(menufx::onGame(fn, limit), 0); }

void runJobs() {
  onGame([] { while (jobs::runNext()) {} });
}

void tickFrames(int n) {
  // The tick goes before the queue is drained, so a recovery job the watchdog queues is run in the
  // same round.
  for (int i = 0; i < n; ++i)
    onGame([] {
      teleport::tick(g_now);
      while (jobs::runNext()) {}
    });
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

Pos where(const game::Entity& e) {
  Pos p{};
  entities::with({e.a, e.b}, [&](entities::State& s) {
    p = {s.pos[0], s.pos[1], s.pos[2], s.heading, s.frozen};
  });
  return p;
}

void place(const game::Entity& e, float x, float y, float z) {
  entities::with({e.a, e.b}, [&](entities::State& s) { s.pos[0] = x, s.pos[1] = y, s.pos[2] = z; });
}

void setDead(const game::Entity& e) {
  entities::with({e.a, e.b}, [](entities::State& s) { s.dead = true; });
}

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
std::vector<std::string> logSince() { return harness::linesSince(g_mark); }

void writeData(const wchar_t* name, const std::string& text) {
  ASSERT_TRUE(util::writeFileNow(util::dataFolder() + name, text));
}
std::string readData(const wchar_t* name) { return harness::fileText(util::dataFolder() + name, "(missing)"); }
void removeData(const wchar_t* name) { DeleteFileW((util::dataFolder() + name).c_str()); }

float plane(float x, float y) { return 29.0f + 0.01f * (x - 100.0f) + 0.02f * (y + 200.0f); }
// A recorded 64-bit word can hold two floats, the first in its low half. The bits are copied, not
// converted: for a packed x, y pair, high = false gives x and high = true gives y.
float wordFloat(uint64_t w, bool high) {
  const uint32_t u = high ? (uint32_t)(w >> 32) : (uint32_t)w;
  float f;
  memcpy(&f, &u, 4);
  return f;
}

void Fixture::SetUpTestSuite() {
  menufx::setUp();
  worldfx::bind();
  // Time and frame number move before g_every runs, so a test's per-frame function already sees
  // the new frame.
  fixture::onFrame = [] {
    g_now += kFrame;
    world::setFrame(world::frame() + 1);
    if (g_every) g_every();
  };
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
}

void Fixture::SetUp() {
  entities::resetAll();
  worldtable::reset();
  worldplayer::reset();
  world::change("vehicle", 0);
  world::change("driver", 0);
  player::resetForTests();
  noclip::resetForTests();
  freecam::resetForTests();
  ui::resetPages();
  ui::resetNavigation();
  ui::resetKeys();
  ui::clearNotices();
  ui::warningNotifications = true;
  g_now = 1000.0;
  teleport::useClock(clock);
  teleport::useNativeCheck(nullptr);
  teleport::resetForTests();
  bookmarks::resetForTests();
  locations::resetForTests();
  removeData(L"bookmarks.txt");
  removeData(L"locations.txt");
  removeData(L"locations_fixes.txt");
  // Jobs left over from an earlier test are run out here, before the recorded calls are cleared
  // and the mark is taken; otherwise their calls and log lines would count for the new test.
  onGame([] { while (jobs::runNext()) {} });
  worldfx::clear();
  g_mark = harness::mark();
}

void Fixture::TearDown() {
  g_every = nullptr;
  teleport::useClock(nullptr);
  teleport::useNativeCheck(nullptr);
  game::clearListeners();
  noclip::resetForTests();
  freecam::resetForTests();
}
}  // namespace placesfx
