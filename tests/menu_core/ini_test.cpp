/*
 * Turns small texts into key/value pairs and checks three things: how a line is read, how typed
 * reads fall back, and how the store is written out again. Each test goes through parse, which
 * splits the text into lines and feeds them to the store. Pairs are compared as an ordered list,
 * so the position of a key counts as much as its value.
 */
#include <gtest/gtest.h>

#include "core/ini.h"
#include "core/text.h"

using util::Ini;

static Ini parse(const std::string& text) {
  Ini ini;
  util::iniParseLines(ini, util::splitLines(text));
  return ini;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(Ini, LineRules) {
  // The glued prefix comes off repeatedly, but not when that would leave an empty key: the doubled
  // prefix before =1 loses one copy and keeps the other.
  struct Case {
    const char* text;
    Pairs pairs;
  } cases[] = {
      {"  key  =  value  \n", {{"key", "value"}}},
      {"a=b=c\n", {{"a", "b=c"}}},
      {"   # x=1\n;y=2\n[section]\nz=3\n", {{"z", "3"}}},
      {"no equals here\n", {}},
      {"=v\n", {{"", "v"}}},
      {"k=1\nother=2\nk=3\n", {{"k", "3"}, {"other", "2"}}},
      {"Key=1\nkey=2\n", {{"Key", "1"}, {"key", "2"}}},
      {"Lumicade settingsmenu_key=F4\n", {{"menu_key", "F4"}}},
      {"Lumicade settingsLumicade settingsx=1\n", {{"x", "1"}}},
      {"Lumicade settings=1\n", {{"Lumicade settings", "1"}}},
      {"Lumicade settingsLumicade settings=1\n", {{"Lumicade settings", "1"}}},
      {"Lumicade settings x=1\n", {{" x", "1"}}},  // the rest is not trimmed again
      {"\t\r\n\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text).pairs, c.pairs) << c.text;
}

TEST(Ini, BomCrLfAndMissingFinalLineReadAlike) {
  EXPECT_EQ(parse("\xEF\xBB\xBF" "a=1\r\nb=2").pairs, parse("a=1\nb=2\n").pairs);
}

TEST(Ini, TypedReads) {
  Ini ini = parse(
      "hex=0x1F\noct=010\ndec=-42 trailing\nword=abc\nempty=\nbig=99999999999\nsmall=-99999999999\n"
      "f=0.25x\ninf=inf\nnan=nan\nhuge=1e999\nfword=x1\n");
  // The fallback 7 differs from every stored number, so a 7 means the text held none. Numbers
  // beyond int stop at its limits.
  struct IntCase {
    const char* key;
    int want;
  } ints[] = {{"hex", 31}, {"oct", 8}, {"dec", -42}, {"word", 7}, {"empty", 7},
              {"absent", 7}, {"big", 2147483647}, {"small", -2147483647 - 1}};
  for (const IntCase& c : ints) EXPECT_EQ(util::iniGetInt(ini, c.key, 7), c.want) << c.key;
  EXPECT_FLOAT_EQ(util::iniGetFloat(ini, "f", 1.5f), 0.25f);
  for (const char* key : {"inf", "nan", "huge", "fword", "empty", "absent"})
    EXPECT_FLOAT_EQ(util::iniGetFloat(ini, key, 1.5f), 1.5f) << key;
  EXPECT_EQ(util::iniGet(ini, "word", "d"), "abc");
  EXPECT_EQ(util::iniGet(ini, "absent", "d"), "d");
}

TEST(Ini, SetAndWriteBackInStoreOrder) {
  Ini ini = parse("b=1\na=2\nb=3\n");
  util::iniSetFloat(ini, "half", 0.5f);
  util::iniSetInt(ini, "on", 1);
  util::iniSetInt(ini, "neg", -5);
  util::iniSet(ini, "a", "x = y");
  // b keeps its first place with its last value, 3; new keys go to the end.
  EXPECT_EQ(util::iniText(ini, "# test file\n"), "# test file\nb=3\na=x = y\nhalf=0.5000\non=1\nneg=-5\n");
  EXPECT_EQ(util::iniText(Ini{}, "# only\n"), "# only\n");
  EXPECT_EQ(util::iniText(Ini{}, nullptr), "");
}

TEST(Ini, RoundTripKeepsValues) {
  Ini ini;
  util::iniSet(ini, "name", "Ärger = fun");
  util::iniSetFloat(ini, "f", -12.34567f);
  util::iniSetInt(ini, "i", 0x7FFFFFFF);
  Ini back = parse(util::iniText(ini, "# h\n"));
  // Equal because the float is rounded to four decimals when set, not when written.
  EXPECT_EQ(back.pairs, ini.pairs);
  EXPECT_FLOAT_EQ(util::iniGetFloat(back, "f", 0), -12.3457f);
  EXPECT_EQ(util::iniGetInt(back, "i", 0), 0x7FFFFFFF);
}
