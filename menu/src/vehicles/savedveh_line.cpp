// The vehicle line of vehicles_saved.ini: plain text work, no game.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/text.h"
#include "vehicles/savedveh.h"

namespace savedveh {
namespace {
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Hex digit values by character, -1 for the rest.
struct Digits {
  int8_t value[256];
  constexpr Digits() : value() {
    for (int c = 0; c < 256; ++c)
      value[c] = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  }
};
constexpr Digits kDigits;
int digit(char c) { return kDigits.value[(unsigned char)c]; }

// strtoull in base 16 over [p, end): blanks, a sign, "0x" when a digit
// follows; the first non-digit ends it; an overflow gives all ones and sets
// *over.
uint64_t hex64(const char* p, const char* end, bool* over) {
  *over = false;
  while (p < end && blank(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit(p[2]) >= 0) p += 2;
  uint64_t v = 0;
  for (int d; p < end && (d = digit(*p)) >= 0; ++p) {
    if (v >> 60) *over = true;
    v = v << 4 | (uint64_t)d;
  }
  if (*over) return ~0ull;
  return negative ? 0 - v : v;
}

// modshop::hexField of a field inside the line, read without a copy.
uint32_t hexIn(std::string_view field) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p < end && blank(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p < end && (*p == '+' || *p == '-')) return 0;  // one sign only
  bool over = false;
  const uint64_t v = hex64(p, end, &over);
  if (over || v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  return negative ? (uint32_t)(0u - (uint32_t)v) : (uint32_t)v;
}

// The ","-separated pieces of a field, empty ones included.
size_t pieceCount(std::string_view field) {
  size_t n = 1;
  for (const char c : field) n += c == ',';
  return n;
}
template <typename Fn>
void forEachPiece(std::string_view field, Fn&& fn) {
  for (size_t start = 0;;) {
    const size_t at = field.find(',', start);
    fn(field.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return;
    start = at + 1;
  }
}

std::string cleanName(std::string name) {
  for (char& c : name)
    if (c == '\r' || c == '\n' || c == '|') c = ' ';
  return util::trim(name);
}
}  // namespace

namespace {
// The line's fields up to the eighth (later ones are ignored), as views into
// the line; how many.
size_t splitFields(const std::string& text, std::string_view (&f)[8]) {
  size_t fields = 0;
  for (size_t start = 0; fields < 8;) {
    const size_t at = text.find('|', start);
    f[fields++] = std::string_view(text).substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return fields;
}
void readHead(const std::string_view (&f)[8], SavedVehicle& r) {
  r.name = util::trim(f[0]);
  r.model = util::trim(f[1]);
  bool over = false;
  r.modelKey = hex64(f[2].data(), f[2].data() + f[2].size(), &over);
}
}  // namespace

SavedVehicle parseHead(const std::string& text) {
  SavedVehicle r;
  std::string_view f[8];
  if (splitFields(text, f) >= 3) readHead(f, r);
  return r;
}

SavedVehicle parseLine(const std::string& text) {
  SavedVehicle r;
  // Fields as views into the line, read without copies: the main page parses
  // every line of up to 200 slots.
  std::string_view f[8];
  const size_t fields = splitFields(text, f);
  if (fields < 3) return r;
  readHead(f, r);
  if (fields > 3) r.kit = hexIn(f[3]);
  if (fields > 4) r.preset = hexIn(f[4]);
  if (fields > 5) r.dirt = strtof(f[5].data(), nullptr);
  if (fields > 6) {
    r.slots.reserve(pieceCount(f[6]));
    forEachPiece(f[6], [&](std::string_view piece) {
      const size_t colon = piece.find(':');
      if (piece.empty() || colon == std::string_view::npos) return;
      const uint32_t slot = hexIn(piece.substr(0, colon));
      if (slot) r.slots.push_back({slot, hexIn(piece.substr(colon + 1))});
    });
  }
  if (fields > 7) {
    r.parts.reserve(pieceCount(f[7]));
    forEachPiece(f[7], [&](std::string_view piece) {
      if (const uint32_t part = hexIn(piece)) r.parts.push_back(part);
    });
  }
  return r;
}

std::string formatLine(const SavedVehicle& r) {
  char head[160];
  snprintf(head, sizeof head, "|%016llX|%08X|%08X|%.2f|", (unsigned long long)r.modelKey, r.kit, r.preset,
           (double)r.dirt);
  std::string out = cleanName(r.name) + "|" + r.model + head;
  char piece[24];
  for (size_t i = 0; i < r.slots.size(); ++i) {
    snprintf(piece, sizeof piece, "%s%X:%X", i ? "," : "", r.slots[i].slot, r.slots[i].part);
    out += piece;
  }
  out += '|';
  for (size_t i = 0; i < r.parts.size(); ++i) {
    snprintf(piece, sizeof piece, "%s%X", i ? "," : "", r.parts[i]);
    out += piece;
  }
  return out;
}
}  // namespace savedveh
