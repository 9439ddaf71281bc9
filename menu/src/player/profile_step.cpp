/*
 * Fits each feature's tick to the signature the step table needs: the time is passed on and the
 * second argument is dropped.
 */
#include "player/profile_step.h"

#include "player/criminal.h"
#include "player/heat.h"
#include "player/relation.h"
#include "player/training.h"

namespace profile {
void trainingStep(double now, float) { trainingMenu::tick(now); }
void criminalStep(double now, float) { criminal::tick(now); }
void relationStep(double now, float) { relation::tick(now); }
void heatStep(double now, float) { heat::tick(now); }
}  // namespace profile
