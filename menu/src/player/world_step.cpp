// The World options' place in the menu: the page builders handed to the
// main menu, and the frame step.
#include "core/app.h"
#include "core/clock.h"
#include "core/mainmenu.h"
#include "player/world.h"

namespace world {

namespace {
double (*g_clock)() = util::now;
}

void tickStep(double now, float) { tick(now); }
double clockNow() { return g_clock(); }
void useClock(double (*clock)()) { g_clock = clock ? clock : util::now; }

namespace {
// The page builders join the main menu when this file is linked (the UI
// script's step table refers to tickStep).
const bool g_registered = [] {
  app::Registrars& r = app::registrars();
  r.timeWeather = registerTimeWeatherPage;
  r.world = registerWorldPages;
  r.mission = registerMissionPage;
  return true;
}();
}  // namespace

}  // namespace world
