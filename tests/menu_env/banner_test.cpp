// The banner block, page titles, heading letters and the holiday banner as
// draw lists (the hook double records every picture, rectangle and text), in
// the data folder of this test program with pictures made per case.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/text.h"
#include "core/updates.h"
#include "hook_double.h"
#include "ui/banner.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"
#include "ui/holiday.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/theme.h"

namespace {
// Place and width as fractions of the screen: 0.25 of 1920 is 480 pixels.
const float kX = 0.03f, kY = 0.07f, kW = 0.25f;
// Turns a height fraction into the width fraction of the same number of pixels: a square 0.1 high
// is 0.05625 wide. It holds for the 1920 x 1080 that SetUp gives to the drawing.
const float kRatio = 1080.0f / 1920.0f;  // H / W

// No separator is added, so the data folder's path has to end with one.
std::wstring data(const char* rel) { return util::dataFolder() + util::toWide(rel); }

// Makes the parent folders as well, so that a case can write into a folder SetUp has just removed.
// A failed ASSERT leaves only this helper; the test that called it goes on.
void writeBytes(const std::wstring& path, const std::string& bytes) {
  const size_t slash = path.find_last_of(L'\\');
  // Starts at index 3 to pass over the drive's "C:\". For C:\a\b\f.txt it makes C:\a, then C:\a\b;
  // the call fails for a folder that is already there, which does no harm.
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos && at <= slash; at = path.find(L'\\', at + 1))
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// A PNG's signature and header chunk with the given size (the double's
// textures never look further).
void writePng(const std::wstring& path, uint32_t w, uint32_t h) {
  std::string b = "\x89PNG\r\n\x1a\n";
  // The length is given because the zero bytes would otherwise end the string: four bytes for the
  // chunk length 13, then the chunk's name.
  b += std::string("\0\0\0\x0dIHDR", 8);
  // Width, then height, each with the highest byte first: 1024 becomes 00 00 04 00.
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b += char((v >> s) & 0xFF);
  b += std::string("\x08\x06\0\0\0", 5);
  writeBytes(path, b);
}

// Goes depth first, because Windows removes only empty folders. A folder that does not exist gives
// no search handle and is passed over.
void removeTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring n = fd.cFileName;
      if (n == L"." || n == L"..") continue;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(dir + L"\\" + n);
      else
        DeleteFileW((dir + L"\\" + n).c_str());
    } while (FindNextFileW(h, &fd));
    // Closed before the folder is removed, as an open search can keep it in use.
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

// The order counts: writeXmas picks pictures by index, 18 being the star and 22 the stripe.
const char* const kXmas[23] = {"flake_0",    "flake_1",    "flake_2",    "flake_3",     "dot",         "bulb_red",
                               "bulb_gold",  "bulb_green", "bulb_blue",  "bulb_white",  "glow_red",    "glow_gold",
                               "glow_green", "glow_blue",  "glow_white", "bokeh_red",   "bokeh_gold",  "bokeh_green",
                               "star",       "holly_left", "holly_right", "snowcap",    "stripe"};

// Metrics for codes 32..126 (94 with pictures), each advance 60 and width 72
// in a 100-unit em; pictures of both sets for the first `complete`.
void writeLetters(int complete) {
  // As the checks below use them: an em of 100, pictures that start 6 units left of the pen and
  // are 130 high, a baseline at 104. The blank advances 30 and has no picture; the pair A, V (65,
  // 86) moves 10 units closer.
  std::string m = "# test letters\nfont 100 6 130 104\nc 32 30 0\nk 65 86 -10\nnext 1 2 3\n";
  int made = 0;
  for (int c = 33; c <= 126; ++c) {
    m += "c " + std::to_string(c) + " 60 72\n";
    char name[64];
    snprintf(name, sizeof name, "pricedown\\w_%03d.png", c);
    writePng(data(name), 46, 83);
    // The w_ picture is written for each code, the g_ one just for the first `complete`. With 89,
    // the codes 33 to 121 have both and the last five lack one.
    if (made++ < complete) {
      snprintf(name, sizeof name, "pricedown\\g_%03d.png", c);
      writePng(data(name), 46, 83);
    }
  }
  writeBytes(data("pricedown\\metrics.txt"), m);
}

// The draw lists emptied; which file each texture came from is kept.
void clearDraws() {
  // A texture is loaded once and drawn by its number afterwards, so without the kept list
  // loadedName could not name pictures loaded before the clearing.
  const auto loads = hookdouble::textureLoads;
  hookdouble::reset();
  hookdouble::textureLoads = loads;
}

// Compares the whole line with the prefix added, so a longer message with the same beginning does
// not count.
int countLog(const std::string& line) {
  int n = 0;
  for (const std::string& l : hookdouble::logLines()) n += l == "[Lumicade] " + line;
  return n;
}

std::string loadedName(int texture) {
  const auto& loads = hookdouble::textureLoads;
  // Texture numbers start at 1 and the list at 0, so texture 1 is entry 0. This needs the
  // numbering put back to 1 whenever the list is emptied for a new case.
  if (texture < 1 || size_t(texture) > loads.size()) return {};
  const std::string& p = loads[size_t(texture) - 1];
  return p.substr(p.find_last_of('\\') + 1);
}

// Keeps the drawing order, which tests use to tell the first bulb or letter from the next.
std::vector<hookdouble::Image> imagesOf(const std::string& name) {
  std::vector<hookdouble::Image> out;
  for (const auto& i : hookdouble::images())
    if (loadedName(i.texture) == name) out.push_back(i);
  return out;
}

class BannerTest : public ::testing::Test {
 protected:
  // Tests also call this inside their loops to begin a case from nothing. Files and remembered
  // state have to go together: a picture or a "missing" answer kept from the case before would
  // hide the new files and spoil the counts of messages logged once.
  void SetUp() override {
    for (const wchar_t* d : {L"pricedown", L"titles", L"xmas", L"themes"}) removeTree(util::dataFolder() + d);
    DeleteFileW(data("banner.png").c_str());
    hookdouble::reset();
    // Keeps texture numbers in step with the emptied load list, which loadedName relies on.
    hookdouble::nextTexture = 1;
    ui::resetBannerForTest();
    ui::resetLettersForTest();
    ui::resetHolidayForTest();
    ui::resetThemes();
    ui::resetDrawSettings();
    ui::resetPages();
    ui::resetNavigation();
    ui::chosenTheme = 0;
    ui::setDrawSize(1920, 1080);
    ui::setDrawOpacity(1);
    updates::resetForTest();
  }
  float bh() { return ui::currentTheme().banner_height; }
};
}  // namespace

TEST_F(BannerTest, LogoAtSevenTenthsOfTheBannerAtMostEightyPercentWide) {
  struct Case {
    uint32_t w, h;
  };
  // Aspects 4 and 20. At seven tenths of the banner's height the second would be 0.7 x 20 x 0.5625
  // = 7.875 banner heights wide, which is what brings in the width limit.
  for (Case c : {Case{1024, 256}, Case{2000, 100}}) {
    SCOPED_TRACE(c.w);
    SetUp();
    writePng(data("banner.png"), c.w, c.h);
    ui::drawBanner(kX, kY, kW);
    const auto logo = imagesOf("banner.png");
    ASSERT_EQ(logo.size(), 1u);
    const float a = float(c.w) / float(c.h);
    float h = 0.7f * bh(), pw = h * a * kRatio;
    // The limit is 0.8 x 0.25 = 0.2 of the screen. The height is then worked back from the width,
    // so the picture keeps its aspect.
    if (pw > 0.8f * kW) {
      pw = 0.8f * kW;
      h = pw / (a * kRatio);
    }
    EXPECT_FLOAT_EQ(logo[0].h, h);
    EXPECT_FLOAT_EQ(logo[0].w, pw);
    EXPECT_LE(logo[0].w, 0.8f * kW + 1e-6f);
    EXPECT_FLOAT_EQ(logo[0].x, ui::snapX(kX + (kW - pw) / 2));
    // 45 percent of the free height goes above the logo and 55 below, so it sits a little over the
    // middle.
    EXPECT_FLOAT_EQ(logo[0].y, ui::snapY(kY + (bh() - h) * 0.45f));
    EXPECT_EQ(countLog("banner.png loaded"), 1);
    for (const auto& t : hookdouble::texts()) EXPECT_NE(t.text, "LUMICADE");
  }
}

TEST_F(BannerTest, WordmarkWithShowLogoOffOrWithoutThePicture) {
  for (bool picture : {true, false}) {
    SCOPED_TRACE(picture);
    SetUp();
    if (picture) writePng(data("banner.png"), 1024, 256);
    // Set after SetUp, which resets the draw settings.
    ui::showLogo = !picture;  // with the picture: switched off; without: on
    for (int frame = 0; frame < 3; ++frame) ui::drawBanner(kX, kY, kW);
    std::vector<hookdouble::Text> marks;
    for (const auto& t : hookdouble::texts())
      if (t.text == "LUMICADE") marks.push_back(t);
    // Two texts in each of the three frames: the shadow first, 3 pixels to the right, then the
    // word in the accent colour over it.
    ASSERT_EQ(marks.size(), 6u);
    EXPECT_EQ(marks[0].rgba, ui::withAlpha(ui::accent2Color(), 0xB0));
    EXPECT_EQ(marks[1].rgba, ui::accentColor());
    EXPECT_FLOAT_EQ(marks[0].x, kX + kW / 2 + ui::pxToX(3));
    EXPECT_FLOAT_EQ(marks[1].x, kX + kW / 2);
    EXPECT_EQ(marks[1].align, 1);
    EXPECT_TRUE(imagesOf("banner.png").empty());
    // Switching the logo off is no missing file and logs nothing; a missing file is logged once,
    // not once a frame.
    EXPECT_EQ(countLog("Lumicade\\banner.png not found: drawing the wordmark"), picture ? 0 : 1);
  }
}

TEST_F(BannerTest, VersionColouredByTheUpdateCheck) {
  struct Case {
    uint32_t result, colour;
    bool shadow;
  };
  // Result 0 takes the theme's dim text colour and has no shadow; 1 and 2 have fixed colours that
  // do not follow the theme.
  for (Case c : {Case{0, ui::withAlpha(ui::currentTheme().text_dim, 0xC0), false}, Case{1, 0x5BE38AFFu, true},
                 Case{2, 0xFF5468FFu, true}}) {
    SCOPED_TRACE(c.result);
    clearDraws();
    updates::setResultForTest(c.result);
    ui::drawBanner(kX, kY, kW);
    std::vector<hookdouble::Text> v;
    for (const auto& t : hookdouble::texts())
      if (t.text == "v0.13.1-alpha") v.push_back(t);
    ASSERT_EQ(v.size(), c.shadow ? 2u : 1u);
    if (c.shadow) {
      EXPECT_EQ(v[0].rgba, 0x00000090u);
    }
    // The coloured text is drawn last, over its shadow, so it is the last entry with or without
    // one.
    EXPECT_EQ(v.back().rgba, c.colour);
    EXPECT_EQ(v.back().align, 2);
    // With align 2, x is the text's right edge, 12 pixels inside the banner.
    EXPECT_FLOAT_EQ(v.back().x, kX + kW - ui::pxToX(12));
  }
}

TEST_F(BannerTest, SiteTextWithItsGlowAndTheProductWordInWhite) {
  ui::drawBanner(kX, kY, kW);
  std::vector<hookdouble::Text> site;
  // The comparison heeds case, so the wordmark in capitals is not counted.
  for (const auto& t : hookdouble::texts())
    if (t.text.rfind("lumicade", 0) == 0) site.push_back(t);
  // One shadow, four glow copies, the whole text and the product word, in this order.
  ASSERT_EQ(site.size(), 7u);
  EXPECT_EQ(site[0].rgba, 0x000000B0u);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(site[i].rgba, ui::withAlpha(ui::accentColor(), 0x4A));
  EXPECT_EQ(site[5].rgba, ui::withAlpha(ui::lerpColor(ui::accentColor(), 0xFFFFFFFFu, 0.35f), 0xFF));
  EXPECT_EQ(site[6].text, "lumicade");
  EXPECT_EQ(site[6].rgba, 0xFFFFFFFFu);
  EXPECT_NE(site[5].text, "lumicade");
  // The white word starts at the same x as the whole text and so covers its beginning; a shift of
  // one of them would show the word twice.
  EXPECT_EQ(site[5].x, site[6].x);
}

TEST_F(BannerTest, LettersNeedNinetyCompleteCharacters) {
  // The two sides of the limit: 89 complete characters fall back to the overlay font, 90 are
  // enough although four are still missing.
  for (int complete : {89, 90}) {
    SCOPED_TRACE(complete);
    SetUp();
    writeLetters(complete);
    // Three frames, to show that the message comes once while the title is drawn each time.
    for (int frame = 0; frame < 3; ++frame) ui::drawTitle("MAIN MENU", kX, 0.2f, kW);
    EXPECT_EQ(countLog("Lumicade\\pricedown\\ letters missing: headings use the overlay font"), complete < 90 ? 1 : 0);
    int shown = 0;
    for (const auto& t : hookdouble::texts()) shown += t.text == "MAIN MENU";
    EXPECT_EQ(shown, complete < 90 ? 6 : 0);  // shadow and text, three frames
    EXPECT_EQ(hookdouble::images().empty(), complete < 90);
  }
}

TEST_F(BannerTest, MainMenuInLettersShrinksToSixtyEightPercent) {
  writeLetters(94);
  const float w = 0.05f;  // narrow, so that the letters must shrink
  ui::drawTitle("MAIN MENU", kX, 0.2f, w);
  const auto images = hookdouble::images();
  ASSERT_EQ(images.size(), 8u);  // nine characters, the space has none
  // Works the letter size back from the picture: a size of 0.02 gives pictures 0.026 high.
  const float size = images[0].h * 100 / 130;  // height = size / em x picture height
  EXPECT_NEAR(ui::lettersWidth("MAIN MENU", size, 0), 0.68f * w, 1e-6f);
  EXPECT_LT(size, ui::currentTheme().title_height * 0.5f);
  // The screen width of one metrics unit at this size.
  const float B = kRatio * size / 100;
  // The pen starts at the padding; the picture begins 6 units to its left.
  EXPECT_FLOAT_EQ(images[0].x, kX + ui::currentTheme().padding - 6 * B);
  EXPECT_FLOAT_EQ(images[0].w, 72 * B);
  // The step is the advance of 60, not the picture's width of 72, so neighbouring pictures
  // overlap.
  EXPECT_NEAR(images[1].x - images[0].x, 60 * B, 1e-6f);

  // Wide enough: the size stays half the title bar.
  clearDraws();
  // At full width the letters fit, which shows that the size is only ever made smaller to fit and
  // not stretched to fill the bar.
  ui::drawTitle("MAIN MENU", kX, 0.2f, 1.0f);
  EXPECT_FLOAT_EQ(hookdouble::images()[0].h, ui::currentTheme().title_height * 0.5f / 100 * 130);
}

TEST_F(BannerTest, LettersWithKerningTrackingAndAlignment) {
  writeLetters(94);
  ASSERT_TRUE(ui::lettersReady());
  const float size = 0.02f, unit = kRatio * size / 100;
  // The pair's -10 gives 110 units. It holds for this order alone: "VA" below has no entry and
  // stays at 120.
  EXPECT_FLOAT_EQ(ui::lettersWidth("AV", size, 0), (60 - 10 + 60) * unit);
  EXPECT_FLOAT_EQ(ui::lettersWidth("VA", size, 0), 120 * unit);
  // Tracking after every character but a space and the last.
  EXPECT_FLOAT_EQ(ui::lettersWidth("A V", size, 0.1f), (60 + 10 + 30 + 60) * unit);
  // 120 and not 110: the two bytes add no width, yet they part A from V, so the pair's -10 is not
  // applied.
  EXPECT_FLOAT_EQ(ui::lettersWidth("A\xC3\x9CV", size, 0), 120 * unit);  // other bytes count nothing
  ui::drawLetters("AV", 0.5f, 0.3f, size, 1, 0.5f, 2, 0);
  const auto images = hookdouble::images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(loadedName(images[0].texture), "g_065.png");
  // With align 2 the text ends at 0.5, so the pen starts 110 units to the left of it and the
  // picture 6 more.
  EXPECT_FLOAT_EQ(images[0].x, 0.5f - 110 * unit - 6 * unit);
  // A's advance of 60 less the pair's 10.
  EXPECT_NEAR(images[1].x - images[0].x, 50 * unit, 1e-6f);
  EXPECT_FLOAT_EQ(images[0].opacity, 0.5f);
  // The em box centred on cy, standing on the baseline, on a pixel row.
  EXPECT_FLOAT_EQ(images[0].y, std::round((0.3f - size / 100 * (104 - 50)) * 1080) / 1080);
}

TEST_F(BannerTest, TextTitlesForOtherScriptsAndBrokenMetrics) {
  writeLetters(94);
  // The letters are complete here, but a title with characters they lack is drawn wholly in the
  // overlay font, not in a mix of both.
  ui::drawTitle("HAUPTMEN\xC3\x9C", kX, 0.2f, kW);
  EXPECT_TRUE(hookdouble::images().empty());
  ASSERT_EQ(hookdouble::texts().size(), 2u);
  EXPECT_EQ(hookdouble::texts()[1].text, "HAUPTMEN\xC3\x9C");

  // A fixed seed, so each run of the test meets the same bytes and a failure can be repeated.
  std::mt19937 rnd(7);
  for (int run = 0; run < 20; ++run) {
    // Also forgets the metrics read in the round before; without it the new junk would not be
    // read.
    SetUp();
    std::string junk(1 + rnd() % 3000, '\0');
    for (char& c : junk) c = char(rnd());
    writeBytes(data("pricedown\\metrics.txt"), junk);
    ui::drawTitle("MAIN MENU", kX, 0.2f, kW);
    EXPECT_TRUE(hookdouble::images().empty());
    ASSERT_EQ(hookdouble::texts().size(), 2u);
    EXPECT_EQ(countLog("Lumicade\\pricedown\\ letters missing: headings use the overlay font"), 1);
  }
}

TEST_F(BannerTest, TitlePictureDrawnEightToOne) {
  const int32_t page = ui::addPage("Main Menu", "main_menu");
  // drawTitle is not told the page; it takes the picture of the current one, so the page has to be
  // open.
  ui::openPage(page);
  ASSERT_EQ(ui::currentPage(), page);
  for (uint32_t pw : {800u, 400u}) {
    SCOPED_TRACE(pw);
    clearDraws();
    // -1 is the answer for a page without a picture, so -2 is used here to drop the one kept from
    // the round before.
    ui::page(page).titlePicture = -2;
    // 800 x 100 is 8:1 and 400 x 100 is 4:1. The checks are the same for both: the file's own
    // aspect is not used, and the narrower one is stretched.
    writePng(data("titles\\main_menu.png"), pw, 100);
    ui::drawTitle("MAIN MENU", kX, 0.2f, kW);
    const auto images = hookdouble::images();
    ASSERT_EQ(images.size(), 1u);
    const float th = ui::currentTheme().title_height * 0.66f;
    EXPECT_FLOAT_EQ(images[0].h, th);
    EXPECT_FLOAT_EQ(images[0].w, th * 8 * kRatio);
    EXPECT_FLOAT_EQ(images[0].x, ui::snapX(kX + ui::currentTheme().padding));
    EXPECT_FLOAT_EQ(images[0].y, ui::snapY(0.2f - th / 2));
    EXPECT_TRUE(hookdouble::texts().empty());
  }
  // A page without id, or without its picture, has a text title.
  const int32_t plain = ui::addPage("Plain", "");
  // An empty id names no file, so there is nothing to look for.
  EXPECT_EQ(ui::titlePicture(plain), -1);
  const int32_t other = ui::addPage("Other", "other_page");
  EXPECT_EQ(ui::titlePicture(other), -1);
}

TEST_F(BannerTest, ShippedLettersAreComplete) {
  // The data folder's letters as the build made them.
  const std::wstring art = L"Z:" + util::toWide(ART_DIR);
  std::wstring from = art;
  for (wchar_t& c : from)
    if (c == L'/') c = L'\\';
  // SetUp has removed the folder, and CopyFileW does not make one.
  CreateDirectoryW(data("pricedown").c_str(), nullptr);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((from + L"\\pricedown\\*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      CopyFileW((from + L"\\pricedown\\" + fd.cFileName).c_str(), (data("pricedown\\") + fd.cFileName).c_str(), FALSE);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  // A file that could not be copied shows up here, as a missing letter, since the copy's result is
  // not looked at.
  EXPECT_TRUE(ui::lettersReady());
  EXPECT_EQ(countLog("Lumicade\\pricedown\\ letters missing: headings use the overlay font"), 0);
}

// The pictures the build drew for the data folder: all there, at the aspects
// the drawing assumes.
TEST(ShippedPictures, NamesAndAspects) {
  std::wstring art = L"Z:" + util::toWide(ART_DIR);
  for (wchar_t& c : art)
    if (c == L'/') c = L'\\';
  // Width over height from the file's header; -1 when it cannot be opened and -2 when it is too
  // short or no PNG. Both are negative, so the checks below fail and the value tells why.
  auto aspect = [&](const std::string& rel) {
    FILE* f = _wfopen((art + L"\\" + util::toWide(rel)).c_str(), L"rb");
    if (!f) return -1.0;
    unsigned char b[24] = {};
    const size_t n = fread(b, 1, sizeof b, f);
    fclose(f);
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk name,
    // then width at 16 and height at 20.
    if (n < 24 || memcmp(b, "\x89PNG", 4) != 0) return -2.0;
    auto be = [&](int at) { return double(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3]); };
    return be(16) / be(20);
  };
  for (const char* name : kXmas) {
    const std::string n = name;
    const double a = aspect("xmas\\" + n + ".png");
    SCOPED_TRACE(n);
    if (n == "stripe")
      EXPECT_NEAR(a, 42.666668, 0.05);
    else if (n.rfind("bulb_", 0) == 0)
      EXPECT_NEAR(a, 0.636, 0.01);
    else if (n.rfind("holly_", 0) == 0)
      EXPECT_DOUBLE_EQ(a, 1.5);
    else
      EXPECT_DOUBLE_EQ(a, 1.0);
  }
  EXPECT_GT(aspect("banner.png"), 1.0);
  // Eight to one is the shape drawTitle gives to a title picture, so these are drawn without
  // stretching.
  for (const char* id : {"main_menu", "spawner", "settings", "player"}) EXPECT_DOUBLE_EQ(aspect(std::string("titles\\") + id + ".png"), 8.0) << id;
  for (int c = 33; c <= 126; ++c) {
    char name[32];
    snprintf(name, sizeof name, "pricedown\\w_%03d.png", c);
    EXPECT_GT(aspect(name), 0) << name;
    snprintf(name, sizeof name, "pricedown\\g_%03d.png", c);
    EXPECT_GT(aspect(name), 0) << name;
  }
}

// ---- The holiday banner ----

namespace {
// Stands in for the holiday banner's clock, so its time moves only when a test moves it.
double g_clock = 0;
double testClock() { return g_clock; }

class HolidayTest : public BannerTest {
 protected:
  void SetUp() override {
    BannerTest::SetUp();
    // The base SetUp runs first, so that its reset of the holiday state cannot undo the clock set
    // here.
    ui::holidayClock = testClock;
    g_clock = 1000.0;
  }
  // `skip` is an index into kXmas, and -1 leaves nothing out. SetUp has emptied the folder, so a
  // skipped picture is really missing.
  void writeXmas(int skip = -1) {
    for (int i = 0; i < 23; ++i)
      if (i != skip) writePng(data((std::string("xmas\\") + kXmas[i] + ".png").c_str()), i == 22 ? 512 : 64, 12);
  }
  std::vector<float> opacities(const std::string& name) {
    std::vector<float> out;
    for (const auto& i : imagesOf(name)) out.push_back(i.opacity);
    return out;
  }
};
}  // namespace

TEST_F(HolidayTest, StillWithoutSnow) {
  writeXmas();
  ui::chosenTheme = ui::kHolidayTheme;
  ui::snow2 = false;
  ui::drawBanner(kX, kY, kW);
  const auto first = hookdouble::calls();
  EXPECT_EQ(countLog("xmas: the holiday banner's pictures loaded"), 1);
  EXPECT_EQ(opacities("star.png"), std::vector<float>(8, 0.6f));
  const auto bulbs = imagesOf("bulb_red.png").size() + imagesOf("bulb_gold.png").size() +
                     imagesOf("bulb_green.png").size() + imagesOf("bulb_blue.png").size() +
                     imagesOf("bulb_white.png").size();
  EXPECT_EQ(bulbs, 10u);
  // With snow off the bulbs keep a steady brightness of 0.85, so the opacity is 0.45 x 0.85 + 0.55
  // = 0.9325; the glow's below is 0.95 x 0.85 = 0.8075.
  for (const auto& o : opacities("bulb_red.png")) EXPECT_FLOAT_EQ(o, 0.45f * 0.85f + 0.55f);
  for (const auto& o : opacities("glow_blue.png")) EXPECT_FLOAT_EQ(o, 0.95f * 0.85f);
  EXPECT_TRUE(imagesOf("dot.png").empty());
  for (const char* f : {"flake_0.png", "flake_1.png", "flake_2.png", "flake_3.png"}) EXPECT_TRUE(imagesOf(f).empty());
  EXPECT_EQ(imagesOf("holly_left.png").size(), 1u);
  EXPECT_EQ(imagesOf("snowcap.png").size(), 1u);
  EXPECT_GE(imagesOf("stripe.png").size(), 1u);
  // Nothing moves: a later frame draws the same.
  clearDraws();
  // The clock does move, so equal draw lists show that the still banner ignores it.
  g_clock += 3.7;
  ui::drawBanner(kX, kY, kW);
  const auto second = hookdouble::calls();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].kind, second[i].kind);
    EXPECT_EQ(first[i].x, second[i].x);
    EXPECT_EQ(first[i].y, second[i].y);
    EXPECT_EQ(first[i].rgba, second[i].rgba);
  }
}

TEST_F(HolidayTest, OneMissingPictureGivesPlainSnowAndTheLedge) {
  writeXmas(18);  // no star
  ui::chosenTheme = ui::kHolidayTheme;
  ui::snow2 = true;
  for (int frame = 0; frame < 3; ++frame) ui::drawBanner(kX, kY, kW);
  // Logged once in three frames.
  EXPECT_EQ(countLog("xmas: 1 picture(s) missing from Lumicade\\xmas: plain snow"), 1);
  clearDraws();
  ui::drawBanner(kX, kY, kW);
  // One missing picture turns them all off; the snow is then made of rectangles alone.
  EXPECT_TRUE(hookdouble::images().empty());
  int flakes = 0, ledge = 0, lumps = 0;
  for (const auto& r : hookdouble::rects()) {
    // A flake is pure white with some opacity and at most 3 pixels wide. The ledge and its lumps
    // have a bluish white, so the mask keeps them out.
    if ((r.rgba & 0xFFFFFF00u) == 0xFFFFFF00u && (r.rgba & 0xFF) > 0 && r.w <= ui::pxToX(3) + 1e-6f) ++flakes;
    if (r.rgba == 0xF4F8FFF0u) ++ledge;
    if (r.rgba == 0xE8F0FFD8u) ++lumps;
  }
  EXPECT_GE(flakes, 20);  // 34 flakes, the faded ones draw nothing
  EXPECT_EQ(ledge, 1);
  // One lump for each 26 pixels of width, and at least 6: 480 pixels give 18.
  EXPECT_EQ(lumps, std::max(6, int(kW / ui::pxToX(26))));
}

TEST_F(HolidayTest, ThemeFileWithSnowHasFlakesButNoLights) {
  writeXmas();
  writeBytes(data("themes\\snowy.ini"), "snow=1\n");
  // The file has to be written before the scan, and its index can be asked for only afterwards.
  ui::scanThemes();
  ui::chosenTheme = ui::findThemeFile("snowy.ini");
  // File themes are numbered after the built-in ones; a lower index would mean that the file was
  // not found or that the test runs on a built-in theme.
  ASSERT_GE(ui::chosenTheme, ui::kBuiltinThemes);
  ui::snow2 = true;
  ui::drawBanner(kX, kY, kW);
  EXPECT_FALSE(imagesOf("dot.png").empty());
  size_t flakes = 0;
  for (const char* f : {"flake_0.png", "flake_1.png", "flake_2.png", "flake_3.png"}) flakes += imagesOf(f).size();
  EXPECT_GT(flakes, 0u);
  EXPECT_EQ(imagesOf("snowcap.png").size(), 1u);
  // Lights, holly, stars and stripes belong to the built-in holiday theme; snow=1 in a theme file
  // brings the snow and its cap alone.
  for (const char* f : {"bulb_red.png", "glow_red.png", "holly_left.png", "holly_right.png", "star.png",
                        "bokeh_gold.png", "stripe.png"})
    EXPECT_TRUE(imagesOf(f).empty()) << f;
  // Flakes fall: a later step draws them elsewhere.
  auto dots = imagesOf("dot.png");
  clearDraws();
  g_clock += 0.5;
  ui::drawBanner(kX, kY, kW);
  auto later = imagesOf("dot.png");
  ASSERT_FALSE(later.empty());
  EXPECT_NE(dots[0].y, later[0].y);
}

TEST_F(HolidayTest, LightPatternsChangeEverySevenSeconds) {
  struct Case {
    double t;
    const char* pattern;
  };
  auto brightness = [](double t) {
    std::vector<float> L;
    for (int l = 0; l < 10; ++l) L.push_back(ui::bulbBrightness(l, t));
    return L;
  };
  // Twinkling bulbs are either full on or at 0.15. The chase's low level is 0.2, so the two
  // patterns can be told apart.
  auto isTwinkle = [](const std::vector<float>& L) {
    for (float v : L)
      if (v != 1.0f && v != 0.15f) return false;
    return true;
  };
  // Each third bulb is lit, and the pattern moves on six bulbs a second. At 7 s the step is 42:
  // bulb 2 gives (2 - 42 + 100) % 3 = 0 and is lit, bulb 0 gives 1 and is dim. The added 100 and 3
  // keep the remainder from going negative.
  auto isChase = [](const std::vector<float>& L, double t) {
    for (int l = 0; l < 10; ++l)
      if (L[l] != ((((l - (long long)(6 * t) + 100) % 3) + 3) % 3 == 0 ? 1.0f : 0.2f)) return false;
    return true;
  };
  // Times just before and on each change: twinkle up to 7 s, chase up to 14, wave up to 21, then
  // twinkle again.
  EXPECT_TRUE(isTwinkle(brightness(6.95)));
  EXPECT_TRUE(isChase(brightness(7.0), 7.0));
  EXPECT_TRUE(isChase(brightness(13.95), 13.95));
  const auto wave = brightness(14.0);
  // The sine moves the brightness between 0.1 and 1.0, with half a radian between neighbouring
  // bulbs.
  for (int l = 0; l < 10; ++l) EXPECT_FLOAT_EQ(wave[l], 0.45f * std::sin(0.5f * l + 2.2f * 14.0f) + 0.55f);
  EXPECT_TRUE(isTwinkle(brightness(21.0)));
  EXPECT_FALSE(isTwinkle(brightness(14.0)));

  // Through the banner: at 7 s the bulbs show the chase.
  writeXmas();
  ui::chosenTheme = ui::kHolidayTheme;
  ui::snow2 = true;
  g_clock = 7.0;
  ui::drawBanner(kX, kY, kW);
  const auto red = opacities("bulb_red.png");  // bulbs 0 and 5
  // Ten bulbs in five colours, so each colour comes round twice.
  ASSERT_EQ(red.size(), 2u);
  const auto L = brightness(7.0);
  // Bulb 0 is dim at this step: 0.45 x 0.2 + 0.55 = 0.64. Bulb 5 is lit, (5 - 42 + 100) % 3 = 0,
  // and has opacity 1.
  EXPECT_FLOAT_EQ(red[0], 0.45f * L[0] + 0.55f);
  EXPECT_FLOAT_EQ(red[1], 0.45f * L[5] + 0.55f);
}
