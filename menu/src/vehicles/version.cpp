// Version texts, hash lists and the presets that keep the body: plain text
// work, no game.
#include <algorithm>
#include <cstdlib>

#include "core/text.h"
#include "vehicles/presets.h"

namespace presets {
namespace {
// keepsBody does a binary search, so a hash put in out of order can be missed.
constexpr uint32_t kKeepBody[] = {0x526BC3A0, 0x6459677B, 0x691E2C3B};  // sorted

// Base 0 lets the prefix decide: "0x10" is 16, "10" is 10 and "010" is octal 8. Text that isn't a
// number gives 0, which the callers treat as none.
uint32_t number(const std::string& text) { return (uint32_t)strtoull(text.c_str(), nullptr, 0); }
std::string hex(uint32_t h) {
  // Eight digits whatever the value: 0x1F becomes 0x0000001F.
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s += digits[(h >> shift) & 0xF];
  return s;
}
std::string joined(const std::vector<uint32_t>& list) {
  std::string s;
  for (size_t i = 0; i < list.size(); ++i) s += (i ? "," : "") + hex(list[i]);
  return s;
}
}  // namespace

bool keepsBody(uint32_t preset) { return std::binary_search(std::begin(kKeepBody), std::end(kKeepBody), preset); }

// Takes copies so it can sort them. Order doesn't matter but repeats do: {1, 1, 2} and {1, 2}
// differ.
bool sameItems(std::vector<uint32_t> a, std::vector<uint32_t> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// Adds to out without clearing it; pieces that read as 0 are dropped.
void parseList(const std::string& text, std::vector<uint32_t>& out) {
  for (const std::string& piece : util::split(text, ',')) {
    const uint32_t h = number(util::trim(piece));
    if (h) out.push_back(h);
  }
}

std::string hexList(const std::vector<uint32_t>& list) {
  if (list.empty()) return " none";
  std::string s;
  // Drops the "0x" that hex puts in front.
  for (uint32_t h : list) s += " " + hex(h).substr(2);
  return s;
}

// Unknown keys and fields without '=' are skipped, and keys match in either case. A repeated
// preset or name replaces the earlier one, while repeated lists add up.
Version parseVersion(const std::string& text) {
  Version v;
  for (const std::string& raw : util::split(text, ';')) {
    const std::string field = util::trim(raw);
    const size_t eq = field.find('=');
    if (field.empty() || eq == std::string::npos) continue;
    std::string key = util::trim(field.substr(0, eq));
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    const std::string value = util::trim(field.substr(eq + 1));
    if (key == "preset") {
      v.preset = number(value);
    } else if (key == "name") {
      v.name = value;
    } else if (key == "presets") {
      parseList(value, v.presets);
    } else if (key == "items") {
      parseList(value, v.items);
    }
  }
  return v;
}

// Writes what parseVersion reads and leaves out empty fields, so an empty version gives an empty
// text.
std::string versionText(const Version& version) {
  std::vector<std::string> fields;
  if (!version.name.empty()) {
    std::string clean = version.name;
    // Separators inside a name would split the field when it is read back: "A;B" is written as
    // name=A B.
    for (char& c : clean)
      if (c == ';' || c == '=' || c == '|') c = ' ';
    fields.push_back("name=" + util::trim(clean));
  }
  if (version.preset) fields.push_back("preset=" + hex(version.preset));
  if (!version.presets.empty()) fields.push_back("presets=" + joined(version.presets));
  if (!version.items.empty()) fields.push_back("items=" + joined(version.items));
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i ? ";" : "") + fields[i];
  return text;
}

}  // namespace presets
