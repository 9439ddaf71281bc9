// Preview textures from a fixture UI store in a game folder named by
// TORVALEN_GAME_DIR, opened by the running painter thread.
#include <gtest/gtest.h>
#include <windows.h>

#include "gamedir.h"
#include "overlay.h"
#include "painter.h"
#include "previews.h"
#include "tests/gamedir/testfiles.h"
#include "tests/previews/storefixture.h"
#include "tests/previews/testlog.h"
#include "textures.h"
#include "torvalen.h"

namespace {
// Builds a small texture store on disk, points the process at it and follows preview names through
// createTexture to decoded pixels. The store and its state are shared by the whole process, so
// order matters: the first test must see the store not yet asked for, and it starts the painter
// thread that opens it. The tests after it rely on the store being open and get their ids at once.
// Expected pixels come from the pictures that the fixture builder hands back.
constexpr uint64_t kBoxKey = 0x00000000000abc01, kWideKey = 0x0a02, kFullKey = 0x0a03, kOddFormatKey = 0x0a04,
                   kSmallKey = 0x0a06, kAbsentKey = 0x0a05;
const char* const kBoxI = "game-preview:i/00000000000abc01";
const char* const kBoxV = "game-preview:v/00000000000abc01";

// Indexed by position in the list given to buildStore: 0 is the 300 x 150 picture, 2 the 512 x 256
// one and 4 the 20 x 10 one.
std::vector<std::vector<uint32_t>> pictures;  // decoded fixture pictures, in store order
std::wstring root;
uint64_t startMark = 0;

// Blocks in three kinds along the diagonals: transparent, opaque, part-transparent.
pvfix::BlockColour mixed(uint32_t bx, uint32_t by) {
  // Colour parts are kept to 7 bits. Block (1,0) gets r 1, g 0, b 3 and, as its coordinates add up
  // to 1, falls in the opaque case.
  const unsigned r = bx & 127, g = by & 127, b = (bx * 3 + by) & 127;
  switch ((bx + by) % 3) {
    case 0: return {r, g, b, 0, 0};
    case 1: return {r, g, b, 127, 1};
    default: return {r, g, b, 64, 1};
  }
}

// Runs once before the first test. The folder variable is set and the store written here, so both
// are in place before a test asks for a preview.
class Store : public ::testing::Environment {
 public:
  void SetUp() override {
    root = testfiles::freshFolder(L"previews");
    const std::wstring hook = root + L"\\mods", game = root + L"\\game";
    testfiles::makeFolders(hook);
    const std::string bytes = pvfix::buildStore({{kBoxKey, 300, 150, mixed},
                                                 {kWideKey, 600, 200, mixed},
                                                 {kFullKey, 512, 256, mixed},
                                                 {kOddFormatKey, 16, 16, mixed, 28},
                                                 {kSmallKey, 20, 10, mixed}},
                                                &pictures);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(testfiles::writeFile(game + gamedir::kUiStoreSuffix, bytes));
    testfiles::setEnv(L"TORVALEN_GAME_DIR", &game);
    core::adopt(GetModuleHandleW(nullptr), hook);
    startMark = pvlog::mark();
  }
  // The store stays open for the process, so its file may outlive the folder's removal.
  void TearDown() override { testfiles::removeTree(root); }
};
// Registered while globals are initialised, before the tests run; googletest takes ownership and
// deletes the object.
const auto* env = ::testing::AddGlobalTestEnvironment(new Store);

// The condition is tested before the clock, so it is checked at least once even with ms at 0.
// False means that the time ran out.
bool waitFor(const std::function<bool()>& done, DWORD ms = 10000) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (!done()) {
    if (GetTickCount64() >= end) return false;
    Sleep(5);
  }
  return true;
}

// Pads the key to 16 lower-case digits, the only form that is accepted. The name takes 31
// characters and its NUL, which fits the 40.
std::string previewName(char kind, uint64_t key) {
  char name[40];
  snprintf(name, sizeof name, "game-preview:%c/%016llx", kind, (unsigned long long)key);
  return name;
}

// The texture's pixels through the decode thread.
bool preloaded(int id, overlay::Pixels& out) {
  preloadTextures(&id, 1);
  if (!waitFor([&] {
        const overlay::TextureState s = overlay::textureState(id);
        // Not decoding is not enough: that may also be true before the decode thread has picked
        // the texture up. One of the two outcomes must be there as well.
        return !s.decoding && (s.hasDecoded || s.failed);
      }))
    return false;
  return overlay::texturePixels(id, out);
}

// Only the alpha byte changes; the colour is not blended with anything.
std::vector<uint32_t> opaque(std::vector<uint32_t> px) {
  for (uint32_t& p : px) p |= 0xFF000000u;
  return px;
}

TEST(Previews, FirstRequestWaitsUntilThePainterOpensTheStore) {
  // Malformed names are refused without asking for the store.
  for (const char* bad : {"game-preview:i/00000000000ABC01", "game-preview:x/00000000000abc01",
                          "game-preview:i00000000000abc01", "game-preview:i/0000000000abc01",
                          "game-preview:i/000000000000abc01", "game-preview:v/0000000000000000"})
    EXPECT_EQ(createTexture(bad), -1) << bad;
  EXPECT_EQ(previews::state(), previews::NotAsked);

  // -2 means "not yet, ask again" and -1 means refused. This first well-formed name is what moves
  // the state from NotAsked to Asked.
  EXPECT_EQ(createTexture(kBoxI), -2);
  EXPECT_EQ(previews::state(), previews::Asked);
  EXPECT_EQ(createTexture(kBoxV), -2);
  // Even a key that is not in the store gets -2 here, as nothing can be looked up before the store
  // is open. The same name gives -1 further down.
  EXPECT_EQ(createTexture(previewName('v', kAbsentKey).c_str()), -2);
  EXPECT_EQ(pvlog::count(startMark, "previews: "), 0);

  overlay::startThread();
  ASSERT_TRUE(waitFor([] { return previews::state() != previews::Asked; }));
  EXPECT_EQ(previews::state(), previews::Open);
  EXPECT_EQ(pvlog::count(startMark, "previews: opened the game's UI texture store"), 1);

  const int boxed = createTexture(kBoxI);
  ASSERT_GE(boxed, 0);
  // The same name gives the same id again, while the "v" form of the same key is a separate
  // texture.
  EXPECT_EQ(createTexture(kBoxI), boxed);
  const int plain = createTexture(kBoxV);
  ASSERT_GE(plain, 0);
  EXPECT_NE(plain, boxed);
  EXPECT_EQ(createTexture(previewName('i', kAbsentKey).c_str()), -1);
  EXPECT_EQ(createTexture(previewName('v', kAbsentKey).c_str()), -1);
  EXPECT_EQ(createTexture("game-preview:i/00000000000ABC01"), -1);
  // Still one opening, and a texture from pixels is unaffected.
  Sleep(300);
  // The pause above gives a second opening time to show up in the log.
  EXPECT_EQ(pvlog::count(startMark, "previews: opened"), 1);
  const unsigned int px[4] = {1, 2, 3, 4};
  EXPECT_GE(createTextureFromPixels(px, 2, 2), 0);
}

TEST(Previews, BoxedPictureSitsAtTheCanvasCentre) {
  const int id = createTexture(kBoxI);
  ASSERT_GE(id, 0);
  overlay::Pixels p;
  ASSERT_TRUE(preloaded(id, p));
  ASSERT_EQ(p.w, 512);
  ASSERT_EQ(p.h, 256);
  const std::vector<uint32_t>& pic = pictures[0];
  const uint32_t canvas = 0xFF1B1C25u;
  int wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 512; ++x) {
      // The picture is centred: (512 - 300) / 2 = 106 and (256 - 150) / 2 = 53, so it ends before
      // column 406 and row 203.
      const bool inside = x >= 106 && x < 406 && y >= 53 && y < 203;
      const uint32_t want = inside ? pvfix::blendOver(pic[(size_t)(y - 53) * 300 + (x - 106)], canvas) : canvas;
      // Mismatches are counted, so a fault gives one failure and not up to 131072 of them.
      wrong += (*p.px)[(size_t)y * 512 + x] != want;
    }
  EXPECT_EQ(wrong, 0);
  // Block (0,0) is transparent: the canvas; block (1,0) opaque: its own colour.
  EXPECT_EQ((*p.px)[(size_t)53 * 512 + 106], canvas);
  // Column 110 is 106 + 4, the first pixel of block (1,0). Its 7-bit parts 1, 0, 3 are doubled and
  // get the low bit 1, which gives 3, 1, 7.
  EXPECT_EQ((*p.px)[(size_t)53 * 512 + 110], 0xFF030107u);
}

TEST(Previews, PlainPictureKeepsItsSizeAndIsOpaque) {
  const int id = createTexture(kBoxV);
  ASSERT_GE(id, 0);
  overlay::Pixels p;
  ASSERT_TRUE(overlay::texturePixels(id, p));  // decoded on this thread
  ASSERT_EQ(p.w, 300);
  ASSERT_EQ(p.h, 150);
  EXPECT_EQ(*p.px, opaque(pictures[0]));
}

// At 512 x 256 the picture covers the whole canvas with no margin, so the two kinds differ only in
// their pixels: boxed is blended over the canvas colour, plain just has its alpha set.
TEST(Previews, LargestPictureIsTakenInBothKinds) {
  overlay::Pixels boxed, plain;
  ASSERT_TRUE(preloaded(createTexture(previewName('i', kFullKey).c_str()), boxed));
  ASSERT_TRUE(preloaded(createTexture(previewName('v', kFullKey).c_str()), plain));
  ASSERT_EQ(boxed.w, 512);
  ASSERT_EQ(boxed.h, 256);
  ASSERT_EQ(plain.w, 512);
  ASSERT_EQ(plain.h, 256);
  EXPECT_EQ(*plain.px, opaque(pictures[2]));
  std::vector<uint32_t> want(pictures[2]);
  for (uint32_t& px : want) px = pvfix::blendOver(px, 0xFF1B1C25u);
  EXPECT_EQ(*boxed.px, want);
}

TEST(Previews, SoftwarePainterCacheDecodesTheBoxedForm) {
  const int id = createTexture(previewName('i', kSmallKey).c_str());
  ASSERT_GE(id, 0);
  overlay::Pixels p;
  // Goes through softTexture, not the decode thread or texturePixels, and must give the same boxed
  // canvas.
  ASSERT_TRUE(overlay::softTexture(id, p));
  ASSERT_EQ(p.w, 512);
  ASSERT_EQ(p.h, 256);
  // 20 x 10 at column 246, row 123; its block (1,0) is opaque.
  EXPECT_EQ((*p.px)[(size_t)123 * 512 + 245], 0xFF1B1C25u);
  // Index 4 is the fifth pixel of the top row, the first one of block (1,0), and lands at column
  // 246 + 4 = 250.
  EXPECT_EQ((*p.px)[(size_t)123 * 512 + 250], pictures[4][4]);
  // Full alpha is what lets the line above compare with the stored pixel without blending.
  EXPECT_EQ(pictures[4][4] >> 24, 0xFFu);
}

TEST(Previews, FailedDecodingLeavesTheTextureWithoutPixels) {
  struct Case {
    uint64_t key;
    const char* error;
    bool viaDecodeThread;
  };
  // One case fails on its size, as 600 is wider than 512, and the other on its format. They also
  // take different routes: the decode thread and a direct call on this thread.
  const Case cases[] = {{kWideKey, "unexpected preview dimensions", true},
                        {kOddFormatKey, "unsupported texture format (DXGI 28)", false}};
  for (const Case& c : cases) {
    const std::string name = previewName('i', c.key);
    const int id = createTexture(name.c_str());
    // An id is given out although the picture cannot be used: size and format only count once it
    // is decoded.
    ASSERT_GE(id, 0) << name;  // the key is in the store
    const uint64_t mark = pvlog::mark();
    overlay::Pixels p;
    EXPECT_FALSE(c.viaDecodeThread ? preloaded(id, p) : overlay::texturePixels(id, p)) << name;
    char line[128];
    snprintf(line, sizeof line, "previews: %016llX: %s", (unsigned long long)c.key, c.error);
    EXPECT_EQ(pvlog::count(mark, line), 1) << line;
    EXPECT_EQ(pvlog::count(mark, "overlay: could not decode texture " + std::to_string(id)), 1);
    const overlay::TextureState s = overlay::textureState(id);
    EXPECT_TRUE(s.failed);
    EXPECT_FALSE(s.hasDecoded);
    // A failure sticks to the name: asking again gives -1, not the old id.
    EXPECT_EQ(createTexture(name.c_str()), -1) << name;
    // The other kind is a texture of its own, not yet tried.
    EXPECT_GE(createTexture(previewName('v', c.key).c_str()), 0);
  }
}
}  // namespace
