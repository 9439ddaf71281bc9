/*
 * Checks the conversions between key codes and text: code to name, name or hex text back to code,
 * and the text written to an ini. Ini text must parse back to its code for 1 to 254, while 0 means
 * no key and -1 marks text that can't be parsed. A last test covers which codes may serve as hook
 * keys.
 */
#include <gtest/gtest.h>

#include "keynames.h"

// Numbered keys count up from a base: F24 is 112 + 23 = 135, Num 9 is 96 + 9 = 105.
TEST(KeyName, SpellsEveryKindOfCode) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, "none"},  {-5, "none"},   {48, "0"},       {57, "9"},        {65, "A"},     {90, "Z"},
      {112, "F1"},  {116, "F5"},    {135, "F24"},    {96, "Num 0"},    {105, "Num 9"}, {45, "Insert"},
      {192, "`"},   {33, "Page Up"}, {220, "\\"},    {32, "Space"},    {9, "Tab"},    {1, "0x01"},
      {200, "0xC8"}, {254, "0xFE"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::keyName(c.code), c.text) << c.code;
}

TEST(KeyName, ParsesWhatItSpellsAndTheHexForm) {
  struct Case {
    const char* text;
    int code;
  } cases[] = {
      {"f5", 116},     {"F5", 116},    {"NUM 3", 99},  {"Num 3", 99},   {"page up", 33}, {"`", 192},
      {"  Insert\t\r", 45}, {"0x7B", 123}, {"0x7b", 123}, {"0x100", -1},   {"0x00", -1},    {"0xC3", 195},
      {"", 0},         {"none", 0},    {"OFF", 0},     {"0", 0},        {"Num3", -1},    {"banana", -1},
      {"0x01", 1},     {"5", 53},
  };
  for (const Case& c : cases) EXPECT_EQ(core::parseKeyName(c.text), c.code) << c.text;
}

TEST(KeyName, RoundTripsEveryNamedCode) {
  for (int code = 1; code <= 254; ++code) {
    std::string name = core::keyName(code);
    int back = core::parseKeyName(core::iniKeyText(code));
    EXPECT_EQ(back, code) << name;
  }
}

TEST(KeyName, IniTextWritesTheDigitZeroAsHex) {
  // A bare "0" parses as 0, no key, so the digit's code 48 has to be written in hex.
  EXPECT_EQ(core::iniKeyText(48), "0x30");
  EXPECT_EQ(core::parseKeyName(core::iniKeyText(48)), 48);
  EXPECT_EQ(core::iniKeyText(45), "Insert");
}

TEST(KeyName, HookKeysRefuseMouseAndPadCodes) {
  // The values sit on both sides of the borders: 7 and 8, 194 and 195, 218 and 219, 254 and 255.
  for (int code : {0, 8, 45, 194, 219, 254}) EXPECT_TRUE(core::hookKeyAllowed(code)) << code;
  for (int code : {-1, 1, 7, 195, 200, 218, 255}) EXPECT_FALSE(core::hookKeyAllowed(code)) << code;
}
