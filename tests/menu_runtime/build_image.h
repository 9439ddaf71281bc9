// Programs laid out as the stand-in game but longer or shorter than the known
// build: the header the menu reads is a copy with the build's SizeOfImage.
#pragma once

#include <cstdint>
#include <cstring>

#include "builds/gamecode.h"
#include "core/hookapi.h"
#include "weapons/gameimage.h"

namespace fixture {
inline void useBuildsImageSize() {
  static uint8_t header[0x1000];
  memcpy(header, (const void*)hookapi::getGameBase(), sizeof header);
  uint32_t pe = 0;
  memcpy(&pe, header + 0x3C, 4);
  const uint32_t size = builds::kImageSize1021;
  memcpy(header + pe + 0x50, &size, 4);
  gameimage::setImageForTests(nullptr, header);
}
}  // namespace fixture
