// Spawn by Hash's plain text work: the typed text read as a hash, key or
// name, hash texts, type names and the recent file's values.
#include <cstdio>

#include "core/text.h"
#include "spawner/spawnbyhash.h"

namespace spawnByHash {

namespace {
// Sorts typed text into empty, malformed, number or name, and turns values back into the text that
// rows and the recent file use. parse strips quotes and separators, then tries a 0x prefix, a
// minus sign, plain digits and bare hex in that order; what fits none of them is a name. Stored
// hashes go through parse again, so hashText's output must stay readable to it.
bool isDec(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// For letters, 0x20 sets the lower-case bit: 'C' becomes 'c', giving 2 + 10 = 12. Only valid for
// characters isHex accepts.
int hexValue(char c) { return isDec(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Has no range check: a 17th digit would push the first one out, so callers cap the length at 16.
uint64_t readHex(const std::string& digits) {
  uint64_t v = 0;
  for (char c : digits) v = v << 4 | (uint64_t)hexValue(c);
  return v;
}
// Decimal digits into an unsigned 64-bit number; false past its range.
bool readDecimal(const std::string& digits, uint64_t* out) {
  uint64_t v = 0;
  for (char c : digits) {
    const uint64_t d = (uint64_t)(c - '0');
    // Tested before multiplying, so v never wraps: after 1844674407370955161 a 5 still fits and a
    // 6 is refused.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  *out = v;
  return true;
}
Parsed number(uint64_t value, bool wide, const std::string& text) {
  Parsed p;
  p.kind = 2;
  p.value = value;
  p.wide = wide;
  p.text = text;
  return p;
}
Parsed kindOnly(int kind, const std::string& text) {
  Parsed p;
  p.kind = kind;
  p.text = text;
  return p;
}

const char* const kLabels[kTypeCount] = {"Auto",       "Vehicle", "Ped / Character", "Object / Prop", "Clothing & Accessory",
                                         "Vehicle Part", "Weapon", "Vehicle Preset", "Inventory Item"};
const char* const kShortNames[kTypeCount] = {"",        "Vehicle", "Ped",   "Object", "Clothing", "Vehicle Part",
                                             "Weapon", "Vehicle Preset", "Item"};
}  // namespace

Parsed parse(const std::string& typed) {
  std::string t = util::trim(typed);
  while (!t.empty() && (t.back() == ',' || t.back() == ';' || t.back() == '"' || t.back() == '\'')) t.pop_back();
  size_t lead = 0;
  while (lead < t.size() && (t[lead] == '"' || t[lead] == '\'' || t[lead] == '#')) ++lead;
  t = util::trim(t.substr(lead));
  if (t.empty()) return kindOnly(0, t);

  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    const std::string digits = t.substr(2);
    bool hex = !digits.empty() && digits.size() <= 16;
    for (char c : digits) hex = hex && isHex(c);
    if (!hex) return kindOnly(1, t);
    // Width follows the digits typed, not the value: 0x000000001 has nine digits, so it's wide
    // although it equals 1.
    return number(readHex(digits), digits.size() > 8, t);
  }

  const bool negative = t[0] == '-';
  const std::string body = negative ? t.substr(1) : t;
  bool allHex = !body.empty(), allDec = !body.empty(), letter = false;
  for (char c : body) {
    allHex = allHex && isHex(c);
    allDec = allDec && isDec(c);
    letter = letter || (isHex(c) && !isDec(c));
  }

  if (negative) {
    // A minus before anything but digits, or alone, makes a name.
    if (!allDec || body.size() > 20) return kindOnly(3, t);
    uint64_t magnitude = 0;
    // Signed 64-bit: the magnitude may reach 2^63.
    if (!readDecimal(body, &magnitude) || magnitude > (uint64_t)INT64_MAX + 1) return kindOnly(1, t);
    // Two's complement bits: -1 becomes all ones, cut to 0xFFFFFFFF below. Down to -2147483648
    // (0x80000000) it stays a 32-bit hash; one lower is wide.
    const uint64_t bits = (uint64_t)0 - magnitude;
    if (magnitude > 2147483648ull) return number(bits, true, t);
    return number(bits & 0xFFFFFFFFull, false, t);
  }
  if (allDec) {
    // Exactly 8 or 16 digits are read as hex, so 12345678 means 0x12345678, while 123456789 is
    // decimal.
    if (body.size() == 8 || body.size() == 16) return number(readHex(body), body.size() == 16, t);
    if (body.size() > 20) return kindOnly(3, t);
    uint64_t v = 0;
    if (!readDecimal(body, &v)) return kindOnly(1, t);
    return number(v, v > 0xFFFFFFFFull, t);
  }
  // Words spelt only with hex letters land here too: "face" becomes 0xFACE, not a name to search.
  if (allHex && letter) {
    if (body.size() > 16) return kindOnly(1, t);
    return number(readHex(body), body.size() > 8, t);
  }
  return kindOnly(3, t);
}

std::string hashText(uint64_t value, bool modelType) {
  char buf[24];
  if (modelType)
    snprintf(buf, sizeof buf, "0x%016llX", (unsigned long long)value);
  else
    snprintf(buf, sizeof buf, "0x%08X", (unsigned)(uint32_t)value);
  return buf;
}

bool readRecentValue(const std::string& value, Entry* out) {
  const std::vector<std::string> fields = util::split(value, '|');
  if (fields.size() < 3) return false;
  const std::string& first = fields[0];
  size_t i = 0;
  while (i < first.size() && (first[i] == ' ' || first[i] == '\t')) ++i;
  bool minus = false;
  if (i < first.size() && (first[i] == '+' || first[i] == '-')) minus = first[i++] == '-';
  // Reading stops once the number passes 100, so a long run of digits can't overflow: 9999 stops
  // at 999 and fails the range check.
  long long type = 0;
  while (i < first.size() && isDec(first[i]) && type <= 100) type = type * 10 + (first[i++] - '0');
  if (minus) type = -type;
  // Auto (0) is refused, so an entry read from the file has a definite type.
  if (type < 1 || type > 8) return false;
  const Parsed hash = parse(fields[1]);
  if (hash.kind != 2) return false;
  std::string name = fields[2];
  // Splitting also cuts a name that contains '|', so the remaining fields are joined back on.
  for (size_t f = 3; f < fields.size(); ++f) name += "|" + fields[f];
  *out = Entry{(int)type, hash.value, name};
  return true;
}

const char* typeLabel(int type) { return type >= 0 && type < kTypeCount ? kLabels[type] : ""; }
const char* shortName(int type) { return type >= 0 && type < kTypeCount ? kShortNames[type] : ""; }
bool isModelType(int type) { return type >= 1 && type <= 3; }

}  // namespace spawnByHash
