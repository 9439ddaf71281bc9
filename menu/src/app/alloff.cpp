#include "app/alloff.h"

#include "peds/npc.h"
#include "places/visuals.h"
#include "player/aimassist.h"
#include "player/criminal.h"
#include "player/firstperson.h"
#include "player/freecam.h"
#include "player/heat.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/relation.h"
#include "player/world.h"
#include "spawner/sandbox.h"
#include "spawner/spooner.h"
#include "vehicles/autodrive.h"
#include "vehicles/vehicles.h"
#include "weapons/weapons.h"

namespace app {

namespace {
void sequence(bool inGameOnly) {
  freecam::setGhostObserver(false);
  freecam::setDetached(false);
  noclip::turnOff();
  spooner::forceOff();
  firstperson::turnOff();
  if (inGameOnly)
    player::turnOffInGame();
  else
    player::turnOff();
  // The profile and relationship locks and the hidden police icons; hired
  // bodyguards stay (the notice and the row's help say so).
  criminal::turnOff();
  relation::turnOff();
  heat::turnOff();
  world::turnOff();
  sandbox::allOff();
  if (inGameOnly)
    visuals::allOffInGame();
  else
    visuals::allOff();
  npc::clearSelection();
  autodrive::reset();
  aimassist::turnOff();
  // Vehicles and weapons, after the rows of the areas they build on.
  vehicles::turnOff();
  weapons::turnOff();
}
}  // namespace

void allOff() { sequence(false); }
void allOffInGame() { sequence(true); }

namespace {
bool keepNothing(const void*) { return false; }
}  // namespace

// Unload, after every turn-off: nothing of the copy runs afterwards, so the
// freecam's camera and player (switched off above as flags the step follows)
// and the Spooner's entities go back, a player dropped from a flight is put
// on the ground, and the clock Turn Everything Off leaves paused runs again.
void giveBackAtUnload() {
  freecam::giveBack();
  spooner::giveBackAtUnload();
  noclip::putDown();
  world::turnOffExcept(keepNothing);
}

}  // namespace app
