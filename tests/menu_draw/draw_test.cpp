// Drawing primitives and text metrics against the recording hook double.
#include <gtest/gtest.h>

#include <cmath>

#include "hook_double.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"
#include "ui/textmetrics.h"
#include "ui/theme.h"

namespace {
// Starts each test with an empty record, full opacity, default settings and a screen of 1920 by
// 1080; the tests multiply by those two numbers to get from screen fractions to pixels.
struct Fresh : ::testing::Test {
  void SetUp() override {
    hookdouble::reset();
    ui::setDrawSize(1920, 1080);
    ui::setDrawOpacity(1);
    ui::resetDrawSettings();
    // Taking the flag also clears it, so that drawing done by an earlier test isn't seen here.
    ui::takeDrewFlag();
  }
  void TearDown() override { ui::setDrawOpacity(1); }
};

// Walks from lead byte to lead byte and tells whether the text ends on a whole character. For the
// two bytes E4 B8 the lead byte asks for three, more than are there, so the answer is false.
bool validUtf8Cut(const std::string& s) {
  // Every lead byte is followed by its continuation bytes.
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = (unsigned char)s[i];
    // The top bits of the lead byte give the length; 0 stands for a byte that can't start a
    // character, such as a stray continuation byte.
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}
}  // namespace

using Primitives = Fresh;

TEST_F(Primitives, RectanglesSnapToPixelsAndStayOnePixelWide) {
  // 100.4 pixels snap to 100, and a side of 0.2 pixels is widened to one so that the rectangle
  // doesn't vanish.
  ui::drawRect(100.4f / 1920, 50.0f / 1080, 0.2f / 1920, 0.2f / 1080, 0x112233FF);
  // Two rectangles that touch in fractions touch on the pixel grid.
  const float mid = 0.3333333f;
  ui::drawRect(0.1f, 0.1f, mid - 0.1f, 0.05f, 0xFFFFFFFF);
  ui::drawRect(mid, 0.1f, 0.1f, 0.05f, 0xFFFFFFFF);
  auto r = hookdouble::rects();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FLOAT_EQ(r[0].x * 1920, 100.0f);
  EXPECT_NEAR(r[0].w * 1920, 1.0f, 1e-3);
  EXPECT_NEAR(r[0].h * 1080, 1.0f, 1e-3);
  // The shared edge at mid lands on pixel 640 for both, with neither a gap nor an overlap.
  EXPECT_NEAR((r[1].x + r[1].w) * 1920, r[2].x * 1920, 1e-3);
  EXPECT_NEAR(r[2].x * 1920, std::round(r[2].x * 1920), 1e-3);
}

TEST_F(Primitives, OpacityScalesAlphaAndZeroDrawsNothing) {
  ui::setDrawOpacity(0.5f);
  ui::drawRect(0, 0, 0.1f, 0.1f, 0xFF0000FF);
  EXPECT_TRUE(ui::takeDrewFlag());
  ASSERT_EQ(hookdouble::rects().size(), 1u);
  EXPECT_EQ(hookdouble::rects()[0].rgba, 0xFF000080u);  // 127.5 + 0.5 truncated
  // Clears the first rectangle, so the empty record below speaks for the three calls at opacity 0.
  // The drew flag was already taken above.
  hookdouble::reset();
  ui::setDrawOpacity(0.0f);
  ui::drawRect(0, 0, 0.1f, 0.1f, 0xFF0000FF);
  ui::drawText("x", 0.1f, 0.1f, 0.02f, 0xFFFFFFFF, 0);
  ui::drawGradient(0, 0, 0.1f, 0.1f, 0x000000FF, 0xFFFFFFFF);
  EXPECT_TRUE(hookdouble::calls().empty());
  EXPECT_FALSE(ui::takeDrewFlag());
  ui::setDrawOpacity(1.0f);
  ui::drawRect(0, 0, 0.1f, 0.1f, 0xFF000000);  // alpha 0
  ui::drawText("", 0.1f, 0.1f, 0.02f, 0xFFFFFFFF, 0);
  EXPECT_TRUE(hookdouble::calls().empty());
  EXPECT_FALSE(ui::takeDrewFlag());
}

TEST_F(Primitives, TextIsLiftedToItsMiddleWithTheNudge) {
  ui::drawText("Hi", 0.1f, 0.5f, 0.02f, 0xFFFFFFFF, 2);
  ui::textNudge = 0.1f;
  ui::drawText("Hi", 0.1f, 0.5f, 0.02f, 0xFFFFFFFF, 1);
  auto t = hookdouble::texts();
  ASSERT_EQ(t.size(), 2u);
  // y names the middle of the text, while the hook gets a point higher up: 0.5 - 0.0148 = 0.4852.
  // A nudge of 0.1 takes that much off the 0.74 and so puts the text lower, at 0.4872.
  EXPECT_FLOAT_EQ(t[0].y, 0.5f - 0.74f * 0.02f);
  EXPECT_FLOAT_EQ(t[1].y, 0.5f - 0.64f * 0.02f);
  EXPECT_EQ(t[0].align, 2);
  EXPECT_FLOAT_EQ(t[0].x, 0.1f);
}

TEST_F(Primitives, ParseColorForms) {
  // Colours are RGBA with alpha FF when none is given. Decimal parts are held to 0..255, so 300
  // becomes FF and -5 becomes 0, and a fifth number is ignored. Hex needs exactly six or eight
  // digits.
  struct Case {
    const char* text;
    bool ok;
    uint32_t want;
  } cases[] = {
      {"#ff8800", true, 0xFF8800FF},     {"#ff880080", true, 0xFF880080},  {"255, 136, 0", true, 0xFF8800FF},
      {" 255,136,0 ", true, 0xFF8800FF}, {"300,-5,0,1", true, 0xFF000001}, {"1,2,3,4,5", true, 0x01020304},
      {"12,34", false, 0},               {"#fff", false, 0},               {"#ff88zz", false, 0},
      {"#ff8800ff0", false, 0},          {"a,b,c", false, 0},              {"", false, 0},
  };
  for (const Case& c : cases) {
    // A start value that no case produces: it shows that a refused text leaves the caller's colour
    // alone.
    uint32_t colour = 0x12345678;
    EXPECT_EQ(ui::parseColor(c.text, colour), c.ok) << c.text;
    EXPECT_EQ(colour, c.ok ? c.want : 0x12345678u) << c.text;
  }
}

TEST_F(Primitives, LerpColorEnds) {
  EXPECT_EQ(ui::lerpColor(0x10203040, 0xF0E0D0C0, 0), 0x10203040u);
  EXPECT_EQ(ui::lerpColor(0x10203040, 0xF0E0D0C0, 1), 0xF0E0D0C0u);
  // Each channel is mixed by itself, alpha included; the middle, 127.5, rounds up to 0x80 in both
  // directions.
  EXPECT_EQ(ui::lerpColor(0x000000FF, 0xFFFFFF00, 0.5f), 0x80808080u);
}

TEST_F(Primitives, GradientStripsAndSeams) {
  // Equal colours need a single strip, whatever the width.
  EXPECT_EQ(ui::gradientStrips(0x336699FF, 0x336699FF, 300, 40), 1);
  ui::drawGradient(0, 0.1f, 300.0f / 1920, 0.05f, 0x000000FF, 0xFFFFFFFF);
  auto r = hookdouble::rects();
  ASSERT_EQ(r.size(), 40u);
  // Strip i covers i*300/40 .. (i+1)*300/40 and all but the last one pixel more.
  for (size_t i = 0; i < r.size(); ++i) {
    // Whole-number division spreads the remainder: strip 0 covers pixels 0 to 7 and strip 1 covers
    // 7 to 15, so widths of 7 and 8 mix and no pixel is left out.
    const int a = (int)i * 300 / 40, b = ((int)i + 1) * 300 / 40;
    EXPECT_NEAR(r[i].x * 1920, a, 1e-2) << i;
    // The extra pixel lies under the next strip and closes the seam; the last strip has none after
    // it and must not pass the end.
    EXPECT_NEAR(r[i].w * 1920, b - a + (i + 1 < r.size() ? 1 : 0), 1e-2) << i;
  }
  // A strip takes the colour at its own middle, so the first one is already slightly off the start
  // colour.
  EXPECT_EQ(r.front().rgba, ui::lerpColor(0x000000FF, 0xFFFFFFFF, 0.5f / 40));
  hookdouble::reset();
  // Not opaque: no widening.
  ui::drawGradient(0, 0.1f, 300.0f / 1920, 0.05f, 0x00000080, 0xFFFFFF80);
  r = hookdouble::rects();
  ASSERT_EQ(r.size(), 40u);
  // Strip 0 keeps its plain 7 pixels: where see-through strips overlap, the shared pixel would be
  // blended twice and show as a line.
  EXPECT_NEAR(r[0].w * 1920, 7, 1e-2);
  hookdouble::reset();
  ui::drawGradient(0, 0.1f, 300.0f / 1920, 0.05f, 0x336699FF, 0x336699FF);
  EXPECT_EQ(hookdouble::rects().size(), 1u);
  hookdouble::reset();
  ui::drawVerticalGradient(0, 0, 0.1f, 200.0f / 1080, 0x000000FF, 0xFFFFFFFF);
  EXPECT_EQ(hookdouble::rects().size(), 32u);
}

using Metrics = Fresh;

TEST_F(Metrics, WidthsFromTheGlyphTable) {
  EXPECT_EQ(ui::textWidth("", 0.02f), 0.0f);
  // Size is a fraction of the screen's height but the width a fraction of its width, hence the
  // factor 1080 / 1920.
  EXPECT_FLOAT_EQ(ui::textWidth("A", 0.02f), 0.684f * 1.02f * 0.02f * 1080 / 1920);
  EXPECT_FLOAT_EQ(ui::glyphAdvance(0x4E2D), 1.0f);
  EXPECT_FLOAT_EQ(ui::glyphAdvance(0x2026), 0.852f);
  EXPECT_FLOAT_EQ(ui::glyphAdvance(0xE9), 0.567f);
  // Invalid UTF-8 byte by byte: 0xA0 alone is 0.275.
  EXPECT_FLOAT_EQ(ui::textWidth("\xA0", 1.0f), 0.275f * 1.02f * 1080 / 1920);
}

TEST_F(Metrics, FitTextCutsWholeCodePoints) {
  const float s = 0.02f;
  // A text exactly as wide as the room is left whole.
  EXPECT_EQ(ui::fitText("word", ui::textWidth("word", s), s), "word");
  // The dots are the least that comes back, even where they are wider than the room. The loop
  // below therefore leaves them out of its width check.
  EXPECT_EQ(ui::fitText("word", ui::textWidth("...", s) * 0.5f, s), "...");
  const std::string text = "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80 and more";
  // Narrow steps over characters of one to four bytes, to bring the cut near each kind of
  // boundary.
  for (float w = 0.0f; w < ui::textWidth(text, s); w += 0.001f) {
    const std::string fit = ui::fitText(text, w, s);
    EXPECT_TRUE(validUtf8Cut(fit)) << w;
    if (fit != "...") {
      EXPECT_LE(ui::textWidth(fit, s), w + 1e-6f) << w;
    }
  }
}

TEST_F(Metrics, WrapText) {
  const float s = 0.02f;
  auto lines = ui::wrapText("ab  cd", 1.0f, s, ui::kNoLineLimit);
  ASSERT_EQ(lines.size(), 1u);
  // A run of blanks between words becomes one.
  EXPECT_EQ(lines[0], "ab cd");
  // A word wider than the width is cut character by character.
  const float w = ui::textWidth("abc", s) + 1e-5f;
  // w holds three letters plus a little slack, so rounding can't push the third one out.
  lines = ui::wrapText("abcdefgh", w, s, ui::kNoLineLimit);
  EXPECT_EQ(lines, (std::vector<std::string>{"abc", "def", "gh"}));
  // CJK without blanks breaks between characters.
  const std::string cjk = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95";
  lines = ui::wrapText(cjk, ui::textWidth("\xE4\xB8\xAD\xE6\x96\x87", s) + 1e-5f, s, ui::kNoLineLimit);
  EXPECT_EQ(lines, (std::vector<std::string>{"\xE4\xB8\xAD\xE6\x96\x87", "\xE6\xB5\x8B\xE8\xAF\x95"}));
  // One line at most: the first line gets " ..." (fitted).
  lines = ui::wrapText("one two three four", ui::textWidth("one two ...", s) + 1e-5f, s, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"one two ..."}));
  // No room for the dots after "one two" this time, so the line has to give up text for them. The
  // checks ask only for the ending and the width.
  lines = ui::wrapText("one two three four", ui::textWidth("one two", s) + 1e-5f, s, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 3), "...");
  EXPECT_LE(ui::textWidth(lines[0], s), ui::textWidth("one two", s) + 1e-5f);
  // Blanks alone give no line at all, not an empty one.
  EXPECT_TRUE(ui::wrapText("   ", 1.0f, s, ui::kNoLineLimit).empty());
}

TEST_F(Primitives, BadgeBoxBarAndText) {
  const float small = ui::themeValues().text_small;
  ui::drawBadge("NEW", 0.5f, 0.5f, 0x11223344, 0);
  // Recorded in drawing order: box, then bar, then text, so the later ones lie on top.
  auto c = hookdouble::calls();
  ASSERT_EQ(c.size(), 3u);
  // The given x is the badge's right edge; the box reaches left by the text width plus 10 pixels.
  const float w = ui::textWidth("NEW", small) + 10.0f / 1920;
  // The box gets a weaker alpha, 0x30 instead of 0x44; bar and text keep the colour as given.
  EXPECT_EQ(c[0].rgba, 0x11223330u);
  EXPECT_NEAR(c[0].x, ui::snapX(0.5f - w), 1e-6);
  EXPECT_NEAR(c[0].h * 1080, 16, 1e-3);
  EXPECT_NEAR(c[1].w * 1920, 2, 1e-3);
  EXPECT_EQ(c[1].rgba, 0x11223344u);
  EXPECT_EQ(c[2].kind, 'T');
  EXPECT_EQ(c[2].rgba, 0x11223344u);
  // For a text call the record holds the text size in w.
  EXPECT_FLOAT_EQ(c[2].w, small - 0.001f);
  EXPECT_EQ(c[2].align, 1);
}

TEST_F(Primitives, SearchIconRunsAreCachedAndCovered) {
  ui::drawSearchIcon(0.5f, 0.5f, 16, 0xFFFFFFFF);
  const auto first = hookdouble::rects();
  ASSERT_FALSE(first.empty());
  // The icon is built from horizontal runs, each one pixel high.
  for (const auto& r : first) EXPECT_NEAR(r.h * 1080, 1.0f, 1e-3);
  hookdouble::reset();
  ui::drawSearchIcon(0.5f, 0.5f, 16, 0xFFFFFFFF);
  // The second call at the same size must give as many runs as the first.
  EXPECT_EQ(hookdouble::rects().size(), first.size());
}

TEST_F(Primitives, TextFieldScrollsToTheCaret) {
  const std::string text = "a fairly long search text that will not fit";
  // Room for the first words only, so the whole text can't be shown.
  const float size = 0.018f, width = ui::textWidth("a fairly long", size);
  ui::drawTextField(text, text.size(), false, true, 0.1f, 0.5f, width, size, 0xFFFFFFFF, 0x000000FF);
  auto t = hookdouble::texts();
  ASSERT_EQ(t.size(), 1u);
  // The caret stands behind the last character, so the visible part has to be the end of the text.
  EXPECT_NE(t[0].text.find("fit"), std::string::npos) << t[0].text;
  auto r = hookdouble::rects();
  ASSERT_EQ(r.size(), 1u);  // the caret
  // The caret may stand up to two pixels past the field's right edge.
  EXPECT_LE(r[0].x, 0.1f + width + 2.0f / 1920);
}
