// Job ids and the bounded job table.
#include <gtest/gtest.h>

#include "hook/overlay/rpfmod.h"
#include "torvalen.h"

namespace {
// The only test of its program: its first job is the process's first.
TEST(JobTable, IdsCountFromOneAndTheLast256AreHeld) {
  const int first = rpfModUninstall("-x");
  EXPECT_EQ(first, 1);
  int last = first;
  for (int i = 1; i < 300; ++i) {
    const int id = rpfModUninstall("-x");
    EXPECT_EQ(id, last + 1);
    last = id;
  }
  for (int id = first; id < first + 44; ++id) {
    EXPECT_EQ(rpfModJobState(id), rpfmod::Unknown) << id;
    char buf[8] = "#";
    EXPECT_EQ(rpfModJobOutput(id, buf, sizeof buf), -1);
    EXPECT_STREQ(buf, "");
  }
  for (int id = first + 44; id <= last; ++id) EXPECT_EQ(rpfModJobState(id), rpfmod::Failed) << id;
  for (int id : {0, -1, last + 1, 1 << 30}) {
    EXPECT_EQ(rpfModJobState(id), rpfmod::Unknown);
    EXPECT_EQ(rpfModJobOutput(id, nullptr, 0), -1);
  }
}

}  // namespace
