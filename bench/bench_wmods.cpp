// The weapon parts engine's reads beside the 16.7 ms frame of a 60 fps game:
// one read of the carried Duke 1922 out of the stand-in's inventory (its two
// copies, the chosen copy's subtree), its captured setup, and a Game Builds
// page build (the read, then each build described over its slots' choices).
// In-process: the hook's runtime calling the stand-in's world, so each
// inventory native pays the hook's call path. Measured under Wine: about
// 130 us a read, 175 us a capture, 150 us a page build (each under 1 % of the
// frame). Target: each under 5 % of the frame (a page build happens once per
// open, not every frame). The Weapon page build with 3000 more items in the
// inventory: measured about 1.9 ms (12 % of the frame); target under 25 %
// (it runs at an open or a rebuild after a fit, not every frame).
#include <cstdio>

#include "bench/bench.h"
#include "story_fixture.h"
#include "testgame/inventory.h"
#include "testgame/world.h"
#include "ui/menu.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"
#include "world_natives.h"

int main() {
  fixture::setUp();
  worldfx::bind();
  tginventory::configure("inv-guns", "1");
  const game::Entity me{world::player().a, world::player().b};
  fixture::runJob([] { weapons::buildCatalogue(); });
  size_t items = 0;
  const double read = bench::bestNs(
      [&](uint64_t n) {
        fixture::runJob([&] {
          wmods::WeaponState state;
          for (uint64_t i = 0; i < n; ++i) wmods::readWeapon(me, 0x63701876, state, nullptr);
          items = state.items.size();
          worldfx::clear();
        });
      },
      200, 5);
  const double capture = bench::bestNs(
      [&](uint64_t n) {
        fixture::runJob([&] {
          wmods::Setup setup;
          for (uint64_t i = 0; i < n; ++i) wmods::captureSetup(me, 0x63701876, setup);
          worldfx::clear();
        });
      },
      200, 5);
  wmods::selectedWeapon() = 0x63701876;
  size_t rows = 0;
  const double page = bench::bestNs(
      [&](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) {
            ui::Menu builds;
            wmods::buildBuildsPage(builds);
            rows = builds.rows.size();
          }
          worldfx::clear();
        });
      },
      100, 5);
  // The Weapon page of the carried Duke 1922 (the read walks the inventory
  // on the UI script) with 3000 more items in the character's inventory.
  tginventory::configure("inv-wide", "3000");
  size_t weaponRows = 0;
  const double weaponPage = bench::bestNs(
      [&](uint64_t n) {
        fixture::runJob([&] {
          for (uint64_t i = 0; i < n; ++i) {
            ui::Menu gun;
            wmods::buildWeaponPage(gun);
            weaponRows = gun.rows.size();
          }
          worldfx::clear();
        });
      },
      20, 5);
  printf("the carried copy's subtree: %zu items; Game Builds rows: %zu; Weapon page rows: %zu\n", items, rows,
         weaponRows);
  bench::report("wmods::readWeapon of the carried Duke 1922 vs the 16.7 ms frame", read, 16.7e6, 0.05);
  bench::report("wmods::captureSetup of the carried Duke 1922 vs the 16.7 ms frame", capture, 16.7e6, 0.05);
  bench::report("the Duke 1922's Game Builds page build vs the 16.7 ms frame", page, 16.7e6, 0.05);
  bench::report("the Duke 1922's Weapon page build with a 3000-item inventory vs the 16.7 ms frame", weaponPage,
                16.7e6, 0.25);
  return bench::finish();
}
