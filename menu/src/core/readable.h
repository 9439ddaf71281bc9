// Whether a range of memory can be read now, and the guarded copy every read
// and write of game memory goes through.
#pragma once

#include <cstddef>
#include <cstdint>

namespace carry {
// Every page of [address, address + length) committed, not guarded, readable.
bool isReadable(const void* address, size_t length);
// Copies count bytes behind a fault guard, each aligned 8- and 4-byte value in
// one access (game threads use them meanwhile); false when the copy faulted.
bool guardedCopy(const void* source, void* destination, size_t count);
}  // namespace carry
