// The update check's pure parts: tag readers, version reader and precedence,
// the last against a table made in the build by npm's semver.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/updates.h"

using updates::Version;

TEST(UpdateTags, VersionReader) {
  struct Case {
    const char* text;
    bool ok;
    int major, minor, patch;
    const char* pre;
  };
  const Case cases[] = {
      {"0.13.1-alpha", true, 0, 13, 1, "alpha"},
      {"v0.13.1", true, 0, 13, 1, ""},
      {"V1.2.3", true, 1, 2, 3, ""},
      {" \t0.14\r\n", true, 0, 14, 0, ""},
      {"0.14.0+build7", true, 0, 14, 0, ""},
      {"1.2.3-rc.1+exp.sha.5114f85", true, 1, 2, 3, "rc.1"},
      {"1.2.", true, 1, 2, 0, ""},
      {"01.002.0003", true, 1, 2, 3, ""},
      {"100000.100000.100000", true, 100000, 100000, 100000, ""},
      {"1.2.3-a-b.C-9", true, 1, 2, 3, "a-b.C-9"},
      {"1.2.3-", true, 1, 2, 3, ""},
      {"0.14.0.1", false},
      {"1.2.3.", false},
      {"1", false},
      {"1.", false},
      {"1..2", false},
      {".1.2", false},
      {"", false},
      {" \r\n", false},
      {"v", false},
      {"vv1.2.3", false},
      {"x1.2.3", false},
      {"100001.0.0", false},
      {"1.99999999999999999999.0", false},
      {"1.2.3-beta_1", false},
      {"1.2.3-beta 1", false},
      {"1.2.3 -beta", false},
      {"1.2-3.4", true, 1, 2, 0, "3.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Version v;
    ASSERT_EQ(updates::parseVersion(c.text, &v), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
    EXPECT_EQ(v.patch, c.patch);
    EXPECT_EQ(v.pre, c.pre);
  }
}

TEST(UpdateTags, JsonReader) {
  const std::string t40(40, '7'), t41(41, '7');
  struct Case {
    std::string body;
    bool ok;
    std::string tag;
  };
  const Case cases[] = {
      {R"({"url":"x","tag_name":"v0.13.1","name":"Lumicade"})", true, "v0.13.1"},
      {"{\n  \"tag_name\" :\n  \"0.14\"\n}", true, "0.14"},
      {R"({"tag_name":")" + t40 + R"("})", true, t40},
      {R"({"tag_name":")" + t41 + R"("})", false, ""},
      {R"({"tag_name":"v1\"x"})", true, "v1\\"},  // escapes are not read
      {R"({"tag_name":""})", true, ""},
      {R"({"tag_name":"v1","tag_name":"v2"})", true, "v1"},
      // Only printable ASCII: a tag that would break the log line or the notice is none.
      {"{\"tag_name\":\"v9.0.0+\n[Torvalen] x\"}", false, ""},
      {"{\"tag_name\":\"v9.0.0\r\"}", false, ""},
      {"{\"tag_name\":\"v9.0.0+\x7F\"}", false, ""},
      {"{\"tag_name\":\"v9.0.0+caf\xC3\xA9\"}", false, ""},
      {"{\"tag_name\":\"\tv9.0.0\"}", false, ""},
      {R"({"tag_name":" v9.0.0+b.7~x "})", true, " v9.0.0+b.7~x "},
      {R"({"name":"tag_name"})", false, ""},  // not the key with its quotes
      {R"({"tag_name" "v1"})", false, ""},
      {R"({"tag_name":v1})", false, ""},
      {R"({"tag_name":"v1)", false, ""},
      {R"({"tag_name":)", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::string tag = "unchanged";
    ASSERT_EQ(updates::tagFromJson(c.body, &tag), c.ok);
    if (c.ok) {
      EXPECT_EQ(tag, c.tag);
    }
  }
}

TEST(UpdateTags, LocationReader) {
  const std::string t41(41, '1');
  struct Case {
    std::string location;
    bool ok;
    std::string tag;
  };
  const Case cases[] = {
      {"https://github.com/Morvadel/Lumicade/releases/tag/v0.14.0", true, "v0.14.0"},
      {"https://github.com/Morvadel/Lumicade/releases/tag/v0.14.0?from=x", true, "v0.14.0"},
      {"/releases/tag/v1.0.0#notes", true, "v1.0.0"},
      {"/releases/tag/v1.0.0/assets?x", true, "v1.0.0"},
      {"/releases/tag/" + t41, false, ""},
      {"/releases/tag/" + std::string(40, '1') + "?" + t41, true, std::string(40, '1')},
      {"https://github.com/Morvadel/Lumicade/releases", false, ""},
      {"/releases/tag/", true, ""},
      {"/releases/tag/v9.0.0+\n[Torvalen]", false, ""},
      {"/releases/tag/v9.0.0+\x1B[31m", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    std::string tag;
    ASSERT_EQ(updates::tagFromLocation(c.location, &tag), c.ok);
    if (c.ok) {
      EXPECT_EQ(tag, c.tag);
    }
  }
}

TEST(UpdateTags, DisplayTag) {
  EXPECT_EQ(updates::displayTagOf(""), "");
  EXPECT_EQ(updates::displayTagOf("0.13.0"), "v0.13.0");
  EXPECT_EQ(updates::displayTagOf("v0.13.0"), "v0.13.0");
  EXPECT_EQ(updates::displayTagOf("V0.13.0"), "V0.13.0");
}

// Beyond what strict SemVer allows, the reader's own forms keep their order.
TEST(UpdateTags, PrecedenceOfTheReadersOwnForms) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"0.14", "0.14.0", 0},       {"0.14.0+build7", "0.14.0", 0},  {"1.2.3-01", "1.2.3-1", 0},
      {"1.2.3-a..b", "1.2.3-a.b", -1}, {"1.2.3-99999999999999999999", "1.2.3-100000000000000000000", -1},
      {"1.2.3-", "1.2.3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    Version a, b;
    ASSERT_TRUE(updates::parseVersion(c.a, &a));
    ASSERT_TRUE(updates::parseVersion(c.b, &b));
    const int got = updates::compareVersions(a, b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign);
    const int back = updates::compareVersions(b, a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

TEST(UpdateTags, PrecedenceMatchesTheReferenceTable) {
  std::ifstream in(SEMVER_TABLE);
  ASSERT_TRUE(in) << SEMVER_TABLE;
  std::string line;
  std::getline(in, line);
  ASSERT_EQ(line.rfind("# reference: ", 0), 0u);
  std::cout << line << "\n";
  int pairs = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string a, b;
    int sign = 9;
    words >> a >> b >> sign;
    Version va, vb;
    ASSERT_TRUE(updates::parseVersion(a, &va)) << a;
    ASSERT_TRUE(updates::parseVersion(b, &vb)) << b;
    const int got = updates::compareVersions(va, vb);
    ASSERT_EQ((got > 0) - (got < 0), sign) << a << " vs " << b;
    ++pairs;
  }
  EXPECT_GE(pairs, 100 * 100);
}
