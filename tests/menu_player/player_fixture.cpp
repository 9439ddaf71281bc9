/*
 * Runs test code as frames on the game thread, against a clock that moves only when a test asks
 * for it. The step function advances that clock and hands the work over, and run repeats it. The
 * entity helpers read or write the state of one entity in place, so a test can compare the ped
 * before and after a frame. The fixture resets the features, stored settings, jobs and recorded
 * calls before each test, which keeps one test's state out of the next.
 */
#include "player_fixture.h"

#include <windows.h>

#include "app/alloff.h"
#include "core/folders.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "player/firstperson.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/walletcalls.h"
#include "services/featurecalls.h"
#include "services/settingspages.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "testgame/inventory.h"
#include "world_settings.h"

struct NativeContext;
namespace worldtable {
int configure(const std::string& key, const std::string& value);
void reset();
}  // namespace worldtable
namespace fpcam {
void reset();
}
namespace worldplayer {
int configure(const std::string& key, const std::string& value);
void reset();
void velocity(const world::Entity& e, float* v);
}  // namespace worldplayer

namespace playerfx {

void step(double dt, const std::function<void()>& fn) {
  // The clock moves before fn runs, so now() inside fn is already the new frame's time. A dt of 0
  // runs fn without any time passing.
  menufx::clockNow += dt;
  ASSERT_GE(menufx::onGame(fn), 0);
}

void run(int n, double dt, const std::function<void(double)>& fn) {
  for (int i = 0; i < n; ++i) step(dt, [&] { fn(menufx::clockNow); });
}

double now() { return menufx::clockNow; }

void set(const char* key, const char* value) { worldfx::setting(key, value); }

game::Entity playerPed() {
  const world::Entity p = world::player();
  return {p.a, p.b};
}

Ped ped(const game::Entity& e) {
  // Stays all zero if the lambda below is not run.
  Ped out{};
  entities::with({e.a, e.b}, [&](entities::State& s) {
    out.health = s.health, out.maxHealth = s.maxHealth;
    out.invincible = s.invincible, out.visible = s.visible, out.frozen = s.frozen, out.collision = s.collision;
    memcpy(out.pos, s.pos, 12);
    out.heading = s.heading;
  });
  return out;
}

void setHealth(const game::Entity& e, int32_t health, int32_t max) {
  entities::with({e.a, e.b}, [&](entities::State& s) {
    s.health = health;
    s.maxHealth = max;
  });
}

void setPos(const game::Entity& e, float x, float y, float z) {
  entities::with({e.a, e.b}, [&](entities::State& s) {
    s.pos[0] = x, s.pos[1] = y, s.pos[2] = z;
  });
}

void velocity(const game::Entity& e, float* v) { worldplayer::velocity({e.a, e.b}, v); }

// Copies the bits of one half instead of converting the number: a low half of 0x3F800000 gives
// 1.0f.
float wordFloat(uint64_t w, bool high) {
  const uint32_t u = high ? (uint32_t)(w >> 32) : (uint32_t)w;
  float f;
  memcpy(&f, &u, 4);
  return f;
}

std::vector<std::string> notices() {
  std::vector<std::string> out;
  for (const ui::Notice& n : ui::noticeList()) out.push_back(n.text);
  return out;
}

bool hasNotice(const std::string& text) {
  for (const std::string& n : notices())
    if (n.find(text) != std::string::npos) return true;
  return false;
}

static uint64_t g_mark = 0;
int logLines(const std::string& text) { return menufx::countMenuLines(g_mark, text); }

namespace {
void unloadRow(double, float) { settings::unload(); }
}  // namespace

void unloadThenFrames(const std::vector<app::Step>& after, int frames) {
  settings::FeatureCalls& c = settings::featureCalls();
  c.allOff = app::allOff;
  c.giveBackAtUnload = app::giveBackAtUnload;
  ASSERT_GE(menufx::onGame([] { instance::claim(); }), 0);
  std::vector<app::Step> features{{"test::unloadRow", unloadRow}};
  features.insert(features.end(), after.begin(), after.end());
  app::LoopParts& p = app::loopParts();
  // The step lists hold pointers into the local features vector, so the default parts must be back
  // in place before this function returns.
  p = app::defaultLoopParts();
  p.clock = menufx::clock;
  p.input = app::StepList{nullptr, 0};
  p.features = app::StepList{features.data(), features.size()};
  app::Loop loop;
  loop.prev = now();
  loop.recovered = true;
  // The bound is inclusive: frames = 2 calls app::frame three times, the first of them being the
  // frame of the unload itself.
  for (int i = 0; i <= frames; ++i) step(1.0 / 30, [&loop] { app::frame(loop); });
  p = app::defaultLoopParts();
  settings::resetFeatureCalls();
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
  world::change("wanted", 0);
  world::change("vehicle", 0);
  fpcam::reset();
  player::resetForTests();
  player::useWardrobeForTests(nullptr);
  player::useWalletForTests(nullptr);
  noclip::resetForTests();
  freecam::resetForTests();
  firstperson::resetForTests();
  firstperson::setImageForTests(nullptr);
  ui::resetKeys();
  ui::clearNotices();
  ui::warningNotifications = true;
  ui::experimentalOptions = true;
  DeleteFileW((util::dataFolder() + L"settings.ini").c_str());
  DeleteFileW((util::dataFolder() + L"state.ini").c_str());
  // Jobs left queued by an earlier test are run out here, before the recorded calls are cleared
  // and the log mark is taken, so that neither count includes them.
  ASSERT_GE(menufx::onGame([] { while (jobs::runNext()) {} }), 0);
  worldfx::clear();
  // Both marks move together; logLines counts from here, not from its previous call.
  mark = g_mark = harness::mark();
}

void Fixture::TearDown() {
  app::unloaded = false;
  noclip::resetForTests();
  freecam::resetForTests();
  player::useWardrobeForTests(nullptr);
  player::useWalletForTests(nullptr);
}

}  // namespace playerfx
