// Whether a range of memory can be read now.
#pragma once

#include <cstddef>
#include <cstdint>

namespace carry {
// Every page of [address, address + length) committed, not guarded, readable.
bool isReadable(const void* address, size_t length);
}  // namespace carry
