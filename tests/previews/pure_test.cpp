// Preview names and the making of a preview's pixels (pure logic).
#include <gtest/gtest.h>

#include <algorithm>

#include "hook/overlay/previews.h"

namespace {
// Checks the two steps of a preview that need no store or thread: parseName, which turns a name
// into a key and a kind, and makePixels, which turns a decoded picture into the final pixels. Both
// report refusal by returning false and hand their results back through pointers. The pixel tests
// build their pictures by hand, so each expected value can be worked out on paper.
TEST(PreviewNames, Table) {
  struct Case {
    const char* name;
    bool ok;
    uint64_t key;
    bool icon;
  };
  // Refused rows leave out key and icon, which are then zero and false and are not compared.
  const Case cases[] = {
      {"game-preview:i/0123456789abcdef", true, 0x0123456789ABCDEFull, true},
      {"game-preview:v/fedcba9876543210", true, 0xFEDCBA9876543210ull, false},
      {"game-preview:v/0000000000000001", true, 1, false},
      {"game-preview:i/0123456789ABCDEF", false},   // upper case
      {"game-preview:i/0123456789abcdeF", false},
      {"game-preview:i/0123456789abcde", false},    // 15 digits
      {"game-preview:i/0123456789abcdef0", false},  // 17 digits
      {"game-preview:x/0123456789abcdef", false},   // kind
      {"game-preview:I/0123456789abcdef", false},
      {"game-preview:i0123456789abcdef0", false},   // no "/"
      {"game-preview:i\\0123456789abcdef", false},
      {"game-preview:i/0000000000000000", false},   // zero key
      {"game-preview:i/0123456789abcdeg", false},
      {"game-preview:i/0x23456789abcdef", false},
      {"game-preview:i/ 123456789abcdef", false},
      {"Game-preview:i/0123456789abcdef", false},   // prefix is case-sensitive
      {"game-previewsi/0123456789abcdef", false},
      {"game-preview:", false},
      {"", false},
  };
  for (const Case& c : cases) {
    uint64_t key = 99;
    // Starts as the opposite of the expected value, and key starts at 99, so a parse that returns
    // true without writing them is caught.
    bool icon = !c.icon;
    EXPECT_EQ(previews::parseName(c.name, &key, &icon), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(key, c.key) << c.name;
      EXPECT_EQ(icon, c.icon) << c.name;
    }
  }
  uint64_t key;
  bool icon;
  EXPECT_FALSE(previews::parseName(nullptr, &key, &icon));
  // A NUL inside does not pass for the end of the name.
  const char embedded[] = "game-preview:i/0123456789abcdef\0x";
  EXPECT_TRUE(previews::parseName(embedded, &key, &icon));
}

texstore::Picture picture(int w, int h, uint32_t fill) {
  texstore::Picture p;
  p.width = w;
  p.height = h;
  p.pixels.assign((size_t)w * h, fill);
  return p;
}

TEST(PreviewPixels, SizeLimits) {
  struct Case {
    int w, h;
    bool ok;
  };
  // Both limits are inclusive, 512 wide and 256 high, and each is broken alone by one pixel. Zero
  // and negative sizes are refused too.
  const Case cases[] = {{1, 1, true},    {512, 256, true},  {513, 256, false}, {512, 257, false},
                        {600, 200, false}, {0, 10, false},  {10, 0, false},    {-4, 10, false}};
  for (const Case& c : cases)
    for (bool icon : {false, true}) {
      // Clamped to 0 because a negative side cast to size_t would ask for a huge buffer; the real
      // sizes are put in afterwards.
      texstore::Picture p = picture(std::max(c.w, 0), std::max(c.h, 0), 0x80112233u);
      p.width = c.w;
      p.height = c.h;
      std::vector<uint32_t> px;
      int w = -1, h = -1;
      EXPECT_EQ(previews::makePixels(p, icon, &px, &w, &h), c.ok) << c.w << "x" << c.h << " icon " << icon;
      if (c.ok) {
        EXPECT_EQ(w, icon ? 512 : c.w);
        EXPECT_EQ(h, icon ? 256 : c.h);
        EXPECT_EQ(px.size(), (size_t)w * h);
      }
    }
  // Pixels that do not match the size are refused, not read past.
  texstore::Picture truncated = picture(10, 10, 0);
  // 99 pixels for a 10 x 10 picture, one short of the 100 that its size claims.
  truncated.pixels.resize(99);
  std::vector<uint32_t> px;
  int w, h;
  EXPECT_FALSE(previews::makePixels(truncated, true, &px, &w, &h));
}

TEST(PreviewPixels, BoxedPlacesAndBlends) {
  // 300 x 150: column 106, row 53; three kinds of pixel in its first row.
  texstore::Picture p = picture(300, 150, 0xFF405060u);
  p.pixels[0] = 0x00FFFFFFu;  // transparent: canvas
  p.pixels[1] = 0xFFAABBCCu;  // opaque: picture
  p.pixels[2] = 0x80FF0000u;  // half: red (255*128 + 27*127 + 127) / 255 = 141, green 14, blue 18
  p.pixels[4] = 0x02DA0000u;  // red (218*2 + 27*253 + 127) / 255 = 28.996: rounds to 28
  p.pixels[5] = 0x025B0000u;  // red (91*2 + 27*253 + 127) / 255 = 28 exactly
  // The picture's last pixel, which must land at column 106 + 299 = 405 and row 53 + 149 = 202.
  p.pixels[(size_t)149 * 300 + 299] = 0xFF010203u;
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(previews::makePixels(p, true, &px, &w, &h));
  ASSERT_EQ(w, 512);
  ASSERT_EQ(h, 256);
  auto at = [&](int x, int y) { return px[(size_t)y * 512 + x]; };
  EXPECT_EQ(at(0, 0), 0xFF1B1C25u);
  // This and the next check lie one pixel left of and one above the picture's corner, so a
  // placement that is off by one shows.
  EXPECT_EQ(at(105, 53), 0xFF1B1C25u);
  EXPECT_EQ(at(106, 52), 0xFF1B1C25u);
  EXPECT_EQ(at(106, 53), 0xFF1B1C25u);
  EXPECT_EQ(at(107, 53), 0xFFAABBCCu);
  // Green is (0*128 + 28*127 + 127) / 255 = 14 and blue (0*128 + 37*127 + 127) / 255 = 18, both
  // rounded down.
  EXPECT_EQ(at(108, 53), 0xFF8D0E12u);
  // Pixel 3 was left at the fill colour, which is opaque and so comes through unchanged.
  EXPECT_EQ(at(109, 53), 0xFF405060u);
  EXPECT_EQ(at(110, 53), 0xFF1C1C25u);
  // 7140 / 255 is exactly 28; without the added 127 it would be 7013 / 255, which rounds down to
  // 27.
  EXPECT_EQ(at(111, 53), 0xFF1C1C25u);
  EXPECT_EQ(at(405, 202), 0xFF010203u);
  EXPECT_EQ(at(406, 202), 0xFF1B1C25u);
  EXPECT_EQ(at(405, 203), 0xFF1B1C25u);
  EXPECT_EQ(at(511, 255), 0xFF1B1C25u);
  // Odd leftovers round down: 1 x 1 lands at 255, 127.
  texstore::Picture one = picture(1, 1, 0xFF000000u);
  ASSERT_TRUE(previews::makePixels(one, true, &px, &w, &h));
  // (512 - 1) / 2 = 255 and (256 - 1) / 2 = 127 in whole numbers; the two checks below find canvas
  // right next to it.
  EXPECT_EQ(px[(size_t)127 * 512 + 255], 0xFF000000u);
  EXPECT_EQ(px[(size_t)127 * 512 + 256], 0xFF1B1C25u);
  EXPECT_EQ(px[(size_t)128 * 512 + 255], 0xFF1B1C25u);
}

TEST(PreviewPixels, PlainKeepsSizeAndBecomesOpaque) {
  texstore::Picture p = picture(3, 2, 0);
  // Alphas from 0 to 255 all become 255 with the colour kept, so even a fully transparent white
  // pixel turns solid white. No canvas colour is mixed in.
  p.pixels = {0x00000000u, 0x00FFFFFFu, 0x80123456u, 0xFF654321u, 0x01ABCDEFu, 0x7F000001u};
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(previews::makePixels(p, false, &px, &w, &h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(px, (std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu, 0xFF123456u, 0xFF654321u, 0xFFABCDEFu,
                                       0xFF000001u}));
}
}  // namespace
