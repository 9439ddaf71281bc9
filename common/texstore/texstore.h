// Reader of the game's UI texture store (RDS5 container, ETPF texture index).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace texstore {

// A decoded picture: width x height pixels, row-major from the top row,
// each 0xAARRGGBB (in memory: blue, green, red, alpha), alpha not premultiplied.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// Opens and indexes the store once per module; later calls return true and ignore the path.
bool open(const std::wstring& path, std::string* error);
bool isOpen();
// Key of a picture name: A-Z lower-cased, MurmurHash3 x64-128, seed 0, first word.
uint64_t textureKey(const std::string& name);
bool has(uint64_t key);
// Decodes mip 0 of the texture; downscale 1 is full size, F > 1 divides both sides by F.
bool decode(uint64_t key, Picture* picture, int downscale, std::string* error);

}  // namespace texstore
