// Text helpers.
#include "core/text.h"

namespace util {

// Gives one field more than there are separators, so the result is never empty: "a,,b" gives a, an
// empty field and b, and an empty text gives one empty field.
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimView(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

std::vector<std::string_view> splitViews(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Only A to Z change. The bytes of multi-byte UTF-8 characters lie above that range and pass
// through intact.
std::string toLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

std::string toUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// Continuation bytes have the form 10xxxxxx; every other byte starts a character.
static bool isCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Counts code points, not bytes: "é" is C3 A9, where only C3 counts, so the length is 1.
size_t utf8Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text)
    if (!isCont(c)) ++n;
  return n;
}

std::string utf8Prefix(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isCont((unsigned char)text[i])) continue;
    // Cutting at the next lead byte keeps the last character's continuation bytes. For "éa" and
    // count 1 the cut falls at byte 2, after the whole é.
    if (seen == count) return std::string(text.substr(0, i));
    ++seen;
  }
  return std::string(text);
}

size_t utf8Fit(std::string_view text) {
  size_t len = text.size();
  // Find the last lead byte among the last four bytes.
  for (size_t back = 1; back <= 4 && back <= len; ++back) {
    unsigned char c = (unsigned char)text[len - back];
    if (isCont(c)) continue;
    size_t need = 1;
    if ((c & 0xE0) == 0xC0) need = 2;
    else if ((c & 0xF0) == 0xE0) need = 3;
    else if ((c & 0xF8) == 0xF0) need = 4;
    // The lead byte tells how long the sequence should be. For a text ending in E2 82 the lead is
    // 2 back but needs 3, so both bytes go; with AC after them the sequence is complete and stays.
    return back < need ? len - back : len;
  }
  return len;  // no lead byte near the end: not a sequence we cut
}

std::string utf8Cut(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::string_view head = text.substr(0, maxBytes);
  return std::string(head.substr(0, utf8Fit(head)));
}

// "a\r\n\nb" gives a, an empty line and b. After a final LF start equals the size, so no extra
// line is added.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  if (text.size() >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
      (unsigned char)text[2] == 0xBF)
    text.remove_prefix(3);
  // Each line made at once from its stretch of the text.
  for (size_t start = 0; start < text.size();) {
    const size_t at = text.find('\n', start);
    std::string_view line = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return lines;
}

}  // namespace util
