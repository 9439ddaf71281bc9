// Custody reaches the features only through the listeners the app wires:
// unwired, a guard is any NPC and a ped given back keeps what god mode did.
#include <gtest/gtest.h>

#include "app/mainmenu.h"
#include "app/wiring.h"
#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/listeners.h"
#include "menu_fixture.h"
#include "player/bodyguards.h"
#include "player/player.h"
#include "services/featurecalls.h"
#include "services/settings.h"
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
// ASSERT here leaves only this helper, not the test that called it. A negative result from the
// fixture is still recorded as a fatal failure.
void onGame(const std::function<void()>& fn) { ASSERT_GE(menufx::onGame(fn, 2000000), 0); }
}  // namespace

// Runs the same two calls with and without app::wire(): asking for a refusal on a hired guard, and
// giving back a ped that is no guard while god mode is on. The unwired row shows that both effects
// come from the listeners and not from custody itself.
TEST(Listeners, TheAppWiresGuardsAndThePlayersOptionsIntoCustody) {
  storyfx::Reset reset;
  const game::Entity guard = worldPedBeside(3);
  const game::Entity other = worldPedBeside(4);
  bodyguards::Guard hired;
  hired.ped = guard;
  bodyguards::guards().push_back(hired);
  player::options().godMode = true;
  // guardRefusal is the text expected for the guard, null when the takeover is allowed.
  // invincibleOff is how many invincibility calls giving a ped back must make.
  struct Case {
    bool wired;
    const char* guardRefusal;
    int invincibleOff;
  } cases[] = {{false, nullptr, 0}, {true, "That's one of your bodyguards", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wired);
    // Clearing at the top of each round makes the first row truly unwired, whatever an earlier
    // test left behind.
    game::clearListeners();
    if (c.wired) app::wire();
    // The marker keeps a lambda that never ran apart from a real null answer: "unset" would fail
    // the unwired row, where a variable starting as nullptr would pass it.
    const char* got = "unset";
    onGame([&] { got = game::takeoverRefusal(guard); });
    if (c.guardRefusal)
      EXPECT_STREQ(got, c.guardRefusal);
    else
      EXPECT_EQ(got, nullptr);
    // The log is emptied after the refusal check, so the count below covers nothing but the
    // give-back.
    worldfx::clear();
    onGame([&] { game::giveBackNpc(other); });
    EXPECT_EQ(worldfx::count(game::kSetInvincible), c.invincibleOff);
  }
  // Listeners, guards and options are shared by the whole program, so they go back to empty or
  // default here. Otherwise a later test would start with a hired guard and god mode on.
  game::clearListeners();
  bodyguards::guards().clear();
  player::options() = player::Options{};
}

// Every table the app fills, by the names the tables give: an entry that the
// real wiring leaves empty fails here with its name.
TEST(Wiring, TheAppFillsEverySlotOfEveryTable) {
  // All four tables are emptied before the one call to wire(), so a slot filled by an earlier test
  // can't hide one that wire() leaves out.
  game::clearListeners();
  settings::resetFeatureCalls();
  app::registrars() = app::Registrars{};
  settings::keyKeepers() = settings::KeyKeepers{};
  app::wire();
  struct Table {
    const char* name;
    std::vector<game::SlotFill> slots;
    // The least number of names the list must give. Without it, a list that came back short or
    // empty would pass the loop below without checking anything.
    size_t atLeast;
  } tables[] = {
      {"settings::FeatureCalls", settings::featureSlots(), 21},
      {"app::registrars()", app::registrarFill(), 31},
      {"game::listeners()", game::listenerFill(), 15},
      {"settings::keyKeepers()", settings::keyKeeperFill(), 2},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    EXPECT_GE(t.slots.size(), t.atLeast) << "every entry is named";
    // EXPECT rather than ASSERT, so one run names all the empty slots and not just the first.
    for (const game::SlotFill& s : t.slots) EXPECT_TRUE(s.filled) << t.name << ": " << s.name << " is empty";
  }
  // The list sees an empty entry as empty.
  settings::featureCalls().nextOutfit = nullptr;
  app::registrars().items = nullptr;
  game::clearListeners();
  // Collects the names of the unfilled slots in list order.
  const auto emptyOnes = [](const std::vector<game::SlotFill>& slots) {
    std::vector<std::string> out;
    for (const game::SlotFill& s : slots)
      if (!s.filled) out.push_back(s.name);
    return out;
  };
  // Comparing the whole list proves two things: the emptied slot is reported, and no other slot is
  // reported with it.
  EXPECT_EQ(emptyOnes(settings::featureSlots()), std::vector<std::string>{"nextOutfit"});
  EXPECT_EQ(emptyOnes(app::registrarFill()), std::vector<std::string>{"items"});
  // Cleared listeners are all empty, so this pins the list at exactly 15 names, where the table
  // above asked only for at least 15.
  EXPECT_EQ(emptyOnes(game::listenerFill()).size(), 15u);
  game::clearListeners();
  settings::resetFeatureCalls();
  app::registrars() = app::Registrars{};
  settings::keyKeepers() = settings::KeyKeepers{};
}
