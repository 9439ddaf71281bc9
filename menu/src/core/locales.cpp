// Loading a language from the data folder's locales, and upper-casing.
#include <windows.h>

#include "core/folders.h"
#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"

namespace i18n {

Table readLocaleFile(const std::wstring& fileName) {
  return parseLocaleLines(util::readLines(util::dataFolder() + L"locales\\" + fileName, "English is used"));
}

// The result speaks of the code, not of the file: a listed code or an empty one gives true. An
// unknown code such as "xx" leaves English in place and gives false.
bool loadLanguage(std::string_view code) {
  // Only one of the listed codes ever becomes part of a path.
  std::string resolved = "en-US";
  for (int i = 0; i < kLanguageCount; ++i)
    if (code == languageCode(i)) resolved = languageCode(i);

  setTable("en-US", {});
  Table table;
  if (resolved != "en-US") {
    // The English file is read for its formats. Translated texts are used as printf formats
    // (notifyWith in log.cpp), so an entry with other placeholders would read the wrong arguments.
    Table reference = readLocaleFile(L"en-US.ini");
    Table lang = readLocaleFile(util::toWide(resolved) + L".ini");
    Filtered f = filterTranslations(reference, lang);
    // Five refused entries at most are named, to keep the log short; the line after gives the full
    // number.
    for (size_t i = 0; i < f.refused.size() && i < 5; ++i)
      util::log("i18n: %s %s: its format doesn't match the English; English is shown", resolved.c_str(),
                f.refused[i].c_str());
    util::log("i18n: %s loaded, %zu entries (%d dropped for a format mismatch)", resolved.c_str(),
              f.table.size(), (int)f.refused.size());
    table = std::move(f.table);
  }
  setTable(resolved, std::move(table));
  return code == resolved || code.empty();
}

std::string trUpper(std::string_view english) {
  std::string text = tr(english);
  std::string lang = language();
  if (text.empty() || lang == "en-US" || lang == "zh-CN") return util::toUpper(text);
  std::wstring wide = util::toWide(text), locale = util::toWide(lang);
  DWORD flags = LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING;
  // The first call has no buffer and only asks for the length. The source length is passed
  // explicitly, so n counts no ending zero and upper gets exactly the text.
  int n = LCMapStringEx(locale.c_str(), flags, wide.c_str(), (int)wide.size(), nullptr, 0, nullptr, nullptr, 0);
  // When Windows can't map the text for this locale, here or in the second call, the plain
  // upper-casing is used instead.
  if (n <= 0) return util::toUpper(text);
  std::wstring upper(size_t(n), L'\0');
  if (LCMapStringEx(locale.c_str(), flags, wide.c_str(), (int)wide.size(), upper.data(), n, nullptr, nullptr,
                    0) <= 0)
    return util::toUpper(text);
  return util::toUtf8(upper);
}

}  // namespace i18n
