// Guarded access to game memory, and Remove All Ammo over the game's weapon
// pool (build 1.0.2.1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/native.h"

namespace ammo {
// Copies count bytes behind a fault guard, each aligned 8- and 4-byte value of
// the source in one access; false when the copy faulted.
bool guardedCopy(const void* source, void* destination, size_t count);
// One atomic compare-and-swap of a 32-bit word behind a fault guard.
bool guardedCompareExchange(volatile uint32_t* word, uint32_t expected, uint32_t value);

// Queues the job "Removing all ammo" (notices when it can't run).
bool removeAll();
// Gives the emptied weapons their ammo back; how many were written.
int refillEmptied();
// Gives back one weapon's ammo when it was emptied and ped is the player's.
void restoreFor(const game::Entity& ped, uint32_t weaponHash);

// The job's body (on a fiber that may wait).
void removeAllNow();
// Tests: everything back to the start of a load.
void resetForTests();
}  // namespace ammo
