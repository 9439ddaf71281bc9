// Wear Their Look's per-frame step beside the 16.7 ms frame of a 60 fps game:
// an idle frame (the step returns at once between its checks), and the
// once-a-second check of Jason wearing a look over 512 pieces, whether the
// look is still on (one reading of the ped's pieces against the watched
// ones), with the step around it. In-process: the hook's runtime calling the
// stand-in's clothing routines at the known build's addresses (the program is
// laid out as the stand-in game is).
// Targets: an idle frame under 0.1 % of the frame, the check and the step
// with it each under 10 % of the frame.
#include <cstdio>
#include <vector>

#include <cstring>

#include "bench/bench.h"
#include "bench/peds_bench.h"
#include "builds/gamecode.h"
#include "core/clock.h"
#include "core/hookapi.h"
#include "core/folders.h"
#include "core/world.h"
#include "peds/wearlook.h"
#include "story_fixture.h"
#include "testgame/clothing.h"
#include "testgame/world.h"
#include "weapons/gameimage.h"
#include "world_natives.h"

int main() {
  if (!bench::startPedsBench("bench_wearlook")) return 1;
  DeleteFileW((util::dataFolder() + L"wear_look.ini").c_str());
  tgclothing::setComponentCount(::world::player(), 512);
  const game::Entity ped{::world::player().a, ::world::player().b};

  // Jason wears a look that was built: half of his pieces watched, all on.
  int c = -1;
  std::vector<wearlook::TaggedPiece> tags;
  fixture::runJob([&] {
    wearlook::load();
    c = wearlook::characterOf(ped);
    wearlook::readTags(ped, &tags);
  });
  if (c != wearlook::kJason || tags.size() != 512) {
    printf("bench_wearlook: the player isn't Jason in 512 pieces (%d, %zu)\n", c, tags.size());
    return 1;
  }
  wearlook::wornLook(c) = {0x1111, 0, true};
  wearlook::LookWatch& lw = wearlook::lookWatch(c);
  lw.applied = true;
  for (size_t i = 0; i < tags.size(); i += 2) lw.watched.push_back(tags[i].tag);
  wearlook::Session& s = wearlook::session();

  double idle = 1e300, check = 1e300, step = 1e300;
  bool still = false;
  fixture::runJob([&] {
    const double now = util::now() + 100;
    s.lastPlayerPed = ped;
    s.playerPedChangedAt = s.lastBuildAt = now - 10;
    auto idleFrames = [&](uint64_t n) {
      s.nextKeepCheck = now + 1;
      for (uint64_t i = 0; i < n; ++i) wearlook::tick(now);
    };
    auto checks = [&](uint64_t n) {
      for (uint64_t i = 0; i < n; ++i) still = wearlook::lookStillOn(c, ped);
    };
    auto steps = [&](uint64_t n) {
      for (uint64_t i = 0; i < n; ++i) {
        s.nextKeepCheck = 0;
        wearlook::tick(now);
      }
    };
    for (int r = 0; r < 7; ++r) {
      const double a = bench::timeNs(idleFrames, 2000), b = bench::timeNs(checks, 20), d = bench::timeNs(steps, 20);
      if (a < idle) idle = a;
      if (b < check) check = b;
      if (d < step) step = d;
    }
  });
  DeleteFileW((util::dataFolder() + L"wear_look.ini").c_str());  // the folder is every bench's
  if (!still || s.putBacks != 0) {
    printf("bench_wearlook: the look didn't read as on (%d), or a put-back was counted (%d)\n", still ? 1 : 0,
           (int)s.putBacks);
    return 1;
  }
  printf("wearlook::tick idle %.1f ns; lookStillOn over 512 pieces (%zu watched) %.1f us; the step with it %.1f us\n",
         idle, lw.watched.size(), check / 1e3, step / 1e3);
  bench::report("wearlook::tick, an idle frame, vs the 16.7 ms frame", idle, 16.7e6, 0.001);
  bench::report("wearlook::lookStillOn over 512 pieces vs the 16.7 ms frame", check, 16.7e6, 0.1);
  bench::report("wearlook::tick's once-a-second step over 512 pieces vs the 16.7 ms frame", step, 16.7e6, 0.1);
  return bench::finish();
}
