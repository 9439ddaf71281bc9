// Executable slots within +-2 GiB of a target, carved from 64 KiB blocks.
#pragma once
#include <cstddef>

namespace nearmem {

constexpr size_t kSlotSize = 128;

void* allocSlot(void* target);   // nullptr when no block in range can be had
void freeSlot(void* slot);
void freeAll();

}  // namespace nearmem
