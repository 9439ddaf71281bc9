// One bodyguard fight pass with 7 guards, 64 peds about and 10 targets, and
// one aim assist scan of 64 candidates with a pick and its draw, beside the
// 16.7 ms frame of a 60 fps game. In-process: the hook's runtime calling the
// stand-in's world, so each native pays the hook's call path.
// The aim pick runs its three probes through the crowd (the stand-in's probe
// stops at any ped within 1 m, so no lock: the worst case). Measured under
// Wine: about 0.5 ms a pass and 0.6 ms a scan with its pick and draw.
// Target: each under 10 % of the frame.
#include <cstdio>

#include "bench/bench.h"
#include "player/aimassist.h"
#include "player/bodyguards.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/peds_combat.h"
#include "testgame/world.h"
#include "world_natives.h"

namespace {
double g_now = 1000.0;

world::Entity ped(float dx, float dy) {
  float p[4];
  entities::position(world::player(), p);
  const float at[3] = {p[0] + dx, p[1] + dy, p[2] - 2.2f};
  return entities::create(entities::kPed, 0x1111, at, 0, 1.0f);
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  // 64 peds ahead of the player, the first 10 fighting it; 7 guards beside.
  std::vector<world::Entity> foes;
  for (int i = 0; i < 64; ++i) {
    const world::Entity e = ped(-8.0f - (float)(i % 8), -3.5f + (float)(i / 8));
    if (i < 10) pedscombat::fight(e, world::player());
  }
  for (int i = 0; i < 7; ++i) {
    bodyguards::Guard g;
    const world::Entity e = ped(1.0f + (float)i, 2.0f);
    g.ped = {e.a, e.b};
    g.name = "Guard";
    bodyguards::guards().push_back(g);
  }
  bodyguards::stateLoaded = true;
  fixture::runJob([] { bodyguards::fightPass(g_now); });  // the targets listed once
  printf("targets %zu, guards %zu\n", bodyguards::targets().size(), bodyguards::guards().size());

  const double fight = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) bodyguards::fightPass(g_now += 0.25);
          worldfx::clear();
        });
      },
      20, 3);

  aimassist::mode = 2;
  aimassist::targetFilter = 2;
  aimassist::maxDistance = 300;
  aimassist::fovRadius = 35;
  pedscombat::setPlayerShooting(false, 0x1B06D571);
  const double aim = bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) {
            aimassist::resetState();
            aimassist::tick(g_now += 0.3);
            aimassist::draw();
          }
          worldfx::clear();
        });
      },
      20, 3);
  printf("aim candidates %zu, lock %s\n", aimassist::candidates().size(),
         aimassist::lock().ped.zero() ? "none" : "held");

  bench::report("one bodyguard fight pass (7 guards, 64 peds, 10 targets) vs the 16.7 ms frame", fight, 16.7e6, 0.1);
  bench::report("one aim assist scan of 64 candidates, pick and draw vs the 16.7 ms frame", aim, 16.7e6, 0.1);
  return bench::finish();
}
