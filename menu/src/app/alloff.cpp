#include "app/alloff.h"

#include "places/visuals.h"
#include "player/aimassist.h"
#include "player/firstperson.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/world.h"
#include "spawner/sandbox.h"
#include "spawner/spooner.h"

namespace app {

// When their areas land, the NPC selection and auto drive join after the
// visuals, in that order.
void allOff() {
  freecam::setGhostObserver(false);
  freecam::setDetached(false);
  noclip::turnOff();
  spooner::forceOff();
  firstperson::turnOff();
  player::turnOff();
  world::turnOff();
  sandbox::allOff();
  visuals::allOff();
  aimassist::turnOff();
}

}  // namespace app
