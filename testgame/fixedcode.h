// Code at the known build's fixed addresses that the menu calls directly:
// one table of (offset from the image start, what goes there).
#pragma once

#include <cstdint>

namespace fixedcode {
struct Entry {
  uint32_t rva;
  const char* name;
  void* target;  // the stand-in's function the bytes there jump to
};
// The table (count in *n).
const Entry* table(int* n);
// Writes each entry's jump into this image; false when one lies outside it.
bool place();
}  // namespace fixedcode
