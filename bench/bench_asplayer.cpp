// Acting as the player beside the 16.7 ms frame of a 60 fps game: one apply
// onto a new body with every ped config flag (0 to 1115) and combat attribute
// (0 to 162) compared with the ped the player was (some 2,600 native calls,
// the natives with no id in the game's list bound to the stand-in's made-up
// ones), and the NPC Inspector's marker drawn for one frame over a selected
// ped with a scan of 12 others.
// In-process: the hook's runtime over the stand-in's world.
// Measured under Wine on a loaded machine: the apply about 2 ms (8.6 ms while
// the test seam looked each made-up id up by name at every call), the marker
// about 4 us.
// Targets: the apply within one frame; the marker under 1 % of the frame.
#include <cstdio>
#include <string>

#include "bench/bench.h"
#include "core/world.h"
#include "peds/asplayer.h"
#include "peds/npc.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "unlisted_fixture.h"
#include "world_natives.h"

int main() {
  fixture::setUp();
  worldfx::bind();
  unlistedfx::bindAll();
  fixture::onFrame = [] { ::world::setFrame(::world::frame() + 1); };
  float at[4] = {};
  entities::position(::world::player(), at);
  world::Entity made[13];
  for (int i = 0; i < 13; ++i) {
    const float p[3] = {at[0] + (float)(i % 4) - 1.5f, at[1] + 4.0f + (float)(i / 4), at[2]};
    made[i] = entities::create(entities::kPed, 0x1111, p, 0, 1.0f);
  }
  const game::Entity was{made[0].a, made[0].b};
  double apply = 1e300, marker = 1e300;
  size_t calls = 0;
  fixture::runJob([&] {
    const game::Entity body = game::playerPed();
    const asplayer::Snapshot snap = asplayer::snapshot(was);
    for (int r = 0; r < 5; ++r) {
      worldfx::clear();
      LARGE_INTEGER a, b;
      QueryPerformanceCounter(&a);
      asplayer::apply(body, snap, false, false);
      QueryPerformanceCounter(&b);
      const double t = (double)(b.QuadPart - a.QuadPart) * bench::ticksToNs();
      if (t < apply) apply = t;
      calls = worldfx::calls().size();
    }
    ui::resetPages();
    npc::registerPages();
    npc::select({made[1].a, made[1].b});
    npc::refreshScan();
    auto draw = [](uint64_t n) {
      for (uint64_t i = 0; i < n; ++i) npc::drawHud();
    };
    for (int r = 0; r < 7; ++r) {
      const double t = bench::timeNs(draw, 200);
      if (t < marker) marker = t;
    }
  });
  printf("as player apply: %.2f ms, %zu native calls of the list (the made-up ones besides)\n", apply / 1e6, calls);
  printf("NPC Inspector marker: %.2f us a frame, %zu peds scanned\n", marker / 1e3, npc::scanList().size());
  bench::report("asplayer::apply over every flag and combat attribute vs the 16.7 ms frame", apply, 16.7e6, 1.0);
  bench::report("npc::drawHud per frame vs the 16.7 ms frame", marker, 16.7e6, 0.01);
  return bench::finish();
}
