// Glyph advances, text widths, fitting and wrapping.
#include "ui/textmetrics.h"

#include "ui/draw.h"

namespace ui {

namespace {
// Advances in em units for code points 32 to 126.
const float kAdvance[95] = {
    0.275f, 0.313f, 0.459f, 0.592f, 0.563f, 0.851f, 0.833f, 0.272f, 0.347f, 0.347f, 0.442f, 0.699f, 0.253f, 0.403f,
    0.253f, 0.425f, 0.563f, 0.563f, 0.563f, 0.563f, 0.563f, 0.563f, 0.563f, 0.563f, 0.563f, 0.563f, 0.253f, 0.253f,
    0.699f, 0.699f, 0.699f, 0.441f, 0.954f, 0.684f, 0.618f, 0.622f, 0.725f, 0.523f, 0.509f, 0.703f, 0.747f, 0.3f,
    0.416f, 0.626f, 0.498f, 0.937f, 0.776f, 0.757f, 0.596f, 0.757f, 0.635f, 0.551f, 0.565f, 0.711f, 0.652f, 0.981f,
    0.633f, 0.589f, 0.595f, 0.347f, 0.417f, 0.347f, 0.699f, 0.415f, 0.299f, 0.528f, 0.609f, 0.474f, 0.609f, 0.535f,
    0.36f,  0.609f, 0.59f,  0.27f,  0.27f,  0.538f, 0.27f,  0.898f, 0.592f, 0.603f, 0.609f, 0.609f, 0.381f, 0.435f,
    0.372f, 0.592f, 0.521f, 0.772f, 0.521f, 0.52f,  0.47f,  0.347f, 0.297f, 0.347f, 0.699f};

uint64_t g_wraps = 0;
// The drawn font's width over the table's (1 until measured).
float g_scale = 1.0f;

// Wide characters are a full em in glyphAdvance, and wrapText may break a line before or after
// each of them without a blank. U+2E80 is the first wide one of the upper range.
bool isWide(uint32_t cp) { return (cp >= 0x1100 && cp <= 0x115F) || cp > 0x2E7F; }

// The sum is in em units, before size and scale. The loop ends on malformed text too, as
// readCodePoint moves on by at least one byte.
float ems(std::string_view text) {
  float sum = 0.0f;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    i += readCodePoint(text, i, cp);
    sum += glyphAdvance(cp);
  }
  return sum;
}
}  // namespace

// Needs i < text.size(). The lead byte and the count of bytes left decide the length; the bytes C3
// A9 give (3 << 6) | 0x29 = 0xE9 and a length of 2.
size_t readCodePoint(std::string_view text, size_t i, uint32_t& cp) {
  const unsigned char b = (unsigned char)text[i];
  const size_t after = text.size() - i - 1;
  auto low = [&](size_t k) { return (uint32_t)((unsigned char)text[i + k] & 0x3F); };
  if ((b & 0xE0) == 0xC0 && after >= 1) {
    cp = ((b & 0x1Fu) << 6) | low(1);
    return 2;
  }
  if ((b & 0xF0) == 0xE0 && after >= 2) {
    cp = ((b & 0x0Fu) << 12) | (low(1) << 6) | low(2);
    return 3;
  }
  if ((b & 0xF8) == 0xF0 && after >= 3) {
    cp = ((b & 0x07u) << 18) | (low(1) << 12) | (low(2) << 6) | low(3);
    return 4;
  }
  // ASCII ends here, and so does a stray byte or a sequence cut short by the end of the text: its
  // byte value stands as the code point.
  cp = b;
  return 1;
}

float glyphAdvance(uint32_t cp) {
  if (cp >= 32 && cp <= 126) return kAdvance[cp - 32];
  if (isWide(cp)) return 1.0f;
  switch (cp) {
    case 0xA0: return 0.275f;
    case 0xB0: return 0.379f;
    case 0x2013: return 0.5f;
    case 0x2014: return 1.0f;
    case 0x2026: return 0.852f;
    case 0x2039:
    case 0x203A: return 0.335f;
    default: return 0.567f;
  }
}

// With a draw area of 1920 by 1080, "AB" at size 0.02 is (0.684 + 0.618) * 1.02 * 0.02 * 0.5625,
// about 0.0149.
float tableWidth(std::string_view text, float size) { return ems(text) * 1.02f * size * drawH() / drawW(); }

float textWidth(std::string_view text, float size) { return tableWidth(text, size) * g_scale; }

void setTextScale(float scale) { g_scale = scale > 0.0f ? scale : 1.0f; }
float textScale() { return g_scale; }

// Cuts between code points, so no UTF-8 sequence is split. When not even the dots fit, room is 0
// and the result is "..." alone, wider than maxWidth.
std::string fitText(std::string_view text, float maxWidth, float size) {
  if (textWidth(text, size) <= maxWidth) return std::string(text);
  float room = maxWidth - textWidth("...", size);
  if (room < 0.0f) room = 0.0f;
  // The same factors as in tableWidth and textWidth, taken once so the loop only adds advances; a
  // change there must be made here too.
  const float scale = 1.02f * size * drawH() / drawW() * g_scale;
  float sum = 0.0f;
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    const size_t n = readCodePoint(text, i, cp);
    sum += glyphAdvance(cp);
    if (sum * scale > room) break;
    i += n;
    end = i;
  }
  return std::string(text.substr(0, end)) + "...";
}

// Fills each line as far as it goes. Blanks in a row count as one, and text without words gives no
// lines.
std::vector<std::string> wrapText(std::string_view text, float maxWidth, float size, unsigned maxLines) {
  ++g_wraps;
  std::vector<std::string> lines;
  std::string line;
  bool stopped = false;
  // Adds one piece; false once the finished lines reach maxLines.
  auto add = [&](const std::string& piece, bool firstOfWord) -> bool {
    if (line.empty()) {
      line = piece;
      return true;
    }
    // Only the first piece of a word gets a blank before it, so a word broken into pieces joins up
    // again unchanged.
    const std::string joined = line + (firstOfWord ? " " : "") + piece;
    if (textWidth(joined, size) <= maxWidth) {
      line = joined;
      return true;
    }
    lines.push_back(line);
    line = piece;
    return lines.size() < maxLines;
  };
  size_t at = 0;
  // After the last word at is text.size() + 1, which ends the loop; a trailing blank gives one
  // empty word, which is skipped.
  while (at <= text.size() && !stopped) {
    size_t blank = text.find(' ', at);
    if (blank == std::string_view::npos) blank = text.size();
    const std::string_view word = text.substr(at, blank - at);
    at = blank + 1;
    if (word.empty()) continue;
    // Pieces: runs of ordinary characters, each wide character alone.
    std::vector<std::string> pieces;
    std::string run;
    auto endRun = [&] {
      if (run.empty()) return;
      // A run too wide for a line of its own goes in character by character, so it starts on the
      // current line and breaks where that is full.
      if (textWidth(run, size) > maxWidth) {
        for (size_t i = 0; i < run.size();) {
          uint32_t cp;
          const size_t n = readCodePoint(run, i, cp);
          pieces.emplace_back(run.substr(i, n));
          i += n;
        }
      } else {
        pieces.push_back(run);
      }
      run.clear();
    };
    for (size_t i = 0; i < word.size();) {
      uint32_t cp;
      const size_t n = readCodePoint(word, i, cp);
      if (isWide(cp)) {
        endRun();
        pieces.emplace_back(word.substr(i, n));
      } else {
        run.append(word.substr(i, n));
      }
      i += n;
    }
    endRun();
    for (size_t k = 0; k < pieces.size(); ++k)
      if (!add(pieces[k], k == 0)) {
        stopped = true;
        break;
      }
  }
  if (!stopped && !line.empty()) lines.push_back(line);
  // Reached with a piece still waiting in line, so text was left out and the last line has to show
  // it. If " ..." does not fit, fitText shortens the line and puts its own dots.
  if (stopped && !lines.empty()) lines.back() = fitText(lines.back() + " ...", maxWidth, size);
  // Add lets a piece into an empty line unmeasured, so one character wider than maxWidth is caught
  // only here.
  for (std::string& l : lines) l = fitText(l, maxWidth, size);
  return lines;
}

uint64_t wrapCount() { return g_wraps; }

}  // namespace ui
