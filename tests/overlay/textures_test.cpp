// Textures: creation, pixels, decoding (PNG, JPEG, damaged, oversized),
// release, the decode thread and the trim.
#include <gtest/gtest.h>

#include <d2d1.h>

#include <fstream>

#include "overlay.h"
#include "testkit.h"
#include "textures.h"
#include "torvalen.h"

using namespace overlay;

namespace {
// Creates textures from files and from memory, has them decoded, and checks pixels, state flags
// and log lines against known pictures. The sample files are written once, on the first call of
// files(), and shared by the tests. Creating a file texture needs just an existing file; its
// contents are judged when softTexture decodes it, so a bad picture still gets an id. Ids, their
// state and the captured log outlast a single test, so tests clear the log before counting lines.
// Releasing a texture or dropping a module's textures takes full effect in textureHousekeeping.
struct Files {
  std::wstring dir, png, jpg, big, huge, damaged, text;
  Files() {
    dir = testkit::freshDir(L"textures");
    png = dir + L"\\quad.png";
    jpg = dir + L"\\grey.jpg";
    big = dir + L"\\big.png";
    huge = dir + L"\\huge.png";
    damaged = dir + L"\\damaged.png";
    text = dir + L"\\notes.png";
    // 4 x 4: red, green, blue, half-transparent white quarters.
    testkit::writePicture(png, GUID_ContainerFormatPng, 4, 4, [](int x, int y) {
      // The halves of the row and column give the quarter: (3, 0) is 0 * 2 + 1 = 1, green, and (0,
      // 3) is 1 * 2 + 0 = 2, blue.
      const int q = (y / 2) * 2 + x / 2;
      // The last word is premultiplied: white at alpha 0x80 has 0x80 in its colour channels too.
      const uint32_t c[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80808080};
      return c[q];
    });
    testkit::writePicture(jpg, GUID_ContainerFormatJpeg, 16, 16, [](int, int) { return 0xFF808080u; });
    testkit::writePicture(big, GUID_ContainerFormatPng, 4096, 2048, [](int x, int) { return x < 2048 ? 0xFF102030u : 0xFFFFFFFFu; });
    // Two rows keep the file small, so it is the width of 8193 that gets it refused.
    testkit::writePicture(huge, GUID_ContainerFormatPng, 8193, 2, [](int, int) { return 0xFF000000u; });
    // A PNG whose data is cut off and scrambled after its header.
    std::ifstream in(testkit::narrow(png), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    bytes.resize(bytes.size() / 2);
    // A PNG's signature and IHDR chunk take 8 + 25 = 33 bytes. Starting at byte 40 leaves the
    // picture's size readable, so the failure has to come from the data behind it.
    for (size_t i = 40; i < bytes.size(); ++i) bytes[i] = (char)(bytes[i] ^ 0x5A);
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a test opens the file.
    std::ofstream(testkit::narrow(damaged), std::ios::binary) << bytes;
    std::ofstream(testkit::narrow(text)) << "not a picture";
  }
};
Files& files() {
  static Files f;
  return f;
}

bool decoded(int id, Pixels& p) { return softTexture(id, p); }
}  // namespace

TEST(Textures, CreateFromFileNamesAndPaths) {
  Files& f = files();
  const int a = createTexture("quad.png");  // relative to the hook folder
  ASSERT_GE(a, 0);
  EXPECT_EQ(createTexture("quad.png"), a);
  // The bare name and the full path lead to one file and must give one id; otherwise the picture
  // would be held twice.
  EXPECT_EQ(createTexture(testkit::narrow(f.png).c_str()), a);
  EXPECT_EQ(createTexture(nullptr), -1);
  testkit::clearLog();
  EXPECT_EQ(createTexture("missing.png"), -1);
  EXPECT_EQ(testkit::logCount("createTexture: no file missing.png"), 1);
  // Preview names: malformed ones are refused; a well-formed one waits for
  // the game's texture store.
  EXPECT_EQ(createTexture("game-preview:i/00000000000000AB"), -1);
  // Differs from the name below in the letter before the slash alone, so that letter is checked as
  // well as the digits.
  EXPECT_EQ(createTexture("game-preview:x/00000000000000ab"), -1);
  EXPECT_EQ(createTexture("game-preview:v/00000000000000ab"), -2);
}

// A plugin that asks for a missing picture every frame: one line per path;
// the picture is taken once it is there.
TEST(Textures, AMissingFileIsLoggedOncePerPath) {
  Files& f = files();
  testkit::clearLog();
  const std::wstring later = f.dir + L"\\later.png";
  DeleteFileW(later.c_str());
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(createTexture("later.png"), -1);
    EXPECT_EQ(createTexture(testkit::narrow(later).c_str()), -1);  // the same path, written whole
    EXPECT_EQ(createTexture("other.png"), -1);
  }
  EXPECT_EQ(testkit::logCount("createTexture: no file later.png"), 1);
  // The miss is remembered by the resolved path, not by the spelling: the bare name came first and
  // was logged, so the full path adds no line of its own.
  EXPECT_EQ(testkit::logCount("createTexture: no file " + testkit::narrow(later)), 0);
  EXPECT_EQ(testkit::logCount("createTexture: no file other.png"), 1);
  EXPECT_EQ(testkit::logLines().size(), 2u);
  ASSERT_TRUE(CopyFileW(f.png.c_str(), later.c_str(), FALSE));
  // A miss must not be final: the file is looked for again although its absence was already
  // logged.
  const int id = createTexture("later.png");
  EXPECT_GE(id, 0);
  setPainterImaging(testkit::wic());
  Pixels p;
  EXPECT_TRUE(decoded(id, p));
  DeleteFileW(later.c_str());
}

TEST(Textures, DecodesPngAndJpeg) {
  setPainterImaging(testkit::wic());
  const int a = createTexture(testkit::narrow(files().png).c_str());
  Pixels p;
  ASSERT_TRUE(decoded(a, p));
  ASSERT_EQ(p.w, 4);
  ASSERT_EQ(p.h, 4);
  // This refers into the vector that p shares, so it is used up before p is filled again for the
  // JPEG, which may free that vector.
  const auto& px = *p.px;
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[3], 0xFF00FF00u);
  EXPECT_EQ(px[12], 0xFF0000FFu);
  // PNG stores colour without alpha multiplied in, so dividing and multiplying again can round a
  // channel by one.
  EXPECT_LE(testkit::distance(px[15], 0x80808080u), 1);
  const int j = createTexture(testkit::narrow(files().jpg).c_str());
  ASSERT_TRUE(decoded(j, p));
  EXPECT_EQ(p.w, 16);
  EXPECT_LE(testkit::distance((*p.px)[17], 0xFF808080u), 3);
  const int b = createTexture(testkit::narrow(files().big).c_str());
  ASSERT_TRUE(decoded(b, p));
  EXPECT_EQ(p.w, 4096);
  // Columns 100 and 4000 lie on either side of the colour change at 2048, which also shows that
  // the wide picture was not scaled down.
  EXPECT_EQ((*p.px)[100], 0xFF102030u);
  EXPECT_EQ((*p.px)[4000], 0xFFFFFFFFu);
}

TEST(Textures, DamagedOversizedAndNonPicturesAreRefused) {
  setPainterImaging(testkit::wic());
  for (const std::wstring* path : {&files().damaged, &files().huge, &files().text}) {
    const int id = createTexture(testkit::narrow(*path).c_str());
    ASSERT_GE(id, 0);
    testkit::clearLog();
    Pixels p;
    EXPECT_FALSE(decoded(id, p)) << testkit::narrow(*path);
    EXPECT_EQ(testkit::logCount("overlay: could not decode texture " + std::to_string(id)), 1);
    EXPECT_TRUE(textureState(id).failed);
    // A failed picture is not tried again until it is released.
    testkit::clearLog();
    EXPECT_FALSE(decoded(id, p));
    EXPECT_EQ(testkit::logCount("could not decode"), 0);
  }
}

TEST(Textures, PixelsAndTheirChecks) {
  std::vector<unsigned int> px(8 * 4, 0xFF00FF00);
  EXPECT_EQ(createTextureFromPixels(nullptr, 8, 4), -1);
  EXPECT_EQ(createTextureFromPixels(px.data(), 0, 4), -1);
  // The buffer holds 32 pixels, far fewer than 8193, so the size has to be refused before any
  // pixel is read.
  EXPECT_EQ(createTextureFromPixels(px.data(), 8193, 1), -1);
  const int id = createTextureFromPixels(px.data(), 8, 4);
  ASSERT_GE(id, 0);
  Pixels p;
  ASSERT_TRUE(decoded(id, p));
  EXPECT_EQ((*p.px)[5], 0xFF00FF00u);

  std::vector<unsigned int> red(2 * 2, 0xFFFF0000);
  EXPECT_EQ(setTexturePixels(id, nullptr, 2, 2), 0);
  EXPECT_EQ(setTexturePixels(id, red.data(), 2, 8193), 0);
  EXPECT_EQ(setTexturePixels(9999, red.data(), 2, 2), 0);
  // A texture made from a file does not take pixels from memory, even though its id is valid.
  EXPECT_EQ(setTexturePixels(createTexture("quad.png"), red.data(), 2, 2), 0);
  EXPECT_EQ(setTexturePixels(id, red.data(), 2, 2), 1);
  ASSERT_TRUE(decoded(id, p));  // the stale cache entry is replaced
  EXPECT_EQ(p.w, 2);
  EXPECT_EQ((*p.px)[0], 0xFFFF0000u);
}

TEST(Textures, PixelsOfAnUnloadedModuleAreFreed) {
  // This program made them; another module's drop leaves them alone.
  std::vector<unsigned int> px(64 * 64, 0xFF0000FF);
  const int id = createTextureFromPixels(px.data(), 64, 64);
  ASSERT_GE(id, 0);
  // A weak pointer watches the pixels without keeping them alive. The block below ends the life of
  // p for the same reason: its shared pointer would keep them from expiring.
  std::weak_ptr<const std::vector<uint32_t>> held;
  {
    Pixels p;
    ASSERT_TRUE(decoded(id, p));  // the software cache shares the source
    held = p.px;
  }
  overlay::dropTexturesOf(GetModuleHandleW(L"kernel32.dll"));
  textureHousekeeping();
  EXPECT_TRUE(textureState(id).hasSource);
  EXPECT_FALSE(held.expired());

  // A null name gives the module of this program, the one that created the texture. The source
  // goes at once, while the vector is checked after housekeeping, because the software cache
  // shares it.
  overlay::dropTexturesOf(GetModuleHandleW(nullptr));
  EXPECT_FALSE(textureState(id).hasSource);
  textureHousekeeping();
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(setTexturePixels(id, px.data(), 64, 64), 0);
}

TEST(Textures, ReleasedTextureDecodesAgain) {
  setPainterImaging(testkit::wic());
  const int id = createTexture(testkit::narrow(files().png).c_str());
  Pixels p;
  ASSERT_TRUE(decoded(id, p));
  releaseTexture(id);
  releaseTexture(-5);
  releaseTexture(1 << 20);
  EXPECT_TRUE(textureState(id).released);
  // releaseTexture just marks the texture; housekeeping carries the release out and clears the
  // mark, after which the file can be decoded afresh.
  textureHousekeeping();
  EXPECT_FALSE(textureState(id).released);
  ASSERT_TRUE(decoded(id, p));
  EXPECT_EQ((*p.px)[0], 0xFFFF0000u);
}

TEST(Textures, PreloadQueuesAtMost64AndDecodesAhead) {
  // 100 file textures: 64 are queued, the decode thread fills them.
  std::vector<int> ids;
  for (int i = 0; i < 100; ++i) {
    const std::wstring path = files().dir + L"\\p" + std::to_wstring(i) + L".png";
    testkit::writePicture(path, GUID_ContainerFormatPng, 2, 2, [](int, int) { return 0xFF112233u; });
    ids.push_back(createTexture(testkit::narrow(path).c_str()));
  }
  std::vector<unsigned int> px(4, 1);
  const int fromPixels = createTextureFromPixels(px.data(), 2, 2);
  // Placed first, the pixel texture would use up one of the 64 places if it were queued by
  // mistake. The files then sit at 1 to 100, and 1 to 64 are taken.
  ids.insert(ids.begin(), fromPixels);
  preloadTextures(nullptr, 3);
  preloadTextures(ids.data(), 0);
  preloadTextures(ids.data(), (int)ids.size());
  EXPECT_FALSE(textureState(fromPixels).decoding);
  int queued = 0;
  // The thread may finish pictures while this loop runs, so a finished one counts as queued too.
  for (int id : ids) queued += textureState(id).decoding || textureState(id).hasDecoded;
  EXPECT_EQ(queued, 64);
  for (int i = 0; i < 200 && decodeQueueSize() > 0; ++i) Sleep(10);
  // An empty queue need not mean that the last picture taken from it is finished, hence the extra
  // wait.
  Sleep(50);
  int done = 0;
  for (int id : ids) done += textureState(id).hasDecoded;
  EXPECT_EQ(done, 64);
  overlay::stopDecoder();
  overlay::stopDecoder();  // not running: returns at once
  // After a stop the next preload starts a new thread.
  preloadTextures(&ids[80], 1);
  for (int i = 0; i < 200 && !textureState(ids[80]).hasDecoded; ++i) Sleep(10);
  EXPECT_TRUE(textureState(ids[80]).hasDecoded);
  overlay::stopDecoder();
}

TEST(Textures, TrimKeepsWhatThisPaintShows) {
  ID2D1Factory* d2d = nullptr;
  ASSERT_HRESULT_SUCCEEDED(
      D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr, (void**)&d2d));
  D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_SOFTWARE, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
  ID2D1DCRenderTarget* rt = nullptr;
  ASSERT_HRESULT_SUCCEEDED(d2d->CreateDCRenderTarget(&props, &rt));
  std::vector<unsigned int> px(4, 0xFFFFFFFF);
  std::vector<int> ids;
  for (int i = 0; i < 70; ++i) ids.push_back(createTextureFromPixels(px.data(), 2, 2));
  nextPaint();
  for (int i = 0; i < 65; ++i) ASSERT_NE(textureBitmap(rt, ids[i]), nullptr);
  // A lower bound, since textures of earlier tests may still hold data.
  EXPECT_GE(texturesHoldingData(), 65u);  // all shown in this paint stay
  nextPaint();
  // The second paint shows 1 to 64 and then 65, which makes 65 textures. That leaves ids[0] as the
  // one of this group painted before but not now, so it is the one to go.
  for (int i = 1; i < 65; ++i) textureBitmap(rt, ids[i]);
  textureBitmap(rt, ids[65]);
  EXPECT_LE(texturesHoldingData(), 65u);
  EXPECT_FALSE(textureState(ids[0]).hasBitmap);  // the least recently painted went
  EXPECT_TRUE(textureState(ids[65]).hasBitmap);
  rt->Release();
  d2d->Release();
}
