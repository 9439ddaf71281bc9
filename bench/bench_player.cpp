// The player features' per-frame steps (player::tick, noclip::tick,
// freecam::tick, firstperson::tick) beside the 16.7 ms frame of a 60 fps game,
// idle and with every player switch, noclip and first person on. In-process:
// the hook's runtime calling the stand-in's world, so each native pays the
// hook's call path. Natives per frame are counted over a second of frames.
// Measured under Wine: idle 3 natives and about 0.8 us a frame; all on 37
// natives and about 10 us (well under 0.1 % of the frame).
// Target: each under 5 % of the frame.
#include <cstdio>
#include <cstring>

#include "bench/bench.h"
#include "player/firstperson.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "story_fixture.h"
#include "testgame/firstperson.h"
#include "world_natives.h"

namespace {
double g_now = 1000.0;

void frameSteps() {
  g_now += 1.0 / 60;
  player::tick(g_now);
  noclip::tick(g_now, 1.0f / 60);
  freecam::tick(g_now, 1.0f / 60);
  firstperson::tick(g_now);
}

double natives() {
  worldfx::clear();
  fixture::runJob([] {
    for (int i = 0; i < 60; ++i) frameSteps();
  });
  return (double)worldfx::calls().size() / 60.0;
}

double timed() {
  return bench::bestNs(
      [](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) frameSteps();
          worldfx::clear();
        });
      },
      600, 3);
}

// The known build's header and camera code in a reserved image of its size.
uint8_t* knownImage() {
  const uint32_t size = 0x0B06D000, stamp = 0x6AF783D4;
  auto* image = (uint8_t*)VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
  if (!image) return nullptr;
  VirtualAlloc(image, 0x1000, MEM_COMMIT, PAGE_READWRITE);
  VirtualAlloc(image + 0x0AA0000, 0x1000, MEM_COMMIT, PAGE_EXECUTE_READWRITE);
  VirtualAlloc(image + 0x4224000, 0x1000, MEM_COMMIT, PAGE_EXECUTE_READWRITE);
  VirtualAlloc(image + 0x65B7000, 0x1000, MEM_COMMIT, PAGE_READWRITE);
  image[0] = 'M', image[1] = 'Z';
  const int32_t lfanew = 0x80;
  memcpy(image + 0x3C, &lfanew, 4);
  memcpy(image + 0x80, "PE\0\0", 4);
  memcpy(image + 0x88, &stamp, 4);
  memcpy(image + 0xD0, &size, 4);
  return fpcam::place(image) ? image : nullptr;
}
}  // namespace

int main() {
  fixture::setUp();
  worldfx::bind();
  firstperson::setImageForTests(knownImage());

  const double idleNatives = natives();
  const double idle = timed();

  player::Options& o = player::options();
  o.godMode = o.invisible = o.policeIgnore = o.everyoneIgnores = o.neverWanted = o.noRagdoll = true;
  o.unlimitedStamina = o.unlimitedFocus = o.noVehicleEjection = o.fastRegen = o.superJump = true;
  o.explosiveLanding = true;
  o.runSpeed = 3.0f;
  player::locks().wanted = true;
  noclip::request() = true;
  fixture::runJob([] { firstperson::setEnabled(true); });
  const double onNatives = natives();
  const double on = timed();
  printf("natives per frame: idle %.1f, all on %.1f (first person %s)\n", idleNatives, onNatives,
         firstperson::statusText().c_str());

  bench::report("player, noclip, freecam and first person steps, idle, vs the 16.7 ms frame", idle, 16.7e6, 0.05);
  bench::report("player, noclip, freecam and first person steps, all on, vs the 16.7 ms frame", on, 16.7e6, 0.05);
  firstperson::shutdown();
  return bench::finish();
}
