// The World options' place in the menu: the page builders handed to the
// main menu, and the frame step.
#include "core/clock.h"
#include "player/world.h"

namespace world {

namespace {
double (*g_clock)() = util::now;
}

void tickStep(double now, float) { tick(now); }
double clockNow() { return g_clock(); }
void useClock(double (*clock)()) { g_clock = clock ? clock : util::now; }

}  // namespace world
