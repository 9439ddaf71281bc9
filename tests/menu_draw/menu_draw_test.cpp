// The open menu's frame in-process: the hook's draw calls recorded for a
// fixed page set under each built-in theme and a theme file using every key,
// compared with reviewed fixtures (golden/), and the layout's edge cases.
#include <windows.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/clock.h"
#include "core/folders.h"
#include "core/notices.h"
#include "hook_double.h"
#include "keys_fixture.h"
#include "ui/draw.h"
#include "ui/drawmenu.h"
#include "ui/drawsettings.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "ui/textmetrics.h"
#include "ui/theme.h"
#include "ui/tick.h"

namespace fs = std::filesystem;

namespace {
const float W = 1920, H = 1080;

std::wstring goldenPath(const std::string& name) {
  std::wstring p = L"Z:";
  for (const char* c = MENU_DRAW_GOLDEN; *c; ++c) p += *c == '/' ? L'\\' : (wchar_t)*c;
  return p + L"\\" + std::wstring(name.begin(), name.end()) + L".txt";
}

std::string dump(const std::vector<hookdouble::Call>& calls) {
  std::string out;
  char buf[600];
  for (const auto& c : calls) {
    if (c.kind == 'R')
      snprintf(buf, sizeof buf, "R %.2f %.2f %.2f %.2f %08X\n", c.x * W, c.y * H, c.w * W, c.h * H, c.rgba);
    else if (c.kind == 'T')
      snprintf(buf, sizeof buf, "T %.2f %.2f %.5f %08X %d %s\n", c.x * W, c.y * H, c.w, c.rgba, c.align,
               c.text.c_str());
    else
      snprintf(buf, sizeof buf, "I %s %.2f %.2f %.2f %.2f %u\n", c.text.c_str(), c.x * W, c.y * H, c.w * W,
               c.h * H, c.rgba);
    out += buf;
  }
  return out;
}

// The driver's test section: every row kind, an experimental and a
// not-in-this-build row, links two deep.
bool g_toggle = false, g_on = true;
int32_t g_int = 5, g_list = 0, g_min = 0, g_max = 10;
float g_float = 0.5f;

struct Pages {
  int32_t main, test, second, deep, big, empty, filtered, small, search;
};
const std::string g_searchText = "neon";

Pages buildPages() {
  Pages p;
  p.main = ui::addPage("Main Menu", "main_menu");
  p.deep = ui::addPage("Driver Deep", "driver_deep");
  ui::page(p.deep).addAction("Deep Action", "", nullptr);
  p.second = ui::addPage("Driver Second", "driver_second");
  ui::page(p.second).addLink("Driver Deep", p.deep, "", nullptr).addAction("Second Action", "", nullptr);
  p.test = ui::addPage("Driver Test", "driver_test");
  const int32_t second = p.second;
  ui::page(p.test).builder = [second](ui::Menu& m) {
    m.addAction("Test Action", "", nullptr)
        .addToggle("Test Toggle", &g_toggle, "", nullptr)
        .addInt("Test Int", &g_int, 0, 10, 1, nullptr, "", nullptr)
        .addFloat("Test Float", &g_float, 0, 1, 0.1f, nullptr, "", nullptr)
        .addList("Test List", &g_list, {"One", "Two", "Three"}, "", nullptr)
        .addLink("Driver Second", second, "", nullptr)
        .addInfo("Test Info", "", [] { return std::string("info"); })
        .addToggle("Test Experimental", &g_toggle, "", nullptr)
        .experimental()
        .addAction("Test Not In Build", "", nullptr)
        .notInThisBuild();
  };
  p.big = ui::addPage("Forty Rows", "forty_rows");
  const int32_t deep = p.deep;
  ui::page(p.big).builder = [deep](ui::Menu& m) {
    for (int i = 0; i < 5; ++i) {
      const std::string n = std::to_string(i);
      m.addAction("Action " + n, "An action row " + n + ".", nullptr)
          .addToggle("Toggle on " + n, &g_on, "", nullptr)
          .addInt("Int at min " + n, &g_min, 0, 10, 1, nullptr, "", nullptr)
          .addInt("Int at max " + n, &g_max, 0, 10, 1, nullptr, "", nullptr)
          .addFloat("Float " + n, &g_float, 0, 1, 0.1f, nullptr, "", nullptr)
          .addList("List " + n, &g_list, {"First option", "Second"}, "", nullptr)
          .addLink("Link " + n, deep, "", nullptr)
          .value([] { return std::string("3 items"); })
          .addInfo("Info " + n, "", [] { return std::string("a value"); });
    }
  };
  p.empty = ui::addPage("Empty", "empty_page");
  p.filtered = ui::addPage("Filtered", "filtered_page");
  ui::page(p.filtered).filter = "zzz";
  p.small = ui::addPage("Three Rows", "three_rows");
  ui::page(p.small).addAction("One", "", nullptr).addAction("Two", "", nullptr).addAction("Three", "", nullptr);
  p.search = ui::addPage("Search All", "search_all");
  ui::page(p.search).searchText = &g_searchText;
  ui::page(p.search).addAction("Neon Pink", "A theme.", nullptr);
  const Pages copy = p;
  ui::page(p.main).builder = [copy](ui::Menu& m) {
    m.addLink("Driver Test", copy.test, "", nullptr)
        .addLink("Forty Rows", copy.big, "", nullptr)
        .addLink("Empty", copy.empty, "", nullptr)
        .addLink("Filtered", copy.filtered, "", nullptr)
        .addLink("Three Rows", copy.small, "", nullptr)
        .addLink("Search All", copy.search, "", nullptr);
  };
  return p;
}

std::wstring themesDir() { return util::dataFolder() + L"themes\\"; }

void writeFile(const std::wstring& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(fs::path(path), std::ios::binary) << text;
}

// A theme file that sets every key.
const char* kEveryKey =
    "name=Every Key\nbase=Ocean Cyan\naccent=#10E0A0\naccent2=200,40,90\nbanner_top=#101010\n"
    "banner_bottom=#202020\ntitle_bar=#303030F0\nbreadcrumb=#404040F0\npanel=#505050E0\nrow_stripe=#FFFFFF10\n"
    "description=#606060F0\nfooter=#707070F0\nscrollbar=#FFFFFF30\ntext=#F0F0F0\ntext_selected=#FFFFF0\n"
    "text_dim=#B0B0B0\ntext_muted=#808080\ntext_shadow=#00000080\ntoggle_on=#00FF80\ntoggle_off=#808088\n"
    "toggle_track=#303038\nbadge_exp=#FFA000\nbadge_na=#707070\nborder_color=#FF00FFC0\nbadge_new=#00C0FF\n"
    "selection_color=#FFD000\nglow_color=#FF00FF80\ntext_scale=1.1\nsize_scale=1.05\nbanner_height=0.07\n"
    "title_height=0.04\nbreadcrumb_height=0.026\nrow_height=0.032\npadding=0.014\nfooter_row_height=0.022\n"
    "text_title=0.023\ntext_row=0.017\ntext_description=0.016\ntext_small=0.013\ntext_footer=0.012\n"
    "border_width=0.002\nglow_size=0.006\nrows_visible=9\nsnow=1\ncandy_cane=1\nrow_stripes=0\nbanner_lines=0\n"
    "show_site=0\nshow_version=0\npage_title_images=0\nselection_bar=0\nlogo_image=logo.png\n"
    "banner_image=banner.png\nbackground_image=back.png\nselection_image=\ndescription_image=desc.png\n"
    "footer_image=foot.png\nlogo_scale=0.8\nbanner_image_opacity=0.5\nbackground_image_opacity=0.4\n"
    "selection_image_opacity=0.3\n";

struct MenuDraw : keysfx::Keys {
  double now = 100.0;
  Pages p{};
  void SetUp() override {
    keysfx::Keys::SetUp();
    std::error_code ec;
    fs::remove_all(fs::path(themesDir()), ec);
    ui::resetPages();
    ui::resetNavigation();
    ui::resetTick();
    ui::resetThemes();
    ui::resetMenuDrawing();
    ui::resetDrawSettings();
    ui::clearNotices();
    util::setPadFamily(0);
    hookdouble::nextTexture = 1;
    p = buildPages();
    ui::chosenTheme = 0;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(fs::path(themesDir()), ec);
    ui::resetPages();
    ui::resetNavigation();
    ui::resetTick();
    ui::resetThemes();
    ui::resetMenuDrawing();
    ui::resetDrawSettings();
    hookdouble::textWidth = nullptr;
    keysfx::Keys::TearDown();
  }
  void frame(double dt) {
    now += dt;
    ui::tick(now, (float)dt);
  }
  // The menu open on a page, faded in fully, then one frame recorded.
  std::vector<hookdouble::Call> shot(int32_t page, int32_t selected = 0, double lastDt = 0.1) {
    if (!ui::isOpen()) ui::open();
    if (ui::currentPage() != page) ui::openPage(page);
    ui::selectRow(selected);
    frame(0.1);
    frame(0.1);
    if (lastDt < 0.1) {
      ui::close();
      frame(0.1);
      frame(0.1);
      ui::open();
      ui::selectRow(selected);
    }
    hookdouble::reset();
    frame(lastDt);
    return hookdouble::calls();
  }
  static int findText(const std::vector<hookdouble::Call>& c, const std::string& text) {
    for (size_t i = 0; i < c.size(); ++i)
      if (c[i].kind == 'T' && c[i].text == text) return (int)i;
    return -1;
  }
};

void compareGolden(const std::string& name, const std::string& got) {
  const std::wstring path = goldenPath(name);
  if (getenv("MENU_DRAW_UPDATE")) {
    std::ofstream(fs::path(path), std::ios::binary) << got;
    return;
  }
  std::ifstream in{fs::path(path), std::ios::binary};
  ASSERT_TRUE(in) << "no fixture " << name;
  std::stringstream want;
  want << in.rdbuf();
  if (want.str() == got) return;
  // The first line that differs.
  std::istringstream a(want.str()), b(got);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  ADD_FAILURE() << name << ": line " << line << "\n  fixture: " << la << "\n  drawn:   " << lb;
}
}  // namespace

TEST_F(MenuDraw, GoldenFramesForEachTheme) {
  writeFile(themesDir() + L"every.ini", kEveryKey);
  for (const wchar_t* pic : {L"logo.png", L"banner.png", L"back.png", L"desc.png", L"foot.png"})
    writeFile(themesDir() + pic, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x80\0\0\0\x40", 24));
  for (int theme = 0; theme <= 6; ++theme) {
    SCOPED_TRACE(theme);
    ui::resetNavigation();
    ui::resetTick();
    ui::resetMenuDrawing();
    ui::chosenTheme = theme;
    ui::scanThemes();
    if (theme == 6) {
      ASSERT_EQ(ui::themeCount(), 7);
    }
    std::string all;
    for (int32_t page : {p.main, p.test, p.big, p.empty, p.filtered, p.search}) {
      const int32_t sel = page == p.big ? 3 : page == p.test ? 1 : 0;
      all += "# page " + ui::page(page).id + "\n" + dump(shot(page, sel));
      ui::back();
      if (page != p.main) ui::back();
    }
    // The 40-row page scrolled to its middle, and the deep breadcrumb.
    all += "# forty rows, row 20\n" + dump(shot(p.big, 20));
    compareGolden("theme" + std::to_string(theme), all);
  }
}

namespace {
bool closeTo(float a, float b, float eps = 0.51f) { return std::fabs(a - b) <= eps; }
// A rectangle drawn in the colour at about this place (pixels).
int findRect(const std::vector<hookdouble::Call>& c, uint32_t rgba, float xPx = -1, float wPx = -1) {
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i].kind == 'R' && c[i].rgba == rgba && (xPx < 0 || closeTo(c[i].x * W, xPx)) && (wPx < 0 || closeTo(c[i].w * W, wPx)))
      return (int)i;
  return -1;
}
}  // namespace

TEST_F(MenuDraw, HalfFadeIsThreeQuartersOpacityAndSlidesLeft) {
  auto c = shot(p.small, 0, 0.07);  // 0.07 / 0.14: fade 0.5 from closed
  ASSERT_NEAR(ui::fade(), 0.5f, 1e-4);
  const ui::ThemeValues& t = ui::themeValues();
  const float x = ui::snapX(0.03f - 0.00375f);
  // The title bar: its colour's alpha 0xF5 x 0.75, at the slid x.
  const uint32_t alpha = (uint32_t)(0xF5 * 0.75f + 0.5f);
  const int title = findRect(c, ui::withAlpha(t.title_bar, alpha));
  ASSERT_GE(title, 0);
  EXPECT_NEAR(c[title].x, x, 1e-6);
  EXPECT_NEAR(ui::menuFrame().x, 0.03f - 0.00375f, 1e-6);
}

TEST_F(MenuDraw, ThreeRowsWithTwelveVisibleHasNoScrollBarAndADimAdjustHint) {
  writeFile(themesDir() + L"twelve.ini", "rows_visible=12\n");
  ui::scanThemes();
  ui::chosenTheme = ui::findThemeFile("twelve.ini");
  auto c = shot(p.small, 0);
  const ui::ThemeValues& t = ui::themeValues();
  ASSERT_EQ(t.rows_visible, 12);
  EXPECT_EQ(findRect(c, t.scrollbar), -1);
  EXPECT_EQ(findRect(c, t.accent, (0.03f + 0.25f) * W - 7, 3), -1);  // no thumb
  // The rows area is three rows high.
  const int panel = findRect(c, t.panel);
  ASSERT_GE(panel, 0);
  EXPECT_NEAR(c[panel].h * H, std::round(3 * t.row_height * H), 1.01);
  // No fade lines: nothing in accent2 two pixels high in the rows area (the
  // banner has its own thin lines in accent2).
  for (const auto& k : c)
    if (k.kind == 'R' && (k.rgba >> 8) == (t.accent2 >> 8) && k.y >= c[panel].y) {
      EXPECT_GT(k.h * H, 2.5f) << k.y * H;
    }
  const int hint = findText(c, "Left/Right: Adjust");
  ASSERT_GE(hint, 0);
  EXPECT_EQ(c[hint].rgba, ui::withAlpha(t.text_muted, 0x70));
}

TEST_F(MenuDraw, FortyRowsShowTheBarTheBottomFadeLineAndALitPageHint) {
  auto c = shot(p.big, 0);
  const ui::ThemeValues& t = ui::themeValues();
  const float right = (0.03f + 0.25f) * W;
  EXPECT_GE(findRect(c, t.scrollbar, right - 7, 3), 0);
  EXPECT_GE(findRect(c, t.accent, right - 7, 3), 0);
  const int hint = findText(c, "Left/Right: Page");
  ASSERT_GE(hint, 0);
  EXPECT_EQ(c[hint].rgba, t.text_dim);
  // Two-pixel accent2 gradient lines: only the bottom one (fading to clear).
  int lines = 0;
  float lineY = 0;
  uint32_t first = 0;
  for (const auto& k : c)
    if (k.kind == 'R' && (k.rgba >> 8) == (t.accent2 >> 8) && closeTo(k.h * H, 2, 0.01f)) {
      if (!lines++) {
        first = k.rgba;
        lineY = k.y * H;
      }
    }
  EXPECT_GT(lines, 0);
  EXPECT_GT(first & 0xFF, 0xC0u);  // starts at accent2, ends clear: the bottom line
  const int panel = findRect(c, t.panel);
  ASSERT_GE(panel, 0);
  EXPECT_NEAR(lineY, (c[panel].y + c[panel].h) * H - 2, 1.01);
}

TEST_F(MenuDraw, DeepBreadcrumbKeepsTheLastPartsThatFit) {
  ui::open();
  for (int i = 0; i < 8; ++i) ui::openPage(p.second);
  const float size = ui::themeValues().text_small;
  const std::string full = ui::breadcrumb(10.0f);
  EXPECT_EQ(full.rfind("HOME  >  DRIVER SECOND", 0), 0u) << full;
  const float w = ui::textWidth("... >   DRIVER SECOND  >  DRIVER SECOND", size) + 1e-5f;
  EXPECT_EQ(ui::breadcrumb(w), "... > DRIVER SECOND  >  DRIVER SECOND");
  const std::string tiny = ui::breadcrumb(ui::textWidth("... > DRI", size));
  EXPECT_EQ(tiny.rfind("... > ", 0), 0u) << tiny;
  EXPECT_EQ(tiny.substr(tiny.size() - 3), "...") << tiny;
  EXPECT_EQ(ui::joinCrumbs({"A", "B", "C"}, 1), "... > B  >  C");
}

TEST_F(MenuDraw, LongDescriptionIsDrawnAtFourFifths) {
  std::string help;
  for (int i = 0; i < 120; ++i) help += "word" + std::to_string(i) + " ";
  ui::page(p.small).rows[0].help = help;
  ui::menuY = 0.5f;
  auto c = shot(p.small, 0);
  const float size = ui::themeValues().text_description * 0.8f;
  const int line = findText(c, ui::wrapText(help, 0.25f - 2 * 0.012f - 6 / W, size, ui::kNoLineLimit)[0]);
  ASSERT_GE(line, 0);
  EXPECT_FLOAT_EQ(c[line].w, size);
  // A second frame wraps nothing.
  const uint64_t wraps = ui::wrapCount();
  frame(1.0 / 60);
  EXPECT_EQ(ui::wrapCount(), wraps);
}

// The overlay draws another font than the table's (here 15 % wider): one
// measure of the reference text scales every width, the description is
// wrapped again at once and each of its lines fits the width it was given.
float g_drawnScale = 1.15f;
float drawnWidth(const char* text, float size) { return ui::tableWidth(text, size) * g_drawnScale; }

TEST_F(MenuDraw, WidthsFollowTheFontTheOverlayDraws) {
  std::string help;
  for (int i = 0; i < 40; ++i) help += "Wardrobe" + std::to_string(i) + " ";
  ui::page(p.small).rows[0].help = help;
  hookdouble::textWidth = nullptr;  // the hook knows no game window yet: no answer
  auto before = shot(p.small, 0);
  EXPECT_FLOAT_EQ(ui::textScale(), 1.0f);
  const int asked = hookdouble::textWidthCalls;
  EXPECT_GE(asked, 1);
  const float width = 0.25f - 2 * 0.012f - 6 / W, size = ui::themeValues().text_description;
  const auto tableLines = ui::wrapText(help, width, size, ui::kNoLineLimit);
  g_drawnScale = 1.15f;
  hookdouble::textWidth = drawnWidth;
  for (int i = 0; i < 6; ++i) frame(0.1);  // the next window check asks again
  EXPECT_NEAR(ui::textScale(), 1.15f, 1e-4);
  EXPECT_EQ(keysfx::countLog("text: the overlay's font is 1.150 times as wide as the glyph table"), 1);
  auto after = shot(p.small, 0);
  EXPECT_NEAR(ui::textWidth("Weapons", size), 1.15f * ui::tableWidth("Weapons", size), 1e-6);
  // Drawn again with the scale: more lines, each within the width.
  const auto lines = ui::wrapText(help, width, size, ui::kNoLineLimit);
  EXPECT_GT(lines.size(), tableLines.size());
  int drawn = 0;
  for (const auto& c : after)
    if (c.kind == 'T' && c.text.rfind("Wardrobe", 0) == 0) {
      ++drawn;
      EXPECT_LE(ui::textWidth(c.text, c.w), width + 1e-6f) << c.text;
    }
  EXPECT_EQ(drawn, (int)lines.size());
  // Measured once: later checks ask nothing until 10 s have passed or the size changes.
  const int measured = hookdouble::textWidthCalls;
  for (int i = 0; i < 30; ++i) frame(0.1);
  EXPECT_EQ(hookdouble::textWidthCalls, measured);
  for (int i = 0; i < 80; ++i) frame(0.1);
  EXPECT_EQ(hookdouble::textWidthCalls, measured + 1);
  // An answer no font gives (five times the table) leaves the scale as it was.
  g_drawnScale = 5.0f;
  for (int i = 0; i < 110; ++i) frame(0.1);
  EXPECT_NEAR(ui::textScale(), 1.15f, 1e-4);
  g_drawnScale = 1.15f;
}

TEST_F(MenuDraw, PadHintsNameTheFamilysButtonsAndTheDefaultCombo) {
  ui::keyState().lastPressWasPad = true;
  ui::hotkeyPadCombos[0] = 0;
  struct Case {
    int family;
    const char* select;
    const char* back;
  } cases[] = {{0, "A: Select", "B: Back"},
               {1, "\xE2\x9C\x95: Select", "\xE2\x97\x8B: Back"},
               {2, "B: Select", "A: Back"}};
  for (const Case& k : cases) {
    util::setPadFamily(k.family);
    auto c = shot(p.small, 0);
    EXPECT_GE(findText(c, k.select), 0) << k.family;
    EXPECT_GE(findText(c, k.back), 0) << k.family;
    EXPECT_GE(findText(c, "D-Pad: Navigate"), 0);
  }
  std::string name = ui::padComboName(0x204, false);
  for (size_t at; (at = name.find(" + ")) != std::string::npos;) name.replace(at, 3, "+");
  ASSERT_FALSE(name.empty());
  ui::keyState().lastPressWasPad = true;
  auto c = shot(p.small, 0);
  EXPECT_GE(findText(c, name + ": Close"), 0) << name;
}

TEST_F(MenuDraw, RowValueColumns) {
  auto c = shot(p.big, 1);  // "Toggle on 0" selected
  const ui::ThemeValues& t = ui::themeValues();
  const float right = (0.03f + 0.25f - 0.012f) * W - 8;  // the page scrolls
  // Toggle on: knob at the right end of the track, "ON" 8 px left of it.
  const int knob = findRect(c, t.toggle_on, right - 14, 12);
  EXPECT_GE(knob, 0);
  const int on = findText(c, "ON");
  ASSERT_GE(on, 0);
  EXPECT_NEAR(c[on].x * W, right - 30 - 8, 0.01);
  EXPECT_EQ(c[on].align, 2);
  // Sliders at their ends dim that end's arrow.
  int dimLeft = 0, dimRight = 0;
  for (const auto& k : c) {
    if (k.kind != 'T') continue;
    if (k.text == "<" && (k.rgba & 0xFF) == 0x40) ++dimLeft;
    if (k.text == ">" && (k.rgba & 0xFF) == 0x40) ++dimRight;
  }
  EXPECT_GE(dimLeft, 1);   // Int at min
  EXPECT_GE(dimRight, 1);  // Int at max
  // The driver's page: "N/A" in place of the value, the label muted.
  ui::back();
  c = shot(p.test, 8);
  EXPECT_GE(findText(c, "N/A"), 0);
  const int label = findText(c, "Test Not In Build");
  ASSERT_GE(label, 0);
  EXPECT_EQ(c[label].rgba, t.text_muted);
  EXPECT_GE(findText(c, "EXP"), 0);
}

TEST_F(MenuDraw, EmptyAndFilteredPages) {
  auto c = shot(p.empty, 0);
  EXPECT_GE(findText(c, "(empty)"), 0);
  EXPECT_GE(findText(c, "Nothing here yet."), 0);
  EXPECT_GE(findText(c, "0 / 0"), 0);
  ui::back();
  c = shot(p.filtered, 0);
  EXPECT_GE(findText(c, "(no matches)"), 0);
  EXPECT_GE(findText(c, "\"zzz\""), 0);
}

TEST_F(MenuDraw, NoticesTakeTheThemeAndTheMenuBottom) {
  shot(p.big, 0);
  const ui::NoticeLook l = ui::noticeLook();
  const ui::ThemeValues& t = ui::themeValues();
  EXPECT_EQ(l.description, t.description);
  EXPECT_EQ(l.accent, t.accent);
  EXPECT_FLOAT_EQ(l.textDescription, t.text_description);
  EXPECT_FLOAT_EQ(l.menuBottom, ui::menuFrame().bottom);
  EXPECT_GT(l.menuBottom, 0.5f);
  EXPECT_FLOAT_EQ(l.menuFade, 1.0f);
  ASSERT_TRUE(l.wrap);
  EXPECT_EQ(l.wrap("a b", 1.0f, 0.02f, 4).size(), 1u);
  // A notice drawn by the tick sets the drew flag.
  ui::takeDrewFlag();
  ui::close();
  for (int i = 0; i < 4; ++i) frame(0.1);
  ui::takeDrewFlag();
  ui::pushNotice("Hello there", false);
  hookdouble::reset();
  frame(0.05);
  EXPECT_FALSE(hookdouble::texts().empty());
  EXPECT_TRUE(ui::takeDrewFlag());
}

TEST_F(MenuDraw, NewMarksAfterTheLabelAndTheRoomTheyKeep) {
  ui::currentTheme();
  const ui::ThemeValues& t = ui::themeValues();
  const float lx = 0.1f, cy = 0.5f, size = t.text_row;
  // A dot: 5 px square 6 px after the label, in the accent (badge_new unset).
  hookdouble::reset();
  ui::drawRowLabel("Weapons", lx, 0.4f, cy, t.text, false, ui::NewMark::Dot);
  auto c = hookdouble::calls();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].text, "Weapons");
  const float le = lx + ui::textWidth("Weapons", size) + 6 / W;
  EXPECT_NEAR(c[1].x, ui::snapX(le), 1e-6);
  EXPECT_NEAR(c[1].w * W, 5, 1e-3);
  EXPECT_NEAR(c[1].h * H, 5, 1e-3);
  EXPECT_EQ(c[1].rgba, t.accent);
  // The badge begins where the dot would, its text in text_selected when selected.
  hookdouble::reset();
  ui::drawRowLabel("Weapons", lx, 0.4f, cy, t.text, true, ui::NewMark::Badge);
  c = hookdouble::calls();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_NEAR(c[1].x, ui::snapX(le), 1e-6);
  EXPECT_EQ(c[3].text, "NEW");
  EXPECT_EQ(c[3].rgba, t.text_selected);
  // A long label is cut so that it ends before the column, with the badge's
  // room (its text's width + 16 px) kept free.
  const std::string longLabel = "A very long label that cannot possibly fit beside the value column";
  const float left = lx + 0.1f;
  for (ui::NewMark m : {ui::NewMark::None, ui::NewMark::Dot, ui::NewMark::Badge}) {
    hookdouble::reset();
    ui::drawRowLabel(longLabel, lx, left, cy, t.text, false, m);
    const std::string drawn = hookdouble::calls()[0].text;
    const float room = m == ui::NewMark::Badge ? ui::textWidth("NEW", t.text_small) + 16 / W
                       : m == ui::NewMark::Dot ? 11 / W
                                               : 0.0f;
    EXPECT_EQ(drawn.substr(drawn.size() - 3), "...");
    EXPECT_LE(lx + ui::textWidth(drawn, size), left - room + 1e-6f);
    EXPECT_GT(lx + ui::textWidth(drawn, size) + ui::textWidth("AA", size), left - room);
  }
  // On a page, a long label beside an experimental toggle ends before its
  // EXP badge.
  ui::Row& r = ui::page(p.small).rows[0];
  r.type = ui::RowType::Toggle;
  r.boolTarget = &g_on;
  r.availability = 1;
  r.label = longLabel + " and then some";
  auto rows = shot(p.small, 1);
  int label = -1, badge = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kind == 'T' && rows[i].text.rfind("A very long", 0) == 0) label = (int)i;
    if (rows[i].kind == 'R' && rows[i].rgba == ui::withAlpha(t.badge_exp, 0x30)) badge = (int)i;
  }
  ASSERT_GE(label, 0);
  ASSERT_GE(badge, 0);
  EXPECT_EQ(rows[label].text.substr(rows[label].text.size() - 3), "...");
  EXPECT_LT(rows[label].x + ui::textWidth(rows[label].text, size), rows[badge].x);
}

TEST_F(MenuDraw, LiveSearchBarAndTheEntryBox) {
  ui::currentTheme();
  const ui::ThemeValues& t = ui::themeValues();
  const float x = 0.03f, w = 0.25f, y = 0.2f;
  ui::TextEntryView live;
  live.typing = live.live = true;
  hookdouble::reset();
  ui::drawSearchBar(ui::page(p.search), live, x, w, y);
  auto c = hookdouble::calls();
  const float L = ui::snapX(x + 12 / W), R = ui::snapX(x + w - 12 / W), T = ui::snapY(y + 8 / H);
  // Background, then the focus ring: four one-pixel lines one pixel outside.
  ASSERT_GE(c.size(), 6u);
  EXPECT_EQ(c[0].rgba, t.breadcrumb);
  const uint32_t ring = ui::withAlpha(t.accent, 0x38);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(c[i].rgba, ring) << i;
  EXPECT_NEAR(c[1].y * H, T * H - 2, 0.01);
  EXPECT_NEAR(c[1].x * W, L * W - 1, 0.01);
  EXPECT_NEAR(c[1].w * W, (R - L) * W + 2, 0.01);
  EXPECT_NEAR(c[3].x * W, L * W - 2, 0.01);
  EXPECT_EQ(c[5].rgba, 0x0A0712F0u);
  EXPECT_EQ(c[6].rgba, t.accent);  // the edge while active
  const int ph = findText(c, "Type to search the whole menu");
  ASSERT_GE(ph, 0);
  EXPECT_EQ(c[ph].rgba, t.text_muted);
  EXPECT_FLOAT_EQ(c[ph].w, 0.92f * t.text_row);
  // Typed text with everything selected: the selection in accent 0x70 first.
  live.text = "pink";
  live.cursor = 4;
  live.selectAll = true;
  hookdouble::reset();
  ui::drawSearchBar(ui::page(p.search), live, x, w, y);
  c = hookdouble::calls();
  const int text = findText(c, "pink");
  ASSERT_GE(text, 1);
  EXPECT_EQ(c[text - 1].rgba, ui::withAlpha(t.accent, 0x70));
  EXPECT_EQ(c[text].rgba, t.text_selected);
  // Not typing: the page's search text and the quiet edge.
  hookdouble::reset();
  ui::drawSearchBar(ui::page(p.search), ui::TextEntryView{}, x, w, y);
  c = hookdouble::calls();
  EXPECT_EQ(c[1].rgba, 0x00000060u);
  EXPECT_EQ(c[2].rgba, 0xFFFFFF2Au);
  EXPECT_GE(findText(c, "neon"), 0);

  // The one-shot entry's box under the title bar.
  ui::TextEntryView one;
  one.typing = true;
  one.prompt = "Name";
  one.text = "My place";
  one.cursor = 3;
  hookdouble::reset();
  ui::drawEntryBox(one, x, w);
  c = hookdouble::calls();
  const float bx = x + 12 / W, bw = w - 24 / W, by = ui::menuY + t.banner_height + t.title_height + 40 / H;
  ASSERT_GE(c.size(), 5u);
  EXPECT_EQ(c[0].rgba, t.accent);
  EXPECT_NEAR(c[0].w * W, std::round((bx + bw + 2 / W) * W) - std::round((bx - 2 / W) * W), 0.01);
  EXPECT_EQ(c[1].rgba, 0x0B0814FAu);
  EXPECT_NEAR(c[1].h * H, 84, 0.51);
  const int prompt = findText(c, "Name");
  ASSERT_GE(prompt, 0);
  EXPECT_FLOAT_EQ(c[prompt].x, bx + 12 / W);
  EXPECT_EQ(c[prompt].rgba, t.text_dim);
  const int hint = findText(c, "Enter: save  Esc: cancel  Ctrl+Backspace: word  Ctrl+V: paste");
  ASSERT_GE(hint, 0);
  EXPECT_EQ(c[hint].align, 2);
  EXPECT_FLOAT_EQ(c[hint].x, bx + bw - 12 / W);
  EXPECT_NEAR(c[hint].y, by + 74 / H - (0.74f * t.text_footer), 1e-6);
  EXPECT_GE(findText(c, "My place"), 0);
}

namespace {
// Position X and Menu Width at their largest, a narrow window and the
// default size: the menu, its values, switches and scroll bar stay on the
// screen, with the border; a menu that fits stays where it is set.
TEST_F(MenuDraw, TheMenuStaysWholeOnTheScreen) {
  struct Case {
    float x, w;
    float winW, winH;
  };
  const Case cases[] = {{0.75f, 0.34f, 1920, 1080}, {0.75f, 0.34f, 800, 1080}, {0.7f, 0.3f, 1920, 1080}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << " + " << k.w << " at " << k.winW);
    ui::setWindowSizeForTests(k.winW, k.winH);
    ui::menuX = k.x;
    ui::menuWidth = k.w;
    auto c = shot(p.big, 0);
    const ui::ThemeValues& t = ui::themeValues();
    const float onePx = 1.0f / k.winW;
    EXPECT_LE(ui::menuFrame().x + ui::menuFrame().w, 1.0f + 1e-6f);
    EXPECT_GE(ui::menuFrame().x, 0.0f);
    int scrollBars = 0;
    for (const auto& d : c) {
      if (d.kind == 'R' && t.glow_color && (d.rgba >> 8) == (t.glow_color >> 8)) continue;  // the glow may spill
      if (d.kind == 'R') EXPECT_LE(d.x + d.w, 1.0f + onePx) << std::hex << d.rgba;
      if (d.kind == 'T') EXPECT_LE(d.x, 1.0f) << d.text;
      if (d.kind == 'R' && d.rgba == t.scrollbar) ++scrollBars;
    }
    EXPECT_GT(scrollBars, 0);
    ui::close();
    frame(0.2);
    frame(0.2);
  }
  ui::setWindowSizeForTests(W, H);
  // A menu that fits is drawn at its own x.
  ui::menuX = 0.4f;
  ui::menuWidth = 0.3f;
  shot(p.big, 0);
  EXPECT_NEAR(ui::menuFrame().x, 0.4f, 1e-6);
}
}  // namespace

namespace {
// Position Y at its largest with a tall page (20 rows, a border): the menu
// moves up just as far as it takes to keep its footer, hints and border on
// the screen; the one-shot entry box and the card go with it; a menu that
// fits stays at its own Position Y.
TEST_F(MenuDraw, ATallPageStaysWholeOnTheScreenAtPositionYsLimit) {
  writeFile(themesDir() + L"tall.ini", "rows_visible=20\nborder_width=0.004\nborder_color=#FF0000\n");
  ui::scanThemes();
  ui::chosenTheme = ui::findThemeFile("tall.ini");
  ui::menuY = 0.4f;
  auto c = shot(p.big, 0);
  const ui::ThemeValues& t = ui::themeValues();
  ASSERT_EQ(t.rows_visible, 20);
  const float onePx = 1.0f / H;
  float lowest = 0;
  for (const auto& d : c) {
    if (d.kind == 'R' && t.glow_color && (d.rgba >> 8) == (t.glow_color >> 8)) continue;
    if (d.kind == 'R') lowest = std::max(lowest, d.y + d.h);
    if (d.kind == 'T') lowest = std::max(lowest, d.y);
  }
  EXPECT_LE(lowest, 1.0f + onePx) << "drawn below the screen";
  EXPECT_GE(findText(c, "Up/Down: Navigate"), 0) << "the hints are drawn";
  EXPECT_LE(ui::menuFrame().bottom + t.border_width, 1.0f + onePx);
  const float drawnTop = ui::menuFrame().bottom - ui::menuFrame().lastHeight;
  EXPECT_LT(drawnTop, 0.4f) << "moved up";
  // The entry box follows the menu's top as drawn.
  ui::TextEntryView one;
  one.typing = true;
  one.prompt = "Name";
  hookdouble::reset();
  ui::drawEntryBox(one, ui::menuFrame().x, ui::menuFrame().w);
  const auto box = hookdouble::calls();
  ASSERT_FALSE(box.empty());
  EXPECT_NEAR(box[1].y, drawnTop + t.banner_height + t.title_height + 40 / H, 1.5f / H);
  // A menu that fits is drawn at its own Position Y.
  ui::close();
  frame(0.2);
  frame(0.2);
  ui::chosenTheme = 0;
  ui::menuY = 0.2f;
  shot(p.small, 0);
  EXPECT_NEAR(ui::menuFrame().bottom - ui::menuFrame().lastHeight, 0.2f, 1e-6);
}
}  // namespace

namespace {
// A link whose value is a long path (a search result four pages deep): the
// value is shortened to the value column and the label stays whole; a short
// value is drawn as it is.
TEST_F(MenuDraw, ALinksValueIsShortenedToFit) {
  const std::string deep = "Vehicles > Los Santos Customs > Performance Upgrades > Engine Tuning";
  const int32_t results = ui::addPage("Results", "results_page");
  ui::page(results)
      .addLink("Turbo Settings", p.deep, "", nullptr)
      .value([deep] { return deep; })
      .addLink("Weather", p.deep, "", nullptr)
      .value([] { return std::string("World"); });
  auto c = shot(results, 0);
  const ui::ThemeValues& t = ui::themeValues();
  EXPECT_GE(findText(c, "Turbo Settings"), 0) << "the label whole";
  EXPECT_EQ(findText(c, deep), -1);
  int shortened = -1;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i].kind == 'T' && c[i].text.rfind("Vehicles", 0) == 0) shortened = (int)i;
  ASSERT_GE(shortened, 0);
  EXPECT_LE(ui::textWidth(c[shortened].text, t.text_small), ui::pxToX(20) + 0.104f + 1e-6f) << c[shortened].text;
  EXPECT_GE(findText(c, "World"), 0);
  EXPECT_GE(findText(c, "Weather"), 0);
}
}  // namespace
