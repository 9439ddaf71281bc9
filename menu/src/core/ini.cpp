// Ini line format and typed access.
#include "core/ini.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "core/text.h"

namespace util {

// Turns ini lines into an ordered list of key and value pairs, and reads or writes the values as
// text, integers or floats. parseLine decides for both readers what counts as a pair. Setting a
// key that exists replaces its value in place, so iniText writes the pairs in the order they were
// first added.
static constexpr std::string_view kPrefix = "Lumicade settings";

// Key and value of one line; false for a skipped line.
static bool parseLine(std::string_view raw, std::string& key, std::string& value) {
  std::string line = trim(raw);
  if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') return false;
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  std::string k = trim(std::string_view(line).substr(0, eq));
  value = trim(std::string_view(line).substr(eq + 1));
  std::string_view rest = k;
  // Strips the prefix however often it is repeated, but a key that is just the prefix stays whole,
  // since the size must be greater.
  while (rest.size() > kPrefix.size() && rest.substr(0, kPrefix.size()) == kPrefix)
    rest.remove_prefix(kPrefix.size());
  key.assign(rest);
  return true;
}

void iniParseLine(Ini& ini, std::string_view raw) {
  std::string key, value;
  if (parseLine(raw, key, value)) iniSet(ini, key, value);
}

// Same as iniParseLine for each line, with an index of the keys so that a
// large file is not read in quadratic time.
void iniParseLines(Ini& ini, const std::vector<std::string>& lines) {
  std::unordered_map<std::string, size_t> index;
  // emplace keeps the first position of a key, the same pair that find and iniSet would reach.
  for (size_t i = 0; i < ini.pairs.size(); ++i) index.emplace(ini.pairs[i].first, i);
  std::string key, value;
  for (const std::string& l : lines) {
    if (!parseLine(l, key, value)) continue;
    // The size before the append is the position the new pair will take. For a known key the later
    // line wins.
    auto [it, added] = index.emplace(key, ini.pairs.size());
    if (added)
      ini.pairs.emplace_back(key, value);
    else
      ini.pairs[it->second].second = value;
  }
}

std::string iniText(const Ini& ini, const char* header) {
  std::string out = header ? header : "";
  for (const auto& [k, v] : ini.pairs) {
    out += k;
    out += '=';
    out += v;
    out += '\n';
  }
  return out;
}

// The pointer goes into ini.pairs and is good only until the pairs change.
static const std::string* find(const Ini& ini, std::string_view key) {
  for (const auto& p : ini.pairs)
    if (p.first == key) return &p.second;
  return nullptr;
}

std::string iniGet(const Ini& ini, std::string_view key, std::string_view def) {
  const std::string* v = find(ini, key);
  return v ? *v : std::string(def);
}

int iniGetInt(const Ini& ini, std::string_view key, int def) {
  const std::string* v = find(ini, key);
  if (!v || v->empty()) return def;
  char* end = nullptr;
  // Base 0 takes the base from the text: "0x10" is 16 and "010" is 8. Text after the number is
  // ignored, so "12abc" gives 12.
  long long n = std::strtoll(v->c_str(), &end, 0);
  if (end == v->c_str()) return def;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return int(n);
}

float iniGetFloat(const Ini& ini, std::string_view key, float def) {
  const std::string* v = find(ini, key);
  if (!v || v->empty()) return def;
  char* end = nullptr;
  float f = std::strtof(v->c_str(), &end);
  // Infinity and NaN parse as floats but give the default.
  if (end == v->c_str() || !std::isfinite(f)) return def;
  return f;
}

void iniSet(Ini& ini, std::string_view key, std::string_view value) {
  for (auto& p : ini.pairs)
    if (p.first == key) {
      p.second.assign(value);
      return;
    }
  ini.pairs.emplace_back(std::string(key), std::string(value));
}

// Values are written without translation: a locale file must not change
// what is stored.
void iniSetInt(Ini& ini, std::string_view key, int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  iniSet(ini, key, buf);
}

void iniSetFloat(Ini& ini, std::string_view key, float value) {
  char buf[64];
  // Four decimals are kept, so 0.00004 is stored as 0.0000. The largest float needs 45 characters
  // with its sign, which fits the buffer.
  std::snprintf(buf, sizeof buf, "%.4f", double(value));
  iniSet(ini, key, buf);
}

}  // namespace util
