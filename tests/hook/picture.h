// Pictures the tests read back, such as the overlay's saved shot.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {
// The picture's pixels as premultiplied 0xAARRGGBB words, rows top down.
bool readPicture(const std::wstring& path, int& w, int& h, std::vector<uint32_t>& px);
}  // namespace e2e
