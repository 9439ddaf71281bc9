// Each weapon's carry slot, read from the game's weapon definitions of
// build 1.0.2.1 through its own definition lookup.
#pragma once

#include <cstdint>
#include <string>

#include "core/readable.h"

namespace carry {
// 0 to 16, or -1: no slot can be read, the hash is 0, or the reader is off.
int slotOf(uint32_t weaponHash);
// Bound and not off; else why ("turned off after a fault" or the bind status).
bool available(std::string* why);
// Binds once; later calls give the stored answer.
bool bind();
// Tests: the state back to not yet tried.
void resetForTests();
}  // namespace carry
