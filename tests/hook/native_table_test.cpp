/*
 * Compares the native table with the list at TORVALEN_NATIVE_LIST and checks the lookups by id and
 * by name. The Indexed fixture builds the indexes once, before the first of its tests, and those
 * tests share them. The ResultWords and TickNative tests run without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "natives.h"

namespace {
// Rows are the lines that are neither empty nor start with #. A list that can't be opened counts
// as 0 rows, which fails against a table of 5 or more.
size_t listRows() {
  std::ifstream in(TORVALEN_NATIVE_LIST);
  size_t n = 0;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') ++n;
  return n;
}
struct Indexed : ::testing::Test {
  static void SetUpTestSuite() { natives::buildIndexes(); }
};
}  // namespace

TEST_F(Indexed, HoldsEveryRowOfTheListSortedByName) {
  size_t count = 0;
  const NativeInfo* rows = natives::table(&count);
  EXPECT_EQ(count, listRows());
  EXPECT_GE(count, 5u);
  std::set<uint64_t> ids;
  for (size_t i = 0; i < count; ++i) {
    ids.insert(rows[i].id);
    if (i) {
      // Strictly less, so a repeated name fails just as a wrong order does.
      EXPECT_LT(strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
    }
    // Compares addresses: info has to return the table's own row, not an equal copy.
    EXPECT_EQ(natives::info(rows[i].id), &rows[i]);
  }
  EXPECT_EQ(ids.size(), count);
}

TEST_F(Indexed, TellingRows) {
  struct Row {
    uint64_t id;
    const char *name, *params, *returns, *confidence;
  } telling[] = {
      {0x6471F11FF69D8A77ull, "PLAYER_PED_ID", "", "e", "verified-medium"},
      {0x030EFF3E882056A7ull, "GET_FRAME_COUNT", "", "i", "corroborated"},
      {0x9410969FAAADA3CBull, "GET_ID_OF_THIS_THREAD", "", "i", "corroborated"},
      {0x2F379AA0F02C1306ull, "VI_CRASH_NOW_STRING", "a", "", "verified-deny"},
      {0xB58652BD3DB0AEAEull, "_0xB58652BD3DB0AEAE", "aaaaeaaaae", "c6", "unnamed"},
  };
  for (const Row& r : telling) {
    const NativeInfo* n = natives::info(r.id);
    ASSERT_NE(n, nullptr) << r.name;
    EXPECT_STREQ(n->name, r.name);
    EXPECT_STREQ(n->params, r.params);
    EXPECT_STREQ(n->returns, r.returns);
    EXPECT_STREQ(n->confidence, r.confidence);
  }
}

TEST_F(Indexed, FindByNameIsByteExactOnUpperCase) {
  EXPECT_EQ(natives::findByName("player_ped_id"), nullptr);
  ASSERT_NE(natives::findByName("PLAYER_PED_ID"), nullptr);
  EXPECT_EQ(natives::findByName("PLAYER_PED_ID")->id, 0x6471F11FF69D8A77ull);
  // The lookup key is the upper-case name, down to the x of an unnamed row, and the query isn't
  // folded. The row's own spelling with a small x therefore finds nothing, and callers must
  // upper-case first.
  EXPECT_EQ(natives::findByName("_0xB58652BD3DB0AEAE"), nullptr);
  ASSERT_NE(natives::findByName("_0XB58652BD3DB0AEAE"), nullptr);
  EXPECT_EQ(natives::findByName(nullptr), nullptr);
  EXPECT_EQ(natives::info(0x1234), nullptr);
}

// After c the whole decimal number counts, so c10 gives 10 and not 1. Null and empty both give 0.
TEST(ResultWords, CountsWordsOfEachReturnForm) {
  struct Case {
    const char* returns;
    int words;
  } cases[] = {{"c10", 10}, {"c3", 3}, {"e", 2}, {"v", 2}, {"b", 1}, {"i", 1}, {"f", 1}, {"", 0}, {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(natives::resultWords(c.returns), c.words) << (c.returns ? c.returns : "null");
}

TEST(TickNative, OnlyPlayerPedId) {
  EXPECT_TRUE(natives::isTickNative(0x6471F11FF69D8A77ull));
  EXPECT_FALSE(natives::isTickNative(0x030EFF3E882056A7ull));
}
