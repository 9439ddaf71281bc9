// The weapons' step beside the 16.7 ms frame of a 60 fps game: idle (the
// player asked, nothing on), and with Infinite Ammo and Explosive rounds
// while the player holds fire (the refill every 0.25 s, an aim ray and an
// explosion every 0.08 s). In-process: the hook's runtime calling the
// stand-in's world, so each native pays the hook's call path. Measured under
// Wine: about 0.3 us a frame idle, 2 to 3 us a frame while shooting.
// Target: each under 1 % of the frame.
#include <cstdio>
#include <string>

#include "bench/bench.h"
#include "story_fixture.h"
#include "testgame/arsenal.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "testgame/world_player.h"
#include "weapons/weapons.h"
#include "world_natives.h"

namespace {
double g_now = 1000.0;
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  fixture::runJob([] { weapons::buildCatalogue(); });
  const auto frames = [](uint64_t n) {
    fixture::runJob([&] {
      for (uint64_t i = 0; i < n; ++i) weapons::tick(g_now += 1.0 / 60);
      worldfx::clear();
    });
  };
  const double idle = bench::bestNs(frames, 600, 5);

  // The Duke 1922 in the hands, shots landing 20 m away.
  tgarsenal::configure("player-weapon", "63701876");
  fixture::runJob([] {
    const game::Entity me{world::player().a, world::player().b};
    game::invokeNative(0xAB6883F352096D4Dull, me, 0x63701876u, 1, 0, 0, 0, 0);
  });
  float p[4];
  entities::position(world::player(), p);
  char at[96];
  snprintf(at, sizeof at, "%f %f %f", p[0] + 20, p[1], p[2]);
  tgarsenal::configure("shot-at", at);
  tgarsenal::configure("player-shooting", "1");
  weapons::options().infiniteAmmo = true;
  weapons::options().impactEffect = weapons::kExplosive;
  const double shooting = bench::bestNs(frames, 600, 5);
  printf("explosions %d, ammo sets %d\n", worldplayer::explosions(), tgarsenal::counts().ammoSets);

  bench::report("weapons::tick, idle, vs the 16.7 ms frame", idle, 16.7e6, 0.01);
  bench::report("weapons::tick with Infinite Ammo and Explosive rounds while shooting vs the 16.7 ms frame", shooting,
                16.7e6, 0.01);
  return bench::finish();
}
