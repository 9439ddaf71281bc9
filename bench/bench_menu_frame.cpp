// The UI script's idle frame with timing off and on: the loop over a table of
// 48 steps with empty bodies (the step table's labels), so what is measured is
// the loop's own cost: clock, heartbeat of the one-copy record, the steps'
// calls and, with timing on, their clock reads and table rows. Beside the
// 16.7 ms frame of a 60 fps game.
// Measured under Wine: off about 0.2 us, on about 10 us (two steady-clock
// reads a step, some 100 ns each here), a ratio near 60; on, 0.06 % of the
// frame. The targets: on stays under 1 % of the frame, off under 0.1 %.
#include <cstdio>

#include "bench/bench.h"
#include "app/app.h"
#include "core/instance.h"
#include "core/perf.h"

namespace {
void idle(double, float) {}

#define STEP(label) {label, idle}
const app::Step kInput[] = {STEP("pads::tick"), STEP("ui::tick")};
const app::Step kFeatures[] = {
    STEP("keybinds::tick"),     STEP("search::tick"),         STEP("favorites::tick"),
    STEP("bookmarks::tickHotkeys"), STEP("models::validateSome"), STEP("game::learnRotationUnits"),
    STEP("game::trackAim"),     STEP("player::tick"),         STEP("trainingMenu::tick"),
    STEP("criminal::tick"),     STEP("relation::tick"),       STEP("heat::tick"),
    STEP("remember::tick"),     STEP("updates::tick"),        STEP("weapons::tick"),
    STEP("aimassist::tick"),    STEP("vehicles::tick"),       STEP("wardrobe::tick"),
    STEP("teleport::tick"),     STEP("speedometer::tick"),    STEP("visuals::tick"),
    STEP("peds::tick"),         STEP("wearlook::tick"),       STEP("failsafe::tick"),
    STEP("game::transformTick"), STEP("npc::tick"),           STEP("bodyguards::tick"),
    STEP("world::tick"),        STEP("sandbox::tick"),        STEP("noclip::tick"),
    STEP("animals::tick"),      STEP("freecam::tick"),        STEP("spooner::tick"),
    STEP("vspawn::tickLate"),   STEP("firstperson::tick"),    STEP("selftest::tick"),
    STEP("lab::tick"),          STEP("bodyshape::tick"),      STEP("addons::tick"),
    STEP("npc::drawHud"),       STEP("freecam::drawHud"),     STEP("noclip::drawHud"),
    STEP("spooner::drawHud"),   STEP("visuals::draw"),        STEP("aimassist::draw"),
    STEP("speedometer::draw"),
};
#undef STEP
static_assert(sizeof kInput / sizeof kInput[0] + sizeof kFeatures / sizeof kFeatures[0] == 48, "48 steps");

bool noPed() { return false; }
}  // namespace

int main() {
  app::LoopParts& parts = app::loopParts();
  parts.input = {kInput, 2};
  parts.features = {kFeatures, sizeof kFeatures / sizeof kFeatures[0]};
  parts.playerPedExists = noPed;
  instance::claim();
  app::Loop loop;
  loop.prev = parts.clock();
  auto frames = [&](bool timed) {
    return [&, timed](uint64_t n) {
      perf::setEnabled(timed);
      for (uint64_t i = 0; i < n; ++i) app::frame(loop);
    };
  };
  const uint64_t n = 20000;
  bench::compare("idle UI frame, timing on vs off", 200.0, n, frames(true), frames(false));
  const double on = bench::bestNs(frames(true), n);
  const double off = bench::bestNs(frames(false), n);
  bench::report("idle UI frame with timing on vs the 16.7 ms frame", on, 16.7e6, 0.01);
  bench::report("idle UI frame with timing off vs the 16.7 ms frame", off, 16.7e6, 0.001);
  instance::release();
  return bench::finish();
}
