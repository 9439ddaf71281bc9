#include <gtest/gtest.h>

#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"

using i18n::Table;

namespace {
struct LanguageGuard {
  ~LanguageGuard() { i18n::setTable("en-US", {}); }
};
}  // namespace

TEST(I18n, TextKeyIsSixteenUpperHexDigits) {
  // FNV-1a 64 of "a" is 0xAF63DC4C8601EC8C; of "Hello" 0x63F0BFACF2C00F6B
  // (computed with a python one-off of the published algorithm).
  EXPECT_EQ(i18n::textKey("a"), "text.AF63DC4C8601EC8C");
  EXPECT_EQ(i18n::textKey("Hello"), "text.63F0BFACF2C00F6B");
  EXPECT_EQ(i18n::textKey("%d"), "text.07B52E07B48144EC");  // leading zero kept
}

TEST(I18n, FormatSpecs) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V specs;
  } cases[] = {
      {"no conversions", {}},
      {"%d of %s", {"%d", "%s"}},
      {"%.1f%% %lld %zu %-5s %08X %lu", {"%.1f", "%%", "%lld", "%zu", "%-5s", "%08X", "%lu"}},
      {"% s %*d %S %ls %p %5.f %hd", {}},
      {"100%", {}},
      {"%%d", {"%%"}},
      {"%lf", {"%lf"}},
  };
  for (const Case& c : cases) EXPECT_EQ(i18n::formatSpecs(c.text), c.specs) << c.text;
}

TEST(I18n, TranslationCheck) {
  struct Case {
    const char* english;  // null: no reference
    const char* translated;
    bool accepted;
  } cases[] = {
      {"Saved %d items", "%d Elemente gespeichert", true},
      {"Saved %d items", "%s Elemente", false},
      {"Saved %d items", "%d von %d", false},
      {"Saved %d items", "%5d Elemente", false},
      {"Speed %.1f", "Tempo %.2f", false},
      {"Saved %d items", "Gespeichert", true},  // no "%": may leave values out
      {"Count %n", "Zahl %n", false},
      {"Saved %d items", "%-+ 0n", false},
      {"Name %s", "Nom % s", false},
      {"Name %s", "Nom %*d", false},
      {"Name %s", "Nom %S", false},
      {"Name %ls", "Nom %ls", false},  // wide forms are never known
      {"Name %s", "Nom %p %s", false},
      {"Name %s", "Nom %s 100%", false},  // a lone "%" is refused
      {"Name %s", "Nom %1$s", false},
      {"Done 100%%", "Fini 100%%", true},
      {"Done", "Fini 100%%", false},
      {nullptr, "Plain text", true},
      {nullptr, "Value %d", false},
      {nullptr, "Half %%", false},
  };
  for (const Case& c : cases) {
    std::string english = c.english ? c.english : "";
    EXPECT_EQ(i18n::translationAccepted(c.translated, c.english ? &english : nullptr), c.accepted)
        << (c.english ? c.english : "(none)") << " -> " << c.translated;
  }
}

TEST(I18n, LocaleLines) {
  Table t = i18n::parseLocaleLines({
      "# comment", "  ; also", "[section]", "no equals", " = empty key", "  key  =  kept blanks  \r",
      "dup=first", "dup=second", "eq=a=b", "",
  });
  Table want = {{"key", "  kept blanks  "}, {"dup", "second"}, {"eq", "a=b"}};
  EXPECT_EQ(t, want);
}

TEST(I18n, FilterAgainstReference) {
  std::string count = "Saved %d items", name = "Name %s";
  Table reference = {
      {i18n::textKey(count), count},
      {i18n::textKey(name), name},
      // An edited reference whose English is not the text of its key.
      {i18n::textKey("Speed %d"), "Speed %s"},
  };
  Table lang = {
      {i18n::textKey(count), "%d gespeichert"},
      {i18n::textKey(name), "Name %d"},
      {i18n::textKey("Speed %d"), "Tempo %s"},
      {i18n::textKey("Plain"), "Schlicht"},
      {"name.weapon.0X00000001", "Pistole"},
  };
  i18n::Filtered f = i18n::filterTranslations(reference, lang);
  EXPECT_EQ(f.table.size(), 3u);
  EXPECT_EQ(f.table.count(i18n::textKey(count)), 1u);
  EXPECT_EQ(f.table.count(i18n::textKey("Plain")), 1u);
  EXPECT_EQ(f.table.count("name.weapon.0X00000001"), 1u);
  EXPECT_EQ(f.refused.size(), 2u);
}

TEST(I18n, LookupsAndFallbacks) {
  LanguageGuard guard;
  EXPECT_EQ(i18n::tr("Hello"), "Hello");  // en-US: unchanged
  i18n::setTable("fr-FR", {{i18n::textKey("Hello"), "Bonjour"},
                           {i18n::textKey("Saved %d items"), "%d enregistrés"},
                           {"name.text.apple", "pomme"},
                           {"name.weapon.0X0000BEEF", "Fusil"}});
  EXPECT_EQ(i18n::tr("Hello"), "Bonjour");
  EXPECT_EQ(i18n::tr("Other"), "Other");
  EXPECT_EQ(i18n::tr(""), "");
  EXPECT_EQ(util::format("Saved %d items", 3), "3 enregistrés");
  EXPECT_EQ(i18n::trName(nullptr, "apple", "Apple"), "pomme");
  EXPECT_EQ(i18n::trName("item", "apple", "Apple"), "Apple");
  EXPECT_EQ(i18n::trNameHash("weapon", 0xBEEF, "Rifle"), "Fusil");
  EXPECT_EQ(i18n::trNameHash("weapon", 0xBEEE, "Rifle"), "Rifle");
  EXPECT_EQ(i18n::language(), "fr-FR");
  for (long long n : {0, 1, 2}) EXPECT_STREQ(i18n::pluralS(n), "");
  i18n::setTable("en-US", {});
  EXPECT_STREQ(i18n::pluralS(0), "s");
  EXPECT_STREQ(i18n::pluralS(1), "");
  EXPECT_STREQ(i18n::pluralS(2), "s");
}

TEST(I18n, LanguageTable) {
  EXPECT_STREQ(i18n::languageCode(0), "en-US");
  EXPECT_STREQ(i18n::languageCode(8), "tr-TR");
  EXPECT_STREQ(i18n::languageCode(9), "en-US");
  EXPECT_STREQ(i18n::languageCode(-1), "en-US");
  EXPECT_EQ(i18n::languageIndex("de-DE"), 3);
  EXPECT_EQ(i18n::languageIndex("DE-de"), 0);
  EXPECT_EQ(i18n::languageIndex("xx"), 0);
  std::vector<std::string> names = i18n::languageNames();
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(names[1], "简体中文");
  EXPECT_EQ(names[8], "Türkçe");
}
