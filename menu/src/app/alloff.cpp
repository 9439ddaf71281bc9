#include "app/alloff.h"

#include "places/visuals.h"
#include "player/aimassist.h"
#include "player/firstperson.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/world.h"
#include "spawner/spooner.h"

namespace app {

// When their areas land, the sandbox joins between the world and the
// visuals, and the NPC selection and auto drive after the visuals, in that
// order.
void allOff() {
  freecam::setGhostObserver(false);
  freecam::setDetached(false);
  noclip::turnOff();
  spooner::forceOff();
  firstperson::turnOff();
  player::turnOff();
  world::turnOff();
  visuals::allOff();
  aimassist::turnOff();
}

}  // namespace app
