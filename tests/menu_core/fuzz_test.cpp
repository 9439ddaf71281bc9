// Bounded random-mutation fuzz of the ini reader and the translation loader
// with its format check: no crash, no sanitizer report, and invariants hold.
#include <gtest/gtest.h>

#include <random>

#include "core/i18n.h"
#include "core/ini.h"
#include "core/text.h"

namespace {
const char* const kSeeds[] = {
    "\xEF\xBB\xBF# header\r\nkey = value\r\n[sec]\n;c\nLumicade settingsx=1\n=v\nk=a=b\n",
    "text.0000000000000001=%d %s %.1f %lld %%\nname.item.0X00000001= Pistol \n",
    "a=%n\nb=% s\nc=%*d\nd=%ls\ne=%5.f\nf=%-+ #0123456789.*hlLzjtIn\ng=100%\n",
    "\xE4\xB8\xAD\xE6\x96\x87=\xF0\x9F\x98\x80\n\xC3=\xFF\xFE\n",
};
const char kAlphabet[] = "%=#;[] \t\r\n.-+0123456789*hlLzjtIndiuoxXfFeEgGcsSpL\xEF\xBB\xBF\xC3\xA4\x80\xFF";

std::string mutate(std::string s, std::mt19937& rng) {
  int edits = 1 + int(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 4) {
      case 0: s.insert(s.begin() + at, kAlphabet[rng() % (sizeof kAlphabet - 1)]); break;
      case 1: if (at < s.size()) s.erase(at, 1 + rng() % 4); break;
      case 2: if (at < s.size()) s[at] = char(rng()); break;
      default: if (!s.empty()) s.insert(at, s.substr(rng() % s.size(), rng() % 16)); break;
    }
  }
  if (s.size() > 4096) s.resize(4096);
  return s;
}
}  // namespace

TEST(Fuzz, IniReaderAndLocaleLoader) {
  std::mt19937 rng(20240601);
  for (int round = 0; round < 60000; ++round) {
    std::string text = mutate(kSeeds[round % 4], rng);
    std::vector<std::string> lines = util::splitLines(text);

    util::Ini ini, oneByOne;
    util::iniParseLines(ini, lines);
    for (const std::string& l : lines) util::iniParseLine(oneByOne, l);
    ASSERT_EQ(ini.pairs, oneByOne.pairs);
    for (const auto& [k, v] : ini.pairs) {
      ASSERT_EQ(v, util::trim(v));
      (void)util::iniGetInt(ini, k, 0);
      (void)util::iniGetFloat(ini, k, 0.0f);
    }
    util::Ini back;
    util::iniParseLines(back, util::splitLines(util::iniText(ini, "# h\n")));
    (void)back;

    i18n::Table lang = i18n::parseLocaleLines(lines);
    i18n::Table ref = i18n::parseLocaleLines(util::splitLines(mutate(kSeeds[1], rng)));
    i18n::Filtered f = i18n::filterTranslations(ref, lang);
    ASSERT_EQ(f.table.size() + f.refused.size(), lang.size());
    for (const auto& [key, value] : f.table) {
      // Whatever is accepted never holds a conversion the check does not know.
      ASSERT_TRUE(value.find('%') == std::string::npos || i18n::onlyKnownConversions(value)) << value;
      ASSERT_FALSE(i18n::hasNConversion(value)) << value;
    }
    (void)util::utf8Cut(text, rng() % (text.size() + 1));
    ASSERT_LE(util::utf8Fit(text), text.size());
  }
}
