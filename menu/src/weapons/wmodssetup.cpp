// A setup's one-line text form, the stat text and names made safe for the
// saved files.
#include <cstdio>

#include "core/text.h"
#include "weapons/wmods.h"

namespace wmods {
namespace {
// Unsigned base 16: leading blanks skipped, stops at the first non-digit.
uint32_t hexField(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // Unsigned arithmetic wraps, so only the last eight digits count: 1D20C3144 reads as D20C3144.
    value = value * 16 + (uint32_t)d;
  }
  return value;
}

// Empty fields are kept, so text ending in a colon yields a last empty field and empty text yields
// one empty field.
std::vector<std::string> splitAt(const std::string& text, char sep) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == sep) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}
}  // namespace

std::string setupText(const Setup& setup) {
  // The longest piece is 18 characters, a comma, eight digits, an equals sign and eight more, so
  // it fits with its terminator.
  char buf[32];
  snprintf(buf, sizeof buf, "%08X:%08X:", (unsigned)setup.weapon, (unsigned)setup.base);
  std::string text = buf;
  for (size_t i = 0; i < setup.pairs.size(); ++i) {
    snprintf(buf, sizeof buf, "%s%08X=%08X", i ? "," : "", (unsigned)setup.pairs[i].first,
             (unsigned)setup.pairs[i].second);
    text += buf;
  }
  return text;
}

// The result is overwritten even when this returns false: with fewer than two fields it stays
// empty, and with a zero weapon it keeps whatever was parsed.
bool parseSetup(const std::string& text, Setup& out) {
  out = Setup{};
  const std::vector<std::string> fields = splitAt(text, ':');
  if (fields.size() < 2) return false;
  out.weapon = hexField(fields[0]);
  out.base = hexField(fields[1]);
  if (fields.size() >= 3 && !fields[2].empty()) {
    for (const std::string& piece : splitAt(fields[2], ',')) {
      const size_t eq = piece.find('=');
      // A piece without an equals sign is dropped and the rest are still read, so one bad pair
      // does not fail the whole setup.
      if (eq == std::string::npos) continue;
      out.pairs.emplace_back(hexField(piece.substr(0, eq)), hexField(piece.substr(eq + 1)));
    }
  }
  // A weapon field with no leading hex digits reads as 0 and is refused here too.
  return out.weapon != 0;
}

std::string statsText(int handling, int accuracy, int range) {
  std::string text;
  appendStat(text, "Handling", handling);
  appendStat(text, "Accuracy", accuracy);
  appendStat(text, "Range", range);
  return text;
}

// Line breaks and bars become blanks before the trim, so one at either end becomes an edge blank
// first. The result can be empty.
std::string cleanName(const std::string& name) {
  std::string text = name;
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '|') c = ' ';
  return util::trim(text);
}

}  // namespace wmods
