// The steps, undos and row operations of the Sandbox's effects toys: empty
// until those land.
#include "spawner/sandbox_state.h"

namespace sandbox {

void meteorTick(double) {}
void eject() {}
void tickEject(double) {}
void tickFireTrail(double) {}
void tickIgnite(double) {}
void releaseZombies() {}
void tickZombies(double) {}

}  // namespace sandbox
