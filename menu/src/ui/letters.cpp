// The heading letters: a metrics file and two pictures per character (sets w
// and g), measured and drawn in font units scaled to the text size.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/files.h"
#include "core/folders.h"
#include "core/log.h"
#include "ui/banner.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"

namespace ui {

namespace {
// Draws headings from one picture per character, laid out with the advances, widths and kerning of
// a metrics file. lettersReady comes first: it loads everything into g_letters on the first call
// with the setting on and remembers a failure. lettersWidth and drawLetters then read that shared
// state and add up the same advance, kerning and tracking, so a change to one sum must be made in
// both or aligned text shifts. Font units become screen fractions through size / em, and
// horizontal ones also through drawH / drawW.
struct Glyph {
  float advance = 0, width = 0;
  int32_t tex[2] = {-1, -1};
};
struct Letters {
  // Indexed by character code; 126 is the last code inRange lets through.
  Glyph glyph[127];
  float em = 1, left = 0, height = 0, ascent = 0;
  // 'A' (65) followed by 'V' (86) has the key 65 * 256 + 86 = 16726.
  std::map<int, float> kerning;  // first * 256 + second
  int state = 0;                 // 0 not tried, -1 failed, 1 ready
};
Letters g_letters;

const char kMissing[] = "Lumicade\\pricedown\\ letters missing: headings use the overlay font";

// Token by token through the joined lines; skipLine drops the rest of a line.
struct Reader {
  // A reference, so the text must outlive the reader.
  const std::string& text;
  size_t at = 0;
  bool blank(char c) const { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
  bool next(std::string* token) {
    while (at < text.size() && blank(text[at])) ++at;
    if (at >= text.size()) return false;
    const size_t start = at;
    while (at < text.size() && !blank(text[at])) ++at;
    *token = text.substr(start, at - start);
    return true;
  }
  float number() {
    std::string t;
    if (!next(&t)) return 0;
    const float v = strtof(t.c_str(), nullptr);
    // A missing or unreadable number also reads as 0, and infinities and NaN are dropped so that
    // one bad value cannot spread through the width sums.
    return std::isfinite(v) ? v : 0;
  }
  int code() { return int(number()); }
  void skipLine() {
    while (at < text.size() && text[at] != '\n') ++at;
  }
};

bool inRange(int c) { return c >= 32 && c <= 126; }

float kern(int a, int b) {
  auto it = g_letters.kerning.find(a * 256 + b);
  return it == g_letters.kerning.end() ? 0.0f : it->second;
}

bool load() {
  std::string text;
  for (const std::string& line :
       util::readLines(util::dataFolder() + L"pricedown\\metrics.txt", "headings use the overlay font"))
    text += line + "\n";
  Reader r{text};
  std::string token;
  bool any = false;
  int complete = 0;
  while (r.next(&token)) {
    any = true;
    if (token == "font") {
      g_letters.em = r.number();
      g_letters.left = r.number();
      g_letters.height = r.number();
      g_letters.ascent = r.number();
      // The em is a divisor in every size calculation, so zero and negative values are replaced.
      if (!(g_letters.em > 0)) g_letters.em = 1;
    } else if (token == "c") {
      const int c = r.code();
      const float advance = r.number(), width = r.number();
      // Guards the array index below. The record's numbers are already consumed, so reading goes
      // on at the next token.
      if (!inRange(c)) continue;
      Glyph& g = g_letters.glyph[c];
      g.advance = advance;
      g.width = width;
      // The space only moves the pen: it keeps texture -1 and is not counted as complete.
      if (c == 32) continue;
      char name[32];
      // Code 65 loads w_065.png into slot 0 and g_065.png into slot 1, the slots drawLetters picks
      // by its set argument.
      snprintf(name, sizeof name, "pricedown\\w_%03d.png", c);
      g.tex[0] = loadPicture(name);
      snprintf(name, sizeof name, "pricedown\\g_%03d.png", c);
      g.tex[1] = loadPicture(name);
      if (g.tex[0] >= 0 && g.tex[1] >= 0) ++complete;
    } else if (token == "k") {
      const int a = r.code(), b = r.code();
      const float amount = r.number();
      if (inRange(a) && inRange(b)) g_letters.kerning[a * 256 + b] = amount;
    } else {
      r.skipLine();
    }
  }
  // Codes 33 to 126 make 94 characters with pictures, so with one record each, up to four may be
  // incomplete.
  if (!any || complete < 90) {
    util::log("%s", kMissing);
    return false;
  }
  return true;
}
}  // namespace

bool lettersReady() {
  if (!pricedownHeadings) return false;
  if (g_letters.state != 0) return g_letters.state > 0;
  // Marked failed before the attempt, so a failed load is not tried again on each call.
  g_letters.state = -1;
  if (load()) g_letters.state = 1;
  return g_letters.state > 0;
}

float lettersWidth(const std::string& text, float size, float tracking) {
  float sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = (unsigned char)text[i];
    if (!inRange(c)) continue;
    sum += g_letters.glyph[c].advance;
    // Kerning and tracking belong to the gap before a next character, so the last one adds
    // neither, and a space adds kerning only.
    if (i + 1 < text.size()) {
      sum += kern(c, (unsigned char)text[i + 1]);
      if (c != ' ') sum += g_letters.em * tracking;
    }
  }
  // With em 1000, size 0.05 and a 1920 by 1080 area, a sum of 2000 units gives 2000 * 0.00005 *
  // 0.5625 = 0.05625 of the width.
  return sum * (size / g_letters.em) * drawH() / drawW();
}

void drawLetters(const std::string& text, float x, float cy, float size, int set, float opacity, int align,
                 float tracking) {
  const float unit = size / g_letters.em, B = drawH() / drawW() * unit;
  float pen = x;
  if (align == 2) pen -= lettersWidth(text, size, tracking);
  if (align == 1) pen -= lettersWidth(text, size, tracking) / 2;
  // Puts the middle of the em at cy, then rounds to a whole pixel row: at height 1080, 0.1234 is
  // row 133.27 and becomes 133 / 1080.
  const float top = std::round((cy - unit * (g_letters.ascent - g_letters.em / 2)) * drawH()) / drawH();
  const int s = set == 1 ? 1 : 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = (unsigned char)text[i];
    if (!inRange(c)) continue;
    const Glyph& g = g_letters.glyph[c];
    // A character without a picture is skipped here but still moves the pen, so drawn text keeps
    // the width lettersWidth measured.
    if (g.tex[s] >= 0) drawPicture(g.tex[s], pen - g_letters.left * B, top, g.width * B, unit * g_letters.height, opacity);
    float step = g.advance;
    if (i + 1 < text.size()) step += kern(c, (unsigned char)text[i + 1]) + (c == ' ' ? 0 : g_letters.em * tracking);
    pen += step * B;
  }
}

void resetLettersForTest() { g_letters = Letters{}; }

}  // namespace ui
