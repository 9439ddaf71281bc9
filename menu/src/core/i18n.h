// Translations: an English text is found by a key made from its FNV-1a hash,
// names of things by their kind and id; the English shows when there is none.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

using Table = std::map<std::string, std::string, std::less<>>;

constexpr int kLanguageCount = 9;

std::string tr(std::string_view english);
std::string trName(const char* kind, std::string_view id, std::string_view fallback);
std::string trNameHash(const char* kind, uint32_t id, std::string_view fallback);
const char* pluralS(long long count);
std::string language();
const char* languageCode(int index);
int languageIndex(std::string_view code);
std::vector<std::string> languageNames();
std::string lookup(std::string_view key, std::string_view fallback);

// "text." plus the 16 upper-case hex digits of the text's FNV-1a hash.
std::string textKey(std::string_view english);
// Sets the current language and its table (the loader's last step).
void setTable(std::string code, Table table);

// Format checks.
std::vector<std::string> formatSpecs(std::string_view text);
bool hasNConversion(std::string_view text);
// True when every "%" of the text starts "%%" or a conversion formatSpecs
// recognises.
bool onlyKnownConversions(std::string_view text);
// Whether a translation may stand for english (null: no reference).
bool translationAccepted(std::string_view translated, const std::string* english);

// Locale file lines into a key -> text map.
Table parseLocaleLines(const std::vector<std::string>& lines);

struct Filtered {
  Table table;
  std::vector<std::string> refused;  // keys, in key order
};
// The accepted entries of a language's map, checked against the English
// reference map.
Filtered filterTranslations(const Table& reference, const Table& language);

// Windows only.
std::string trUpper(std::string_view english);
bool loadLanguage(std::string_view code);
Table readLocaleFile(const std::wstring& fileName);

}  // namespace i18n
