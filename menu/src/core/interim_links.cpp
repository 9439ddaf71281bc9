// Entry points of areas that have not landed yet, in their off state.
#include "peds/animals.h"

namespace animals {
// Replaced when the peds area lands: no animals yet.
bool isPlayerAnimal() { return false; }
}  // namespace animals
