// Preview names and the making of a preview's pixels.
#include <cstring>

#include "previews.h"

namespace previews {
namespace {
// Turns a texture name into a key and a form, and a decoded picture into opaque pixels for that
// form. parseName checks the fixed 31-character length before it reads single characters.
// makePixels either hands on the picture's own pixels with full alpha, or centres the picture on a
// filled box and blends it there.
constexpr char kPrefix[] = "game-preview:";
constexpr size_t kPrefixLength = 13, kNameLength = 31;
static_assert(sizeof kPrefix - 1 == kPrefixLength);

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Mixes the three colour bytes by the picture's alpha and returns an opaque pixel; the 127 rounds
// to nearest. Picture 200 at alpha 128 over canvas 37 gives (25600 + 4699 + 127) / 255 = 119, not
// 118.
uint32_t blend(uint32_t picture, uint32_t canvas) {
  const uint32_t a = picture >> 24;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t p = (picture >> shift) & 0xFF, c = (canvas >> shift) & 0xFF;
    out |= ((p * a + c * (255 - a) + 127) / 255) << shift;
  }
  return out;
}
}  // namespace

bool parseName(const char* name, uint64_t* key, bool* icon) {
  if (!name || std::strlen(name) != kNameLength || std::memcmp(name, kPrefix, kPrefixLength) != 0) return false;
  const char kind = name[kPrefixLength];
  if ((kind != 'i' && kind != 'v') || name[kPrefixLength + 1] != '/') return false;
  uint64_t value = 0;
  for (size_t i = kPrefixLength + 2; i < kNameLength; ++i) {
    const int d = hexDigit(name[i]);
    if (d < 0) return false;
    value = value << 4 | (uint64_t)d;
  }
  if (!value) return false;
  *key = value;
  *icon = kind == 'i';
  return true;
}

bool makePixels(texstore::Picture& picture, bool icon, std::vector<uint32_t>* pixels, int* width, int* height) {
  const int w = picture.width, h = picture.height;
  if (w < 1 || w > kMaxWidth || h < 1 || h > kMaxHeight || picture.pixels.size() != (size_t)w * h) return false;
  if (!icon) {
    for (uint32_t& p : picture.pixels) p |= 0xFF000000u;
    *pixels = std::move(picture.pixels);
    *width = w;
    *height = h;
    return true;
  }
  pixels->assign((size_t)kBoxWidth * kBoxHeight, kBoxColour);
  // Not negative, as the size limits equal the box: a 256x128 picture lands at left 128, top 64.
  const int left = (kBoxWidth - w) / 2, top = (kBoxHeight - h) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t& dst = (*pixels)[(size_t)(top + y) * kBoxWidth + left + x];
      dst = blend(picture.pixels[(size_t)y * w + x], dst);
    }
  *width = kBoxWidth;
  *height = kBoxHeight;
  return true;
}
}  // namespace previews
