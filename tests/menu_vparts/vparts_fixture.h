// The vehicle parts tests over the stand-in's kits: the known build's header
// through the image seam, the fit and remove natives on the stand-in's part
// code, a car of the stand-in's kit that the player drives.
#pragma once

#include <cstdint>
#include <string>

#include "vehicles_fixture.h"

namespace vpfx {
uint32_t joaat(const char* name);
// The image seam: this program's base with the known build's header, or another build's.
void knownBuild(bool known);
// driver 1's car (model 0x2222, the stand-in's kit), the player driving.
game::Entity kitCar();
// A vehicle of a model name where the player stands.
game::Entity spawn(const char* model);
// The game's fitted items of a vehicle as the stand-in holds them.
std::string fittedText(const game::Entity& v);

struct Fixture : vehfx::Fixture {
  void SetUp() override;
  void TearDown() override;
};
}  // namespace vpfx
