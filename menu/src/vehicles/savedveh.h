// Saved Vehicles: the vehicles kept in vehicles_saved.ini and their pages.
#pragma once

#include <cstdint>
#include <string>

namespace savedveh {
// The Saved Vehicles page (made once).
int32_t registerPages();
// "%d / %d" used slots of the slot count; empty while no slot is used.
std::string usedText();
}  // namespace savedveh
