// Making a new body act as the player, and giving a taken-over ped back its
// own settings.
#pragma once

#include "core/native.h"

namespace asplayer {
struct Snapshot {
  bool valid = false;
};
Snapshot snapshot(const game::Entity& ped);
void apply(const game::Entity& body, const Snapshot& left, bool borrowed, bool animal);
void giveBack(const game::Entity& ped);
void rememberOwn(const game::Entity& ped);
}  // namespace asplayer
