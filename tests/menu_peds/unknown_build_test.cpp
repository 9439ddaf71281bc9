// A game of another build with the clothing routines in place: MetaPed and
// looks refuse on the image's time stamp and call no routine.
#include <gtest/gtest.h>

#include "peds/looks.h"
#include "peds/metaped.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/clothing_layout.h"

using namespace pedstest;

namespace {
struct UnknownBuild : Fixture {};

TEST_F(UnknownBuild, NothingIsCalled) {
  ASSERT_TRUE(tgclothing::placed());
  const game::Entity ped = pedOf(0x1111);
  std::string a, b, c, d;
  std::vector<uint32_t> cats;
  int status = 0, count = 0;
  worldtest::onGame([&] {
    EXPECT_FALSE(metaped::available(&a));
    EXPECT_FALSE(metaped::readCategories(ped, &cats, &b));
    EXPECT_FALSE(metaped::dress(ped, {1}, &c));
    status = looks::putOnOwn(ped, 0, &d);
    count = looks::countOwn(ped);
    EXPECT_EQ(metaped::bodyVariant(ped), -1);
  });
  for (const std::string& why : {a, b, c, d}) EXPECT_EQ(why, "needs game build 1.0.2.1");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, -1);
  for (const tgclothing::Routine& r : tgclothing::kRoutines) EXPECT_EQ(tgclothing::calls(r.name), 0) << r.name;
}
}  // namespace
