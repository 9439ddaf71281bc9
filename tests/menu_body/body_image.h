// A reserved image of the known build's size, its header as the build's,
// the stand-in's body-shape routines placed in it.
#pragma once
#include <cstdint>

namespace bodytest {
constexpr uint32_t kSize = 0x0B06D000, kStamp = 0x6AF783D4;
extern uint8_t* image;
// The header with these words (an image of the known build by default).
void header(uint32_t stamp = kStamp, uint32_t size = kSize, int32_t lfanew = 0x80);
// Reserved once; the header and the routines written afresh each call.
void makeImage();
uint8_t* routine(int index);
}  // namespace bodytest
