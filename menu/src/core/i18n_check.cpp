// Locale file lines and the format check of translations.
#include <cstring>

#include "core/i18n.h"
#include "core/text.h"

namespace i18n {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the conversion starting at text[at] == '%' ("%%" included), or 0
// when it is not one the check knows. A length is taken only with the
// conversions it is defined for, so "%ls" and "%lc" are not known.
size_t specLength(std::string_view text, size_t at) {
  size_t i = at + 1, n = text.size();
  if (i < n && text[i] == '%') return 2;
  while (i < n && std::strchr("-+#0", text[i]) && text[i]) ++i;
  while (i < n && isDigit(text[i])) ++i;
  if (i < n && text[i] == '.') {
    ++i;
    if (i >= n || !isDigit(text[i])) return 0;
    while (i < n && isDigit(text[i])) ++i;
  }
  auto conv = [&](size_t j, const char* set) { return j < n && text[j] && std::strchr(set, text[j]); };
  static const char* kInts = "diuoxX";
  static const char* kFloats = "fFeEgG";
  if (i + 1 < n && text[i] == 'l' && text[i + 1] == 'l') {
    if (conv(i + 2, kInts)) return i + 3 - at;
    return 0;
  }
  if (i < n && text[i] == 'l') {
    if (conv(i + 1, kInts) || conv(i + 1, kFloats)) return i + 2 - at;
    return 0;
  }
  if (i < n && text[i] == 'z') {
    if (conv(i + 1, kInts)) return i + 2 - at;
    return 0;
  }
  if (conv(i, "diuoxXfFeEgGcs")) return i + 1 - at;
  return 0;
}

}  // namespace

std::vector<std::string> formatSpecs(std::string_view text) {
  std::vector<std::string> specs;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t len = specLength(text, i);
    if (len == 0) continue;
    specs.emplace_back(text.substr(i, len));
    i += len - 1;
  }
  return specs;
}

bool hasNConversion(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < text.size() && text[j] && std::strchr("-+ #0123456789.*hlLzjtI", text[j])) ++j;
    if (j < text.size() && text[j] == 'n') return true;
  }
  return false;
}

bool onlyKnownConversions(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t len = specLength(text, i);
    if (len == 0) return false;
    i += len - 1;
  }
  return true;
}

bool translationAccepted(std::string_view translated, const std::string* english) {
  if (translated.find('%') == std::string_view::npos) return true;
  if (hasNConversion(translated) || !onlyKnownConversions(translated)) return false;
  if (!english) return formatSpecs(translated).empty();
  return formatSpecs(translated) == formatSpecs(*english);
}

Table parseLocaleLines(const std::vector<std::string>& lines) {
  Table map;
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = util::trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = util::trim(std::string_view(line).substr(0, eq));
    if (key.empty()) continue;
    map[key] = line.substr(eq + 1);
  }
  return map;
}

Filtered filterTranslations(const Table& reference, const Table& language) {
  Filtered out;
  for (const auto& [key, text] : language) {
    const std::string* english = nullptr;
    auto ref = reference.find(key);
    // A text key's English counts only when it is the text the key was made
    // from, so an edited reference file cannot let other conversions in.
    if (ref != reference.end() &&
        (key.compare(0, 5, "text.") != 0 || textKey(ref->second) == key))
      english = &ref->second;
    if (translationAccepted(text, english))
      out.table.emplace(key, text);
    else
      out.refused.push_back(key);
  }
  return out;
}

}  // namespace i18n
