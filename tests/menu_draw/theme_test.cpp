// Themes in-process: theme files in the data folder's themes folder, the
// list, the clamps, pictures through the hook double, reloads.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "core/folders.h"
#include "core/text.h"
#include "hook_double.h"
#include "ui/nav.h"
#include "ui/theme.h"

namespace fs = std::filesystem;

namespace {
// Ends in a backslash, so callers append a bare file name to it.
std::wstring folder() { return util::dataFolder() + L"themes\\"; }

// Writes by size in binary mode, so NUL bytes and the CR LF in a PNG signature reach the disk
// unchanged. A failed ASSERT_NE returns from this helper alone; the calling test runs on.
void writeTheme(const std::wstring& name, const std::string& text) {
  fs::create_directories(fs::path(folder()));
  FILE* f = _wfopen((folder() + name).c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// Counts log lines rather than occurrences: a line holding the text twice adds one.
int countLines(const std::string& text) {
  int n = 0;
  for (const std::string& l : hookdouble::logLines()) n += l.find(text) != std::string::npos;
  return n;
}

// The theme state and the hook double outlive a single test, so both ends of each test empty the
// folder and reset the themes.
struct Themes : ::testing::Test {
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(fs::path(folder()), ec);
    hookdouble::reset();
    hookdouble::refuseTextures = false;
    ui::resetThemes();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(fs::path(folder()), ec);
    ui::resetThemes();
  }
  // Chooses the theme file by id and applies it.
  const ui::ThemeValues& choose(const std::string& id) {
    // The scan has to come first: an id resolves to a position in the scanned list, and that
    // position moves as files come and go.
    ui::scanThemes();
    ui::chosenTheme = ui::findThemeFile(id);
    // Built-in themes take indexes 0 to 5, so a theme file that was found sits at 6 or higher.
    EXPECT_GE(ui::chosenTheme, 6) << id;
    return ui::currentTheme();
  }
};

// Builds a second style from the defaults with just the accent swapped and compares the two byte
// by byte, which covers the whole Style. accent2 isn't copied into dd, so a style that varied with
// accent2 would fail here.
void expectDefaultsBut(const ui::ThemeValues& v, uint32_t accent, uint32_t accent2) {
  const ui::ThemeValues d;
  EXPECT_EQ(v.accent, accent);
  EXPECT_EQ(v.accent2, accent2);
  const ui::Style a = ui::styleOf(v);
  ui::ThemeValues dd = d;
  dd.accent = accent;
  const ui::Style b = ui::styleOf(dd);
  EXPECT_EQ(0, memcmp(&a, &b, sizeof a));
  EXPECT_EQ(v.banner_top, d.banner_top);
  EXPECT_EQ(v.rows_visible, 11);
  EXPECT_EQ(v.snow, false);
  EXPECT_EQ(v.row_stripes, true);
  EXPECT_FLOAT_EQ(v.banner_height, d.banner_height);
  EXPECT_EQ(v.logo_image, -1);
}
}  // namespace

TEST_F(Themes, NameAndBaseOnlyIsTheDefaultsWithTheBaseAccents) {
  writeTheme(L"midnight.ini", "name = Midnight\nbase =  neon PINK \n");
  // With no name line, the listed name is the file name without its extension.
  writeTheme(L"zeta.ini", "# no name\n");
  EXPECT_EQ(ui::scanThemes(), 2);
  // Six built-in themes plus the two files.
  EXPECT_EQ(ui::themeCount(), 8);
  auto names = ui::themeNames();
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[5], "Christmas (Limited)");
  EXPECT_EQ(names[6], "Midnight");
  EXPECT_EQ(names[7], "zeta");
  EXPECT_EQ(ui::themeFileId(6), "midnight.ini");
  EXPECT_EQ(ui::themeFileId(5), "");
  EXPECT_EQ(ui::findThemeFile("MIDNIGHT.INI"), 6);
  expectDefaultsBut(choose("midnight.ini"), 0xFF3EA5FF, 0x2EE6FFFF);
  EXPECT_EQ(countLines("theme: Midnight (midnight.ini) applied"), 1);
}

TEST_F(Themes, ClampsScalesAndColourForms) {
  // Each case names the field to check through a member pointer. The scale is clamped before it
  // multiplies: text_scale=3 becomes 2, so text_row 0.02 gives 0.04, not 0.06. A nan gives the
  // default row height, while padding and border_width come out as written even at size_scale=2.
  struct Case {
    const char* text;
    float ui::ThemeValues::*field;
    float want;
  } sizes[] = {
      {"banner_height=1", &ui::ThemeValues::banner_height, 0.3f},
      {"text_scale=3\ntext_row=0.02", &ui::ThemeValues::text_row, 0.04f},
      {"text_scale=3", &ui::ThemeValues::text_scale, 2.0f},
      {"text_scale=0.1", &ui::ThemeValues::text_scale, 0.5f},
      {"size_scale=2\nrow_height=0.2", &ui::ThemeValues::row_height, 0.4f},
      {"size_scale=2\npadding=0.02", &ui::ThemeValues::padding, 0.02f},
      {"size_scale=2\nborder_width=0.01", &ui::ThemeValues::border_width, 0.01f},
      {"row_height=nan", &ui::ThemeValues::row_height, 0.0335f},
      {"title_height=-1", &ui::ThemeValues::title_height, 0.0f},
      {"logo_scale=9", &ui::ThemeValues::logo_scale, 1.5f},
      {"selection_image_opacity=-2", &ui::ThemeValues::selection_image_opacity, 0.0f},
  };
  // Runs on through both loops, giving t0 to t10 and then r11 to r14, so no case overwrites an
  // earlier file.
  int n = 0;
  for (const Case& c : sizes) {
    const std::string id = "t" + std::to_string(n++) + ".ini";
    writeTheme(util::toWide(id), c.text);
    EXPECT_FLOAT_EQ(choose(id).*c.field, c.want) << c.text;
  }
  // Counts are held between 4 and 20, and the prefix picks the number base: 0x0C is 12, and 010 is
  // octal 8, not 10.
  struct Rows {
    const char* text;
    int want;
  } rows[] = {{"rows_visible=2", 4}, {"rows_visible=50", 20}, {"rows_visible=0x0C", 12}, {"rows_visible=010", 8}};
  for (const Rows& r : rows) {
    const std::string id = "r" + std::to_string(n++) + ".ini";
    writeTheme(util::toWide(id), r.text);
    EXPECT_EQ(choose(id).rows_visible, r.want) << r.text;
    EXPECT_EQ(ui::rowsVisible, r.want);
  }
  writeTheme(L"c.ini", "text = 255,255,255\ntext_dim=#fff\nrow_stripes=0\nsnow=7\naccent=#010203\n");
  const ui::ThemeValues& v = choose("c.ini");
  EXPECT_EQ(v.text, 0xFFFFFFFFu);
  // The three-digit form isn't taken as a colour, so the field keeps its default.
  EXPECT_EQ(v.text_dim, ui::ThemeValues{}.text_dim);
  EXPECT_FALSE(v.row_stripes);
  EXPECT_TRUE(v.snow);
  // Colours are stored as RRGGBBAA; a file colour without alpha gets FF.
  EXPECT_EQ(v.accent, 0x010203FFu);
  EXPECT_EQ(v.accent2, 0xFF5FA8FFu);
  EXPECT_EQ(ui::accentColor(), 0x010203FFu);
  EXPECT_EQ(ui::style().selection, 0x010203FFu);
}

TEST_F(Themes, HolidayBaseSwitchesSnowUnlessTheFileSaysOtherwise) {
  writeTheme(L"h.ini", "base=christmas (limited)\ncandy_cane=0\nbanner_bottom=1,2,3\n");
  const ui::ThemeValues& v = choose("h.ini");
  EXPECT_TRUE(v.snow);
  EXPECT_FALSE(v.candy_cane);
  EXPECT_EQ(v.banner_top, 0x7A1426FFu);
  EXPECT_EQ(v.banner_bottom, 0x010203FFu);
  EXPECT_EQ(v.accent, 0xFF3B4EFFu);
}

TEST_F(Themes, RandomBytesGiveTheBaseDefaults) {
  // The fixed seed yields the same 4096 bytes on each run, so a failure can be repeated.
  std::mt19937 rng(19);
  std::string junk(4096, '\0');
  for (char& c : junk) c = (char)(rng() & 0xFF);
  writeTheme(L"junk.ini", junk);
  expectDefaultsBut(choose("junk.ini"), 0xA66BFFFF, 0xFF5FA8FF);
}

TEST_F(Themes, MissingPicturesLogOncePerPathAndPicturesLoadOnce) {
  // A PNG header 64 x 32 for the logo's aspect.
  std::string png = "\x89PNG\r\n\x1a\n";
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  png += std::string("\0\0\0\x0dIHDR", 8);
  // Width 0x40 is 64 and height 0x20 is 32, hence the aspect of 2.0 below. The file stops there,
  // with no pixel data.
  png += std::string("\0\0\0\x40\0\0\0\x20", 8);
  writeTheme(L"logo.png", png);
  writeTheme(L"p.ini", "logo_image = logo.png\nbanner_image=gone.png\nfooter_image=gone.png\n");
  hookdouble::nextTexture = 40;
  const ui::ThemeValues& v = choose("p.ini");
  EXPECT_EQ(v.logo_image, 40);
  EXPECT_FLOAT_EQ(v.logo_aspect, 2.0f);
  EXPECT_EQ(v.banner_image, -1);
  EXPECT_EQ(v.footer_image, -1);
  EXPECT_EQ(countLines("theme: image gone.png not found or not a PNG"), 1);
  // Just logo.png reached the hook; the missing file was turned down before any load.
  EXPECT_EQ(hookdouble::textureLoads.size(), 1u);
  EXPECT_EQ(ui::themeImage("logo_image"), 40);
  EXPECT_EQ(hookdouble::textureLoads.size(), 1u);
  // A file the hook refuses is none, logged once.
  hookdouble::refuseTextures = true;
  writeTheme(L"q.ini", "background_image=logo.png\n");
  ui::resetThemes();
  EXPECT_EQ(choose("q.ini").background_image, -1);
  EXPECT_EQ(countLines("theme: image logo.png not found or not a PNG"), 1);
  hookdouble::textureLoads.clear();
  hookdouble::refuseTextures = false;
}

TEST_F(Themes, DeletedChoiceFallsBackToThemeZeroAndBuiltInChoicesStay) {
  writeTheme(L"a.ini", "name=A\n");
  writeTheme(L"b.ini", "name=B\n");
  choose("b.ini");
  // a.ini holds 6 and b.ini 7 until the first is deleted.
  EXPECT_EQ(ui::chosenTheme, 7);
  fs::remove(fs::path(folder() + L"a.ini"));
  ui::scanThemes();
  EXPECT_EQ(ui::chosenTheme, 6);  // still b.ini, now at 6
  fs::remove(fs::path(folder() + L"b.ini"));
  ui::open();  // opening the menu rescans
  ui::resetNavigation();
  EXPECT_EQ(ui::chosenTheme, 0);
  EXPECT_EQ(ui::accentColor(), 0xA66BFFFFu);
  ui::chosenTheme = 3;
  ui::scanThemes();
  EXPECT_EQ(ui::chosenTheme, 3);
  EXPECT_EQ(ui::accent2Color(), 0xFF3E7EFFu);
  ui::chosenTheme = 9;  // beyond the list
  // Reading a colour is what corrects an index beyond the list, so this line must precede the
  // check for 0.
  EXPECT_EQ(ui::accentColor(), 0xA66BFFFFu);
  EXPECT_EQ(ui::chosenTheme, 0);
}

TEST_F(Themes, TouchingTheFileReappliesItWithinASecond) {
  writeTheme(L"live.ini", "name=Live\naccent=#112233\n");
  EXPECT_EQ(choose("live.ini").accent, 0x112233FFu);
  ui::reloadThemeIfChanged();  // the first look notes nothing new
  writeTheme(L"live.ini", "name=Live\naccent=#445566\n");
  // A write time surely later than the first.
  HANDLE h = CreateFileW((folder() + L"live.ini").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER u{{ft.dwLowDateTime, ft.dwHighDateTime}};
  // FILETIME counts 100 ns units, and the 64-bit sum carries from the low half into the high one.
  u.QuadPart += 50000000;  // 5 s on
  ft.dwLowDateTime = u.LowPart;
  ft.dwHighDateTime = u.HighPart;
  SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
  const DWORD start = GetTickCount();
  // The loop waits longer than the 1500 ms allowed below, so a late reload fails on time and a
  // missing one on colour. The unsigned subtraction stays right when the tick count wraps.
  while (ui::themeValues().accent != 0x445566FFu && GetTickCount() - start < 3000) {
    ui::reloadThemeIfChanged();
    Sleep(20);
  }
  EXPECT_EQ(ui::themeValues().accent, 0x445566FFu);
  EXPECT_LE(GetTickCount() - start, 1500u);
  // One line from choose and one from the reload; polls that find no change add none.
  EXPECT_EQ(countLines("theme: Live (live.ini) applied"), 2);
}
