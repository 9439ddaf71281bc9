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
#include "vehicles/autodrive.h"

namespace app {

// When its area lands, the NPC selection joins after the visuals, before
// auto drive.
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
  autodrive::reset();
  aimassist::turnOff();
}

}  // namespace app
