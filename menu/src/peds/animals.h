// Animals the player can be.
#pragma once

namespace animals {
// True when the player's current ped exists and is an animal.
bool isPlayerAnimal();
}  // namespace animals
