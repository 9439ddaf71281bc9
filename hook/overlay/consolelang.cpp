// The console's native-call language (free of Windows).
#include "consolelang.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text/joaat.h"

namespace console {
namespace {
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than either base parseInt uses, so its d >= base test rejects the character.
  return 99;
}

uint64_t hex(const std::string& s) { return strtoull(s.c_str(), nullptr, 16); }

// The upper 32 bits of the word are zero, which lets parseArgs OR two floats into one word.
uint64_t floatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

float bitsFloat(uint64_t w) {
  const uint32_t u = (uint32_t)w;
  float f;
  memcpy(&f, &u, 4);
  return f;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  // Longer results are cut at 127 characters; a vector of extreme floats can reach that.
  char buf[128];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

bool startsHex(const std::string& t) { return t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'); }

// Letters e and v read w[1] too, so the caller must have two words there; formatValuesWith checks
// the total first.
std::string formatLetter(char letter, const uint64_t* w, TextReader reader) {
  switch (letter) {
    case 'b': return (uint32_t)w[0] ? "true" : "false";
    case 'e':
      if (!w[0] && !w[1]) return "none";
      return format("entity %llx:%llx", (unsigned long long)w[0], (unsigned long long)w[1]);
    case 'f': return format("%g", (double)bitsFloat(w[0]));
    case 'h':
      if (w[0] < (1ull << 32)) return format("0x%08X", (unsigned)w[0]);
      return format("0x%016llX", (unsigned long long)w[0]);
    // Just the low 32 bits count, as a signed number: 0xFFFFFFFF prints as -1.
    case 'i': return format("%d", (int32_t)(uint32_t)w[0]);
    case 'v':
      // A vector3 is packed with x in the low half of the first word, y in its high half and z in
      // the low half of the second.
      return format("(%.2f, %.2f, %.2f)", (double)bitsFloat(w[0]), (double)bitsFloat(w[0] >> 32),
                    (double)bitsFloat(w[1]));
    default: return formatAnyWith(w[0], reader);
  }
}
}  // namespace

// Separators inside double quotes don't split, and the quotes stay in the token so that parseArgs
// can tell text from numbers. GET(1, "a b") gives GET, 1 and "a b" with its quotes. Runs of
// separators produce no empty tokens, and an unclosed quote runs to the end of the line.
Tokens tokenize(const std::string& line) {
  Tokens out;
  std::string cur;
  bool quoted = false;
  for (char c : line) {
    if (quoted) {
      cur += c;
      if (c == '"') quoted = false;
    } else if (c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',') {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
      if (c == '"') quoted = true;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// For install "my file", x and a count of 1 this returns my file, x. The splitting rules must stay
// the same as in tokenize, or the rest would start at the wrong place.
std::string restAfter(const std::string& line, size_t count) {
  // Walks the tokens as tokenize splits them, up to the end of the last one skipped.
  size_t at = 0, seen = 0;
  bool quoted = false, inToken = false;
  for (; at < line.size() && seen < count; ++at) {
    const char c = line[at];
    if (quoted) {
      if (c == '"') quoted = false;
    } else if (c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',') {
      if (inToken) ++seen;
      inToken = false;
      // Stopping here leaves at on the separator, so a bracket or comma that ended the last token
      // is kept: f(1) after one token gives (1).
      if (seen == count) break;
    } else {
      inToken = true;
      if (c == '"') quoted = true;
    }
  }
  // A line that ends inside the last token to skip never counts it, and nothing follows it anyway.
  if (seen < count) return {};
  std::string rest;
  for (size_t i = at; i < line.size(); ++i)
    if (line[i] != '"') rest += line[i];
  const size_t first = rest.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return rest.substr(first, rest.find_last_not_of(" \t") + 1 - first);
}

// The whole token must be a number, in decimal or 0x hex with an optional minus; out is left alone
// on failure. A negative value wraps to two's complement, so -1 becomes 0xFFFFFFFFFFFFFFFF.
bool parseInt(const std::string& token, uint64_t& out) {
  if (token.empty()) return false;
  size_t i = 0;
  const bool negative = token[0] == '-';
  if (negative) ++i;
  unsigned base = 10;
  if (token.size() - i >= 2 && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A lone "-" or "0x" has no digits and is refused.
  if (i >= token.size()) return false;
  uint64_t v = 0;
  for (; i < token.size(); ++i) {
    const int d = digitValue(token[i]);
    if (d >= (int)base) return false;
    // Tests for overflow before multiplying: 18446744073709551615 passes, while a last digit of 6
    // is refused because v is then above (UINT64_MAX - 6) / 10.
    if (v > (UINT64_MAX - (uint64_t)d) / base) return false;
    v = v * base + (uint64_t)d;
  }
  out = negative ? (uint64_t)(0 - v) : v;
  return true;
}

bool parseFloat(const std::string& token, float& out) {
  if (token.empty()) return false;
  const char* s = token.c_str();
  char* end = nullptr;
  const float f = strtof(s, &end);
  if (end == s) return false;
  // One f suffix is allowed, so 1.5f reads as 1.5; anything left after it fails the token.
  if (*end == 'f' || *end == 'F') ++end;
  if (*end) return false;
  out = f;
  return true;
}

bool parseBool(const std::string& token, uint64_t& out) {
  const std::string u = upper(token);
  if (u == "TRUE" || u == "ON" || u == "YES" || u == "1") {
    out = 1;
    return true;
  }
  if (u == "FALSE" || u == "OFF" || u == "NO" || u == "0") {
    out = 0;
    return true;
  }
  return false;
}

uint32_t textHash(const std::string& text) { return joaat::of(text); }

// Changes ASCII letters alone, so the bytes of UTF-8 characters pass through untouched.
std::string upper(const std::string& text) {
  std::string u = text;
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  return u;
}

bool isQuoted(const std::string& t) { return t.size() >= 2 && t.front() == '"' && t.back() == '"'; }

const char* typeName(char letter) {
  switch (letter) {
    case 'b': return "bool";
    case 'e': return "entity";
    case 'f': return "float";
    case 'h': return "hash";
    case 'i': return "int";
    case 'v': return "vector3";
    default: return "any";
  }
}

int letterWords(char letter) { return letter == 'e' || letter == 'v' ? 2 : 1; }

// n walks the letters and t the tokens; they drift apart because a vector3 can take three tokens
// for one letter. After a failure words may hold the arguments read so far, so the result must be
// checked before using them.
bool parseArgs(const char* letters, const Tokens& tokens, size_t first, const SpecialReader& reader,
               std::vector<uint64_t>& words, std::string& error) {
  words.clear();
  const size_t m = letters ? strlen(letters) : 0;
  size_t t = first;
  for (size_t n = 0; n < m; ++n) {
    const char letter = letters[n];
    const std::string number = std::to_string(n + 1);
    if (t >= tokens.size()) {
      error = "missing argument " + number + " (" + typeName(letter) + "); expected " + std::to_string(m) +
              " arguments";
      return false;
    }
    const std::string& tok = tokens[t];
    uint64_t v = 0;
    uint64_t two[2] = {0, 0};
    float f = 0;
    bool ok = true;
    switch (letter) {
      case 'b':
        if (parseBool(tok, v) || parseInt(tok, v)) {
        } else if (reader && reader(tok, 'b', two)) {
          v = two[0];
        } else {
          ok = false;
        }
        // Any nonzero number is reduced to 1, so 5 is pushed as true.
        if (ok) words.push_back(v ? 1 : 0);
        ++t;
        break;
      case 'e': {
        const std::string u = upper(tok);
        const size_t colon = tok.find(':');
        if (u == "0" || u == "NULL" || u == "NONE") {
          words.push_back(0);
          words.push_back(0);
        } else if (colon != std::string::npos) {
          words.push_back(hex(tok.substr(0, colon)));
          words.push_back(hex(tok.substr(colon + 1)));
        } else if (reader && reader(tok, 'e', two)) {
          words.push_back(two[0]);
          words.push_back(two[1]);
        } else {
          ok = false;
        }
        ++t;
        break;
      }
      case 'f':
        if (parseFloat(tok, f))
          words.push_back(floatBits(f));
        else
          ok = false;
        ++t;
        break;
      case 'h':
      case 'i':
        // Quoted text stands for its hash, taken without the quotes.
        if (isQuoted(tok)) {
          v = textHash(tok.substr(1, tok.size() - 2));
        } else if (parseInt(tok, v) || parseBool(tok, v)) {
        } else if (reader && reader(tok, letter, two)) {
          v = two[0];
        } else {
          ok = false;
        }
        if (ok) {
          // Ints are cut to 32 bits, and so is a negative hash: -1 becomes 0xFFFFFFFF. An unsigned
          // hash above 32 bits keeps all of its bits.
          if (letter == 'i' || (v >> 32) == 0 || tok[0] == '-') v = (uint32_t)v;
          words.push_back(v);
        }
        ++t;
        break;
      case 'v':
        // The reader goes first because a special token such as here fills the vector with one
        // token; plain numbers need three.
        if (reader && reader(tok, 'v', two)) {
          words.push_back(two[0]);
          words.push_back(two[1]);
          ++t;
        } else {
          float x, y, z;
          if (t + 3 > tokens.size() || !parseFloat(tokens[t], x) || !parseFloat(tokens[t + 1], y) ||
              !parseFloat(tokens[t + 2], z)) {
            error = "argument " + number + " is a vector3: x y z, here or $n";
            return false;
          }
          // 1 2 0 becomes 0x400000003F800000 and 0: y above x in the first word, z alone in the
          // second.
          words.push_back(floatBits(x) | (floatBits(y) << 32));
          words.push_back(floatBits(z));
          t += 3;
        }
        break;
      default: {
        // An untyped argument is judged by its spelling: 1.5 and 2f are pushed as float bits, 2 as
        // an integer. Hex is excluded because 0x1f also ends in f, and off fails parseFloat and
        // falls through to parseBool. tok.back() needs a token that isn't empty, which tokenize
        // ensures.
        const bool floaty = !startsHex(tok) && (tok.find('.') != std::string::npos || tok.back() == 'f' ||
                                                tok.back() == 'F');
        if (isQuoted(tok)) {
          v = textHash(tok.substr(1, tok.size() - 2));
        } else if (floaty && parseFloat(tok, f)) {
          v = floatBits(f);
        } else if (parseInt(tok, v) || parseBool(tok, v)) {
        } else if (reader && reader(tok, 'a', two)) {
          v = two[0];
        } else {
          ok = false;
        }
        if (ok) words.push_back(v);
        ++t;
        break;
      }
    }
    if (!ok) {
      error = "argument " + number + " (" + typeName(letter) + "): can't read " + tok;
      return false;
    }
  }
  if (t < tokens.size()) {
    error = "too many arguments: expected " + std::to_string(m);
    return false;
  }
  return true;
}

// With no type known, the value is shown as a number, then as text if reader finds some at that
// address, else with a guess at a float: 0x3F800000 gives 0x3F800000 (1f?).
std::string formatAnyWith(uint64_t value, TextReader reader) {
  std::string s = value <= 0xFFFF ? format("%llu", (unsigned long long)value)
                                   : format("0x%llX", (unsigned long long)value);
  char text[96];
  if (reader && reader(value, text, sizeof text)) return s + " \"" + text + "\"";
  // The guess is limited to values that fit 32 bits and to ordinary magnitudes, so most words that
  // aren't floats get no misleading suffix.
  if (value >= 0x10000 && value <= 0xFFFFFFFFull) {
    const float f = bitsFloat(value);
    if (std::isfinite(f) && std::fabs(f) > 0.0001f && std::fabs(f) < 10000000.0f) s += format(" (%gf?)", (double)f);
  }
  return s;
}

std::string formatValuesWith(const char* letters, const uint64_t* words, int count, TextReader reader) {
  if (!letters) letters = "";
  std::string out;
  int sum = 0;
  for (const char* p = letters; *p; ++p) sum += letterWords(*p);
  // Typed formatting is used when the letters account for exactly count words; "ev" needs four.
  // Otherwise, or when the letters start with c, each word is printed untyped, which also keeps
  // formatLetter from reading past the array.
  if (letters[0] != 'c' && count == sum) {
    int w = 0;
    for (const char* p = letters; *p; ++p) {
      if (!out.empty()) out += ", ";
      out += formatLetter(*p, words + w, reader);
      w += letterWords(*p);
    }
    return out;
  }
  for (int i = 0; i < count; ++i) {
    if (i) out += ", ";
    out += formatAnyWith(words[i], reader);
  }
  return out;
}

std::string nativeSignature(const NativeInfo* row) {
  if (!row) return {};
  std::string s = row->name ? row->name : "";
  s += "(";
  for (const char* p = row->params ? row->params : ""; *p; ++p) {
    if (p != row->params) s += ", ";
    s += typeName(*p);
  }
  s += ")";
  if (row->returns && *row->returns) {
    s += " -> ";
    // A returns string such as c4 prints as "4 cells"; in other cases the first letter alone names
    // the type.
    if (row->returns[0] == 'c')
      s += std::string(row->returns + 1) + " cells";
    else
      s += typeName(row->returns[0]);
  }
  s += "  [";
  s += row->confidence ? row->confidence : "";
  s += "]";
  return s;
}

bool waitLine(const Tokens& tokens, uint64_t& ms) {
  return tokens.size() == 2 && upper(tokens[0]) == "WAIT" && parseInt(tokens[1], ms);
}

void copyUtf8(char* buffer, int size, const char* text) {
  if (!buffer || size <= 0) return;
  if (!text) text = "";
  size_t n = strlen(text);
  if (n > (size_t)size - 1) {
    // Byte n is the first one dropped. While it is a UTF-8 continuation byte the cut moves back,
    // so no character is split: "aé" is three bytes, and a size of 3 leaves "a".
    n = (size_t)size - 1;
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
  }
  memcpy(buffer, text, n);
  buffer[n] = 0;
}
}  // namespace console
