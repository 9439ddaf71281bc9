// A UI texture store for the preview tests: BC7 pictures of solid 4x4 blocks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pvfix {
// A block's colour: 7-bit channels and the p-bit; its pixels are (v << 1) | p.
struct BlockColour {
  unsigned r, g, b, a, p;
};

struct Tex {
  uint64_t key;
  uint32_t width, height;
  std::function<BlockColour(uint32_t bx, uint32_t by)> colour;
  unsigned format = 98;  // BC7
};

// The store's bytes; picture i's decoded pixels (0xAARRGGBB) go to (*pictures)[i].
std::string buildStore(const std::vector<Tex>& texs, std::vector<std::vector<uint32_t>>* pictures);

// The boxed preview's blend of one pixel over the canvas.
uint32_t blendOver(uint32_t picture, uint32_t canvas);
}  // namespace pvfix
