// The player's switches and values, one global record.
#pragma once

#include <cstdint>

namespace player {

struct Options {
  bool godMode = false;
  bool invisible = false;
  bool freeze = false;
  bool policeIgnore = false;
  bool everyoneIgnores = false;
  bool neverWanted = false;
  bool noRagdoll = false;
  bool unlimitedStamina = false;
  bool unlimitedFocus = false;
  bool noVehicleEjection = false;
  bool fastRegen = false;
  bool superJump = false;
  bool jumpForward = false;
  float jumpHeight = 5.0f;
  bool explosiveLanding = false;
  float runSpeed = 1.0f;
  int32_t stars = 0;
};

Options& options();
void applyOptions(const Options& before);

}  // namespace player
