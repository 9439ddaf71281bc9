// The frame steps of the training, criminal profile, relationship and heat
// features in the UI script's table.
#pragma once

namespace profile {
void trainingStep(double now, float);
void criminalStep(double now, float);
void relationStep(double now, float);
void heatStep(double now, float);
}  // namespace profile
