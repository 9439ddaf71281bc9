// Wear Their Look's guard once a second after a way back: a check while what
// Jason wears stays the same (the worn hash stops it after the reading)
// against a check that runs the whole path each time (the look-piece filter,
// the wardrobe read from the game inventory, the head-and-body check and the
// clean look compared), over 12 worn pieces of which one is a look piece the
// wardrobe marks as the user's own.
// In-process: the hook's runtime calling the stand-in's clothing routines at
// the known build's addresses (the program is laid out as the stand-in game
// is and ends where its own sections do: the menu reads the build's image
// size from a header copy).
// Targets: the unchanged check under half of the full path, and the full
// path (once a second at most) under 2 % of one 16.7 ms frame.
// Measured under Wine on a loaded machine: unchanged about 9 to 13 us, the
// full path about 100 to 125 us.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench.h"
#include "bench/peds_bench.h"
#include "builds/gamecode.h"
#include "core/hookapi.h"
#include "core/clock.h"
#include "core/hash.h"
#include "peds/wearlook.h"
#include "peds/wearlook_wayback.h"
#include "story_fixture.h"
#include "testgame/clothing.h"
#include "testgame/inventory.h"
#include "testgame/world.h"
#include "world_natives.h"

int main() {
  if (!bench::startPedsBench("bench_wearlook_guard")) return 1;
  tginventory::configure("inv-wardrobes", "1");
  // Jason wears his body, his wardrobe's clothes and accessories.
  std::vector<tgclothing::Piece> pieces;
  for (const char* name : {"tg_basetops_a", "tg_basebottoms_a", "tg_heads_a", "tg_hair_a", "tg_shirts_a", "tg_pants_a",
                           "tg_shoes_a", "tg_hats_a", "tg_shades_a", "tg_watches_a", "tg_earrings_a", "tg_jackets_a"})
    pieces.push_back({util::joaat(name), 0});
  const char* const categories[] = {"basetops", "basebottoms", "heads", "hair",  "shirts",    "pants",
                                    "shoes",    "hats",        "shades", "watches", "piercings", "jackets"};
  for (size_t i = 0; i < pieces.size(); ++i) pieces[i].category = util::joaat(categories[i]);
  tgclothing::setPieces(::world::player(), pieces);

  wearlook::resetState();
  double now = util::now() + 10;
  uint64_t checks = 0;
  fixture::runJob([&] {
    wearlook::load();
    wearlook::WornLook& look = wearlook::wornLook(wearlook::kJason);
    look.model = 0x1111;
    look.look = 1;
    wearlook::WayBackState& s = wearlook::wayBack(wearlook::kJason);
    s.guard = true;
    // The look's jacket and pants; the shirt is the look's too, but the wardrobe marks it worn.
    s.donorItems = {util::joaat("tg_jackets_b"), util::joaat("tg_pants_b"), util::joaat("tg_shirts_a")};
    s.donorModel = 0x1111;
    s.donorLook = 1;
    s.baseItems = {util::joaat("tg_basetops_a"), util::joaat("tg_basebottoms_a"), util::joaat("tg_heads_a")};
    s.lastSeenSavedAt = now;  // no file write within these checks
    wearlook::resetGuard();
    wearlook::guardTick(now);  // the first check records the hash
  });
  auto unchanged = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      now += 1.0;
      wearlook::guardTick(now);
      ++checks;
    }
  };
  auto full = [&](uint64_t n) {
    wearlook::WayBackState& s = wearlook::wayBack(wearlook::kJason);
    for (uint64_t i = 0; i < n; ++i) {
      now += 1.0;
      s.lastWornHash = 0;
      s.wardrobeReadAt = -1e9;
      wearlook::guardTick(now);
      ++checks;
    }
  };
  double same = 1e300, whole = 1e300;
  fixture::runJob([&] {
    for (int r = 0; r < 7; ++r) {
      const double a = bench::timeNs(unchanged, 50), b = bench::timeNs(full, 50);
      if (a < same) same = a;
      if (b < whole) whole = b;
    }
  });
  const wearlook::WayBackState& s = wearlook::wayBack(wearlook::kJason);
  printf("guard: %llu checks, hash %016llX, wardrobe %s (%zu worn items), %zu clean pieces, sightings %d\n",
         (unsigned long long)checks, (unsigned long long)s.lastWornHash, s.wardrobeRead ? "read" : "unread",
         s.wardrobeItems.size(), s.lastSeenClean.size(), (int)s.sightings);
  if (!s.wardrobeRead || s.lastSeenClean.size() != pieces.size() || s.sightings != 0) {
    printf("bench_wearlook_guard: the checks didn't take the paths measured\n");
    return 1;
  }
  printf("guard check: unchanged %.1f us, full path %.1f us\n", same / 1e3, whole / 1e3);
  bench::report("wearlook::guardTick with the worn hash unchanged vs the full path", same, whole, 0.5);
  bench::report("wearlook::guardTick's full path vs the 16.7 ms frame", whole, 16.7e6, 0.02);
  return bench::finish();
}
