#include "world_fixture.h"

#include <cstring>

#include "core/create.h"
#include "core/listeners.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "player/bodyguards.h"
#include "player/player.h"
#include "player/weather.h"
#include "player/weatherfix.h"
#include "player/world.h"
#include "story_fixture.h"
#include "testgame/weather.h"
#include "testgame/weatherfix.h"
#include "testgame/world_population.h"
#include "ui/menu.h"
#include "world_natives.h"

struct NativeContext;
namespace worldtable {
void reset();
}

namespace worldtest {
double now = 1000.0;
double clock() { return now; }

void Fixture::SetUpTestSuite() {
  menufx::setUp();
  worldfx::bind();
  fixture::onFrame = [] { ::world::setFrame(::world::frame() + 1); };
}

// Some tests call this again inside a loop to start each case afresh, so everything a case may
// change has to be put back here.
void Fixture::SetUp() {
  entities::resetAll();
  worldtable::reset();
  worldpop::reset();
  tgweatherfix::reset();
  tgweather::reset();
  ::world::resetState();
  weather::resetState();
  weatherfix::resetState();
  player::options() = player::Options{};
  game::clearMenuSpawned();
  ui::clearNotices();
  ui::experimentalOptions = true;
  ui::warningNotifications = true;
  now = 1000.0;
  ::world::useClock(clock);
  // As the app wires it: the guards are the player's own.
  game::listeners().isOwnPed.add(bodyguards::isGuard);
  // Comes last, so that calls recorded during the set-up don't count towards a test's totals.
  worldfx::clear();
}

void Fixture::TearDown() { ::world::useClock(nullptr); }

// The ASSERT leaves only this helper: the test is marked failed but its body goes on.
void onGame(std::function<void()> fn, int limit) { ASSERT_GE(menufx::onGame(std::move(fn), limit), 0); }
void tick() {
  onGame([] { ::world::tick(now); });
}
// Moves the clock before each tick, so now + 1.0 with a step of 0.25 gives four ticks and none at
// the start time. The 1e-9 keeps rounding from dropping the last one.
void tickUntil(double until, double step) {
  onGame([&] {
    while (now + step <= until + 1e-9) {
      now += step;
      ::world::tick(now);
    }
  });
}

game::Entity make(entities::Kind kind, float dx, float dy, int population) {
  float p[4];
  entities::position(::world::player(), p);
  const float at[3] = {p[0] + dx, p[1] + dy, p[2]};
  const ::world::Entity e = entities::create(kind, kind == entities::kPed ? 0x1111 : 0x2222, at, 0, 1.0f);
  entities::with(e, [&](entities::State& s) { s.population = population; });
  return {e.a, e.b};
}
game::Entity me() {
  const ::world::Entity p = ::world::player();
  return {p.a, p.b};
}
void setState(const game::Entity& e, std::function<void(entities::State&)> fn) {
  ASSERT_TRUE(entities::with({e.a, e.b}, fn));
}
bool exists(const game::Entity& e) { return entities::exists({e.a, e.b}); }
void seat(const game::Entity& vehicle, int s, const game::Entity& ped) {
  // Seats are numbered from -1, the driver, so the driver is at index 0. An empty entity clears
  // the seat.
  setState(vehicle, [&](entities::State& v) { v.seats[s + 1] = {ped.a, ped.b}; });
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
uint64_t floatWord(float f) { return worldfx::floatWord(f); }
}  // namespace worldtest
