// Who rides in a car the menu removes, seated by the test: a bodyguard (the
// menu's own mission ped), a stranger, Lucia (the story character not played)
// or a mission's ped of the game. With the stand-in's "vehicle-riders" on, a
// deleted car takes its riders with it, as the game does.
#pragma once

#include "core/create.h"
#include "core/story.h"
#include "menu_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"

namespace riders {
enum Rider { kGuard, kStranger, kLucia, kMissionPed };

inline const char* name(Rider r) {
  return r == kGuard ? "a bodyguard" : r == kStranger ? "a stranger" : r == kLucia ? "Lucia" : "a mission's ped";
}
// The rider the menu leaves alone (and so the car with them in it).
inline bool stays(Rider r) { return r == kLucia || r == kMissionPed; }

inline game::Entity seat(Rider r, const game::Entity& vehicle, int seat = 0) {
  game::Entity who;
  if (r == kLucia) {
    world::change("lucia-in", 1);
    menufx::onGame([&] { who = game::characterPed(game::kLuciaId); });
  } else {
    float p[4] = {};
    entities::position({vehicle.a, vehicle.b}, p);
    const world::Entity e = entities::create(entities::kPed, 0x1111, p, 0, 1.0f);
    who = {e.a, e.b};
    entities::with(e, [&](entities::State& s) { s.mission = r == kGuard || r == kMissionPed; });
    if (r == kGuard) menufx::onGame([&] { game::noteMenuSpawned(who); });
  }
  entities::with({vehicle.a, vehicle.b}, [&](entities::State& s) { s.seats[seat + 1] = {who.a, who.b}; });
  return who;
}

inline bool seated(const game::Entity& ped) {
  bool in = false;
  for (const world::Entity& v : entities::all())
    entities::with(v, [&](entities::State& s) {
      for (const world::Entity& x : s.seats) in = in || (x.a == ped.a && x.b == ped.b);
    });
  return in;
}
}  // namespace riders
