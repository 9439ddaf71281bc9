// The steps, undos and row operations of the Sandbox's effects toys: empty
// until those land.
#include "spawner/sandbox_state.h"

namespace sandbox {

void punchHit(const Entity&, const PunchContext&) {}
void tickInverter(double) {}
void dropInverted() {}
void restoreLowGravity() {}
void tickLowGravity(double) {}
void grabOrThrow() {}
void dropHeld() {}
void tickHold(double) {}
void chainTick(double) {}
void dash() {}
void tickTornado(double) {}
void tickTornadoEffects(double) {}
void drawTornado() {}
void openHole() {}
void tickHole(double) {}
void tickHoleEffects(double) {}
void drawHole() {}
void meteorTick(double) {}
void eject() {}
void tickEject(double) {}
void tickFireTrail(double) {}
void tickIgnite(double) {}
void releaseZombies() {}
void tickZombies(double) {}

}  // namespace sandbox
