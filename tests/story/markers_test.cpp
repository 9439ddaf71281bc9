// Map markers over the stand-in's blips: styles, following, moving, removal
// the game refuses, and the reload's clearing.
#include <gtest/gtest.h>

#include "harness.h"
#include "story_fixture.h"
#include "testgame/entities.h"

namespace {
struct Markers : ::testing::Test {
  static void SetUpTestSuite() { fixture::setUp(); }
  void TearDown() override { entities::setDrift(0); }
};
struct Blip {
  float p[4] = {};
  uint32_t style = 0, name = 0;
  bool there = false;
};
Blip blip(uint32_t id) {
  Blip b;
  b.there = entities::blipAt(id, b.p, &b.style, &b.name);
  return b;
}
const float kAt[4] = {5.0f, 6.0f, 7.0f, 0.0f};
}  // namespace

TEST_F(Markers, OnlyWhereNativesMayBeCalled) {
  const size_t before = entities::blipCount();
  EXPECT_EQ(mapMarkerAdd(kAt, 0), 0u);
  EXPECT_EQ(mapMarkerRemove(1), 0);
  EXPECT_EQ(entities::blipCount(), before);
}

TEST_F(Markers, StylesFollowingMovingNamingRemoving) {
  const float start[3] = {10.0f, 20.0f, 30.0f};
  const world::Entity car = entities::create(entities::kVehicle, 0x2222, start, 0, 0);
  const world::Entity other = entities::create(entities::kVehicle, 0x2222, start, 0, 0);
  Entity e{car.a, car.b}, o{other.a, other.b}, none{0, 0}, gone{0x51, 0x52};
  uint32_t plain = 0, styled = 0, follow = 0, detached = 0, empty = 9, missing = 9;
  int moved = -1, unknown = -1, named = -1, nameZero = -1;
  fixture::runJob([&] {
    plain = mapMarkerAdd(kAt, 0);
    styled = mapMarkerAdd(kAt, 5);
    follow = mapMarkerAddForEntity(&e, 0);
    detached = mapMarkerAddForEntity(&o, 0);
    empty = mapMarkerAddForEntity(&none, 0);
    missing = mapMarkerAddForEntity(&gone, 0);
    named = mapMarkerName(plain, 0xBEEF);
    nameZero = mapMarkerName(plain, 0);
    moved = mapMarkerMove(detached, kAt);
    unknown = mapMarkerMove(0xFFFF, kAt) + mapMarkerName(0xFFFF, 1) + mapMarkerRemove(0xFFFF);
  });
  EXPECT_EQ(blip(plain).style, 0x85C4987Bu);
  EXPECT_EQ(blip(styled).style, 5u);
  EXPECT_EQ(blip(plain).name, 0xBEEFu);
  EXPECT_EQ(empty, 0u);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(named, 1);
  EXPECT_EQ(nameZero, 0);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(unknown, 0);
  ASSERT_NE(follow, 0u);

  // Both vehicles drive; only the marker still bound follows.
  entities::setDrift(1.0f);
  for (int i = 0; i < 3; ++i) fixture::frame();
  float p[4];
  ASSERT_TRUE(entities::position(car, p));
  EXPECT_EQ(p[1], 23.0f);
  EXPECT_EQ(blip(follow).p[1], 23.0f);
  EXPECT_EQ(blip(detached).p[1], 6.0f);

  // The entity goes: its marker stays where it last was.
  entities::remove(car);
  for (int i = 0; i < 3; ++i) fixture::frame();
  EXPECT_EQ(blip(follow).p[1], 23.0f);
  EXPECT_TRUE(blip(follow).there);

  // The game keeps markers of style 0x77: removal answers 0 and the entry stays for a later try.
  entities::keepStyle(0x77);
  uint32_t kept = 0;
  int first = -1, removed = -1;
  fixture::runJob([&] {
    kept = mapMarkerAdd(kAt, 0x77);
    first = mapMarkerRemove(kept);
    removed = mapMarkerRemove(styled);
  });
  EXPECT_EQ(first, 0);
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(blip(styled).there);
  EXPECT_TRUE(blip(kept).there);

  // A reload clears the list, saying how many the game kept.
  const size_t listed = spawn::markerCount();
  ASSERT_EQ(listed, 4u);  // plain, follow, detached, kept
  const uint64_t mark = harness::mark();
  fixture::runJob([&] { spawn::clearMarkers(); });
  EXPECT_EQ(harness::countLines(mark, "map markers: the game kept 1 of 4 on the reload"), 1);
  EXPECT_EQ(spawn::markerCount(), 0u);
  int after = -1;
  fixture::runJob([&] { after = mapMarkerRemove(kept); });
  EXPECT_EQ(after, 0) << "no longer one of the hook's markers";
}
