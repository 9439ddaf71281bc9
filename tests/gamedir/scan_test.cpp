// The "gameDir" scan on bytes (host and Windows).
#include <gtest/gtest.h>

#include <string>

#include "hook/overlay/gamedir.h"

namespace {
struct ScanCase {
  const char* text;
  const char* want;  // null: nothing found
};

const ScanCase kCases[] = {
    {R"({"gameDir": "C:\\Games\\GTA VI"})", R"(C:\Games\GTA VI)"},
    {R"({"gameDir":"C:/Games/GTA"})", "C:/Games/GTA"},
    {R"({"gameDir":"C:\/x"})", "C:/x"},
    {"{\"gameDir\"   :  \r\n\t \"D:\\\\x\"}", R"(D:\x)"},
    {R"({"a":{"b":[{"gameDir":"deep"}]}})", "deep"},
    {R"({"gameDirs":"x","gameDir":"y"})", "y"},
    {R"("gameDir" x y : "v")", "v"},
    {R"({"x": "gameDir", "y": "z"})", "z"},  // a value counts too: the next ":" follows
    {R"({"gameDir":"C:\u0041"})", nullptr},
    {R"({"gameDir":"a\"b"})", nullptr},
    {R"({"gameDir":"a\n"})", nullptr},
    {R"({"gameDir":"abc\)", nullptr},
    {R"({"gameDir":"abc)", nullptr},
    {R"({"gameDir": 42})", nullptr},
    {R"({"gameDir": ""})", nullptr},
    {R"({"x": "gameDir"})", nullptr},
    {R"({"gameDir":)", nullptr},
    {R"({"GameDir":"x"})", nullptr},
    {R"({gameDir:"x"})", nullptr},
    {R"("gameDir")", nullptr},
    {R"("a":"b")", nullptr},
};

TEST(GameDirScan, Table) {
  for (const ScanCase& c : kCases) {
    std::string got = "untouched";
    const bool found = gamedir::scanGameDirBytes(c.text, strlen(c.text), &got);
    if (c.want) {
      EXPECT_TRUE(found) << c.text;
      EXPECT_EQ(got, c.want) << c.text;
    } else {
      EXPECT_FALSE(found) << c.text;
      EXPECT_EQ(got, "untouched") << c.text;
    }
  }
}

TEST(GameDirScan, ShortTextsAndNull) {
  std::string got;
  EXPECT_FALSE(gamedir::scanGameDirBytes(nullptr, 20, &got));
  // Eight bytes or fewer never give a value, whatever they hold.
  EXPECT_FALSE(gamedir::scanGameDirBytes("\"gameDir", 8, &got));
  // The scan keeps to the size it is given.
  const std::string text = R"({"gameDir":"C:/x"})";
  EXPECT_TRUE(gamedir::scanGameDirBytes(text.data(), text.size(), &got));
  EXPECT_FALSE(gamedir::scanGameDirBytes(text.data(), text.size() - 2, &got));  // no closing quote
}

TEST(GameDirScan, EmbeddedNulBytesDoNotEndTheText) {
  const std::string text("\0\0\0{\"gameDir\":\"a\0b\"}", 21);
  std::string got;
  ASSERT_TRUE(gamedir::scanGameDirBytes(text.data(), text.size(), &got));
  EXPECT_EQ(got, std::string("a\0b", 3));
}
}  // namespace
