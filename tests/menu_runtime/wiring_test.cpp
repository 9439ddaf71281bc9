// Custody reaches the features only through the listeners the app wires:
// unwired, a guard is any NPC and a ped given back keeps what god mode did.
#include <gtest/gtest.h>

#include "app/wiring.h"
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/listeners.h"
#include "menu_fixture.h"
#include "player/bodyguards.h"
#include "player/player.h"
#include "testgame/entities.h"
#include "testgame/world_bodies.h"
#include "testgame/world_custody.h"
#include "story_reset.h"
#include "world_natives.h"

namespace {
game::Entity worldPedBeside(float dx) {
  float p[4];
  entities::position(world::storyPed(), p);
  const float at[3] = {p[0] + dx, p[1], p[2]};
  const world::Entity e = entities::create(entities::kPed, 0x1111, at, 0, 1);
  entities::with(e, [](entities::State& s) {
    s.population = 5;
    s.visible = true;
  });
  return {e.a, e.b};
}
void onGame(const std::function<void()>& fn) { ASSERT_GE(menufx::onGame(fn, 2000000), 0); }
}  // namespace

TEST(Listeners, TheAppWiresGuardsAndThePlayersOptionsIntoCustody) {
  storyfx::Reset reset;
  const game::Entity guard = worldPedBeside(3);
  const game::Entity other = worldPedBeside(4);
  bodyguards::Guard hired;
  hired.ped = guard;
  bodyguards::guards().push_back(hired);
  player::options().godMode = true;
  struct Case {
    bool wired;
    const char* guardRefusal;
    int invincibleOff;
  } cases[] = {{false, nullptr, 0}, {true, "That's one of your bodyguards", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wired);
    game::clearListeners();
    if (c.wired) app::wire();
    const char* got = "unset";
    onGame([&] { got = game::takeoverRefusal(guard); });
    if (c.guardRefusal)
      EXPECT_STREQ(got, c.guardRefusal);
    else
      EXPECT_EQ(got, nullptr);
    worldfx::clear();
    onGame([&] { game::giveBackNpc(other); });
    EXPECT_EQ(worldfx::count(game::kSetInvincible), c.invincibleOff);
  }
  game::clearListeners();
  bodyguards::guards().clear();
  player::options() = player::Options{};
}
