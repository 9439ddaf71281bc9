// Reading a mapped PE image's headers through a reader (free of Windows).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pe {
using ReadFn = bool (*)(void* ctx, uint64_t addr, void* out, size_t len);

struct Section {
  std::string name;
  uint32_t virtualAddress;
  uint32_t virtualSize;
  uint32_t characteristics;
};
struct Dir {
  uint32_t rva;
  uint32_t size;
};
struct Image {
  uint32_t timeDateStamp = 0;
  uint32_t sizeOfImage = 0;
  Dir exception{};  // data directory 3
  Dir debug{};      // data directory 6
  std::vector<Section> sections;
};

// Reads the headers of the 64-bit image mapped at base; false when they are
// not readable or not a PE32+ image.
bool read(ReadFn rd, void* ctx, uint64_t base, Image* out);
// The section named exactly name, or null.
const Section* section(const Image& img, const char* name);
}  // namespace pe
