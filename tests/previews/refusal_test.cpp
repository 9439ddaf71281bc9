// A game folder without a readable UI store: the first preview request waits,
// opening fails once, every later preview is refused and picture files still load.
#include <gtest/gtest.h>
#include <windows.h>

#include "gamedir.h"
#include "previews.h"
#include "tests/gamedir/testfiles.h"
#include "tests/previews/testlog.h"
#include "textures.h"
#include "torvalen.h"

namespace {
#ifdef PREVIEWS_BAD_STORE
const char* const kReason = "not an RDS5 texture store";
#else
const char* const kReason = "ttdb_ui.ttpf not found (set TORVALEN_GAME_DIR)";
#endif

// A 2 x 2 24-bit BMP: red, green / blue, white (rows stored bottom-up).
std::string bmp2x2() {
  const unsigned char bytes[] = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                                     // file header
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,          // info header
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                     //
      255, 0, 0, 255, 255, 255, 0, 0,                                                     // blue, white
      0, 0, 255, 0, 255, 0, 0, 0};                                                        // red, green
  return std::string((const char*)bytes, sizeof bytes);
}

TEST(PreviewRefusals, OpeningFailsOnceAndPicturesStillLoad) {
  const std::wstring root = testfiles::freshFolder(L"previews-refused");
  const std::wstring hook = root + L"\\mods", game = root + L"\\game";
  testfiles::makeFolders(hook);
  testfiles::makeFolders(game);
#ifdef PREVIEWS_BAD_STORE
  ASSERT_TRUE(testfiles::writeFile(game + gamedir::kUiStoreSuffix, std::string(64, 'x')));
#endif
  testfiles::setEnv(L"TORVALEN_GAME_DIR", &game);
  core::adopt(GetModuleHandleW(nullptr), hook);
  ASSERT_TRUE(testfiles::writeFile(hook + L"\\pic.bmp", bmp2x2()));
  const uint64_t mark = pvlog::mark();

  EXPECT_EQ(createTexture("game-preview:i/0123456789abcdef"), -2);
  EXPECT_EQ(createTexture("game-preview:v/0123456789abcdef"), -2);
  previews::openStore();  // the painter's turn
  EXPECT_EQ(previews::state(), previews::Failed);
  const std::string line = std::string("previews: ") + kReason + "; local previews still available";
  EXPECT_EQ(pvlog::count(mark, line), 1) << line;

  for (const char* name : {"game-preview:i/0123456789abcdef", "game-preview:v/0123456789abcdef",
                           "game-preview:i/0000000000000001", "game-preview:i/0123456789ABCDEF"})
    EXPECT_EQ(createTexture(name), -1) << name;
  // Final: later turns neither retry nor log again.
  previews::openStore();
  EXPECT_EQ(previews::state(), previews::Failed);
  EXPECT_EQ(pvlog::count(mark, "previews: "), 1);

  const int pic = createTexture("pic.bmp");
  ASSERT_GE(pic, 0);
  preloadTextures(&pic, 1);
  const ULONGLONG end = GetTickCount64() + 10000;
  while (GetTickCount64() < end && !overlay::textureState(pic).hasDecoded && !overlay::textureState(pic).failed)
    Sleep(5);
  overlay::Pixels p;
  ASSERT_TRUE(overlay::textureState(pic).hasDecoded);
  ASSERT_TRUE(overlay::texturePixels(pic, p));
  ASSERT_EQ(p.w, 2);
  ASSERT_EQ(p.h, 2);
  EXPECT_EQ(*p.px, (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
  testfiles::removeTree(root);
}
}  // namespace
