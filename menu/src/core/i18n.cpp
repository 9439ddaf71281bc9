// Translation table and lookups.
#include "core/i18n.h"

#include <cstdio>

#include "core/hash.h"

namespace i18n {

namespace {
struct Language {
  const char* code;
  const char* name;
};
// The position here is the index that languageCode and languageIndex use and the order of
// languageNames. Entry 0 must stay en-US, as languageIndex gives 0 for an unknown code.
const Language kLanguages[kLanguageCount] = {
    {"en-US", "English (US)"},
    {"zh-CN", "简体中文"},
    {"fr-FR", "Français"},
    {"de-DE", "Deutsch"},
    {"pl-PL", "Polski"},
    {"es-MX", "Español (Latinoamérica)"},
    {"pt-BR", "Português (Brasil)"},
    {"ru-RU", "Русский"},
    {"tr-TR", "Türkçe"},
};

// Set once while the UI script starts, then only read.
std::string g_language = "en-US";
Table g_table;
}  // namespace

std::string textKey(std::string_view english) {
  static const char kHex[] = "0123456789ABCDEF";
  uint64_t h = util::fnv1a64(english);
  std::string key = "text.0000000000000000";
  // Fills from the last digit back: index 20 takes the lowest four bits and index 5, just after
  // "text.", the highest, so leading zeros stay.
  for (int i = 20; i >= 5; --i, h >>= 4) key[size_t(i)] = kHex[h & 15];
  return key;
}

std::string lookup(std::string_view key, std::string_view fallback) {
  // The table's std::less<> lets find take a string_view without building a string.
  auto it = g_table.find(key);
  return it != g_table.end() ? it->second : std::string(fallback);
}

std::string tr(std::string_view english) {
  if (english.empty()) return {};
  // Without a table the text is returned unhashed.
  if (g_table.empty()) return std::string(english);
  return lookup(textKey(english), english);
}

std::string trName(const char* kind, std::string_view id, std::string_view fallback) {
  if (g_table.empty()) return std::string(fallback);
  // Kind "a" and id "b" give the key "name.a.b".
  std::string key = "name.";
  key += kind ? kind : "text";
  key += '.';
  key += id;
  return lookup(key, fallback);
}

std::string trNameHash(const char* kind, uint32_t id, std::string_view fallback) {
  char text[16];
  // The id 0xAB becomes "0X000000AB"; table keys need the same capital X and padding.
  std::snprintf(text, sizeof text, "0X%08X", (unsigned)id);
  return trName(kind, text, fallback);
}

// In English 0 gives "s" and 1 gives nothing; other languages never get the suffix.
const char* pluralS(long long count) { return g_language == "en-US" && count != 1 ? "s" : ""; }

std::string language() { return g_language; }

const char* languageCode(int index) {
  return index >= 0 && index < kLanguageCount ? kLanguages[index].code : "en-US";
}

int languageIndex(std::string_view code) {
  for (int i = 0; i < kLanguageCount; ++i)
    if (code == kLanguages[i].code) return i;
  return 0;
}

std::vector<std::string> languageNames() {
  std::vector<std::string> names;
  for (const Language& l : kLanguages) names.emplace_back(l.name);
  return names;
}

void setTable(std::string code, Table table) {
  g_table = std::move(table);
  g_language = std::move(code);
}

}  // namespace i18n
