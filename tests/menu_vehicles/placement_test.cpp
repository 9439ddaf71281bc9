// Placement: the overlap test against shapely's answers, model sizes and
// their cache, the candidate grid, roofs, open water and the road slots.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/world.h"
#include "testgame/world_vehicles.h"
#include "ui/menu.h"
#include "vehicles/options.h"
#include "vehicles/vehicles.h"
#include "vehicles_fixture.h"

using namespace vehfx;

namespace {
// worldfx counts game calls by this key. It belongs to the call that asks for a model's
// dimensions, so its count tells a cached answer from a fresh one.
constexpr uint64_t kDimensions = 0x2FAB58182347222Aull;
constexpr uint64_t kCar = 0x2222;  // 5.0 x 2.0 m, origin 0.5 m up
// ModelExtents holds half sizes, so 5.0 x 2.0 m becomes 2.5 and 1.0, while the origin height is
// kept whole. The spots expected below are worked out from these three numbers.
const vehicles::ModelExtents kCarSize{2.5f, 1.0f, 0.5f};

struct VehiclesPlacement : Fixture {};

TEST_F(VehiclesPlacement, OverlapAgreesWithShapely) {
  std::ifstream in(VEHICLES_OVERLAP_CASES);
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    vehicles::Box a{}, b{};
    float margin;
    std::string rule;
    int answer;
    s >> a.x >> a.y >> a.z >> a.heading >> a.halfLength >> a.halfWidth >> b.x >> b.y >> b.z >> b.heading >>
        b.halfLength >> b.halfWidth >> margin >> rule >> answer;
    // A missing or malformed field sets the stream's fail bit, so the test stops here instead of
    // comparing half-read boxes.
    ASSERT_FALSE(s.fail()) << line;
    EXPECT_EQ(vehicles::boxesOverlap(a, b, margin), answer != 0) << rule << ": " << line;
    // The answer mustn't depend on which box is passed first.
    EXPECT_EQ(vehicles::boxesOverlap(b, a, margin), answer != 0) << "swapped: " << line;
    ++cases;
  }
  // The loop ends quietly wherever the file does, so the count is what catches a shortened file.
  EXPECT_EQ(cases, 600);
  // Level apart by more than 3.5 m: never.
  const vehicles::Box low{0, 0, 0, 0, 2, 1}, high{0, 0, 3.6f, 0, 2, 1}, near{0, 0, 3.4f, 0, 2, 1};
  // The boxes share x, y and heading, so height alone decides: 3.6 m apart is clear, 3.4 m apart
  // is not. The 1.2 m margin doesn't stretch the vertical limit, or the first pair would overlap
  // too.
  EXPECT_FALSE(vehicles::boxesOverlap(low, high, 1.2f));
  EXPECT_TRUE(vehicles::boxesOverlap(low, near, 1.2f));
}

TEST_F(VehiclesPlacement, ExtentsFromTheGameCachedOnce) {
  struct Case {
    uint64_t key;
    vehicles::ModelExtents want;
  } cases[] = {
      {kCar, kCarSize},
      {nameKey("coquette4"), {2.6f, 1.15f, 1.0f}},  // the game gives zeros
      {0, {2.6f, 1.15f, 1.0f}},
      {nameKey("buffalo"), {2.6f, 1.1f, 0.7f}},
  };
  onGame([&] {
    // Asking each key twice in a row makes eight calls. The second answer has to match the first
    // without another question to the game.
    for (const Case& c : cases)
      for (int twice = 0; twice < 2; ++twice) {
        const vehicles::ModelExtents x = vehicles::modelExtents(c.key);
        EXPECT_FLOAT_EQ(x.halfLength, c.want.halfLength) << std::hex << c.key;
        EXPECT_FLOAT_EQ(x.halfWidth, c.want.halfWidth) << std::hex << c.key;
        EXPECT_FLOAT_EQ(x.originHeight, c.want.originHeight) << std::hex << c.key;
      }
  });
  EXPECT_EQ(worldfx::count(kDimensions), 3);  // the zero key asks nothing, each other once
  EXPECT_EQ(logLines("spawn: model 0x"), 3);
  EXPECT_EQ(logLines("(the game's dimensions)"), 1);
  EXPECT_EQ(logLines("no dimensions from the game: a typical car's"), 2);
}

TEST_F(VehiclesPlacement, CacheStopsAt256) {
  onGame([] {
    for (uint64_t k = 1; k <= 256; ++k) vehicles::modelExtents(0x900000 + k);
  });
  // Drops the 256 questions of the fill, so the count at the end covers the three calls below.
  worldfx::clear();
  onGame([] {
    vehicles::modelExtents(0x900001);  // cached
    vehicles::modelExtents(kCar);      // not cached: asked every time
    vehicles::modelExtents(kCar);
  });
  EXPECT_EQ(worldfx::count(kDimensions), 2);
}

TEST_F(VehiclesPlacement, CandidateGridOrder) {
  const vehicles::ModelExtents ped{0.5f, 0.5f, 1.0f}, m{2.6f, 1.15f, 1.0f};
  // Worked from the two sizes with gaps of 1.8 m sideways and 2.0 m lengthways: side = 0.5 + 1.15
  // + 1.8, lane = 2 * 1.15 + 1.8, first and back = 0.5 + 2.6 + 2.0, step = 2 * 2.6 + 2.0.
  const float side = 3.45f, lane = 4.1f, first = 5.1f, step = 7.2f, back = 5.1f;
  std::vector<vehicles::Offset> want;
  const float across[] = {0, lane, -lane, 2 * lane, -2 * lane, 3 * lane, -3 * lane};
  for (int i = 0; i < 3; ++i) {
    for (float r : across) want.push_back({r, first + i * step});
    if (i == 0) want.push_back({side, 0}), want.push_back({-side, 0});
  }
  // The row behind has five lanes, two to either side, where the rows in front have seven.
  for (int i = 0; i < 5; ++i) want.push_back({across[i], -back});
  const std::vector<vehicles::Offset> got = vehicles::besideOffsets(ped, m, false);
  // Three rows of 7, the 2 side spots and the 5 behind make 28. The order matters as much as the
  // places, since it decides which of several equally good spots is taken.
  ASSERT_EQ(got.size(), 28u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].right, want[i].right, 1e-4) << i;
    EXPECT_NEAR(got[i].forward, want[i].forward, 1e-4) << i;
  }
  const std::vector<vehicles::Offset> moving = vehicles::besideOffsets(ped, m, true);
  ASSERT_EQ(moving.size(), 28u);
  // With the last argument true the two side spots move to the front. Row 0 then fills indexes 2
  // to 8, which puts row 1's middle lane at index 9, 5.1 + 7.2 = 12.3 m ahead.
  EXPECT_NEAR(moving[0].right, side, 1e-4);
  EXPECT_NEAR(moving[1].right, -side, 1e-4);
  EXPECT_NEAR(moving[9].right, 0, 1e-4);  // row 1 follows row 0 at once
  EXPECT_NEAR(moving[9].forward, first + step, 1e-4);
}

// The player stands at (100, -200) facing -x (heading 90 degrees).
TEST_F(VehiclesPlacement, OpenFieldTakesStraightAheadThenTheNextLane) {
  vehicles::SpawnSpot spot;
  bool ok = false;
  // Straight ahead means 0.5 m for the player, 2.5 m for the car's half length and the 2.0 m gap:
  // 5 m along -x, so x goes from 100 to 95.
  onGame([&] { ok = vehicles::findSpawnSpot(kCarSize, false, spot); });
  ASSERT_TRUE(ok);
  EXPECT_NEAR(spot.position.x, 95.0f, 0.01f);
  EXPECT_NEAR(spot.position.y, -200.0f, 0.01f);
  // The height is the ground at the spot itself, plus the model's origin height, plus 0.35 m of
  // clearance.
  EXPECT_NEAR(spot.position.z, plane(95, -200) + 0.5f + 0.35f, 0.01f);
  EXPECT_NEAR(spot.heading, 90.0f, 0.01f);
  EXPECT_TRUE(spot.groundFound);
  // A car there: the first lane to the right (+y when facing -x).
  makeVehicle(kCar, 95.0f, -200.0f, 90);
  // The next lane is 2 * 1.0 + 1.8 = 3.8 m over, hence y = -196.2 with x unchanged.
  onGame([&] { ok = vehicles::findSpawnSpot(kCarSize, false, spot); });
  ASSERT_TRUE(ok);
  EXPECT_NEAR(spot.position.x, 95.0f, 0.01f);
  EXPECT_NEAR(spot.position.y, -196.2f, 0.01f);
}

TEST_F(VehiclesPlacement, RoofLevelWinsOverTheStreet) {
  const float roof = plane(500, -200) + 12.0f;
  // The ped's origin stands 1 m over the surface it is on, so roof + 1 puts the player's feet on
  // the roof.
  place(me(), 500, -200, roof + 1.0f, 90);
  vehicles::SpawnSpot spot;
  bool ok = false;
  onGame([&] { ok = vehicles::findSpawnSpot(kCarSize, false, spot); });
  ASSERT_TRUE(ok);
  // Straight ahead is past the roof's edge (the street, quality 2); the spot
  // to the right, on the roof, wins.
  EXPECT_NEAR(spot.position.x, 500.0f, 0.01f);
  // The side spot has no forward part, so x stays at 500 and y moves by 0.5 + 1.0 + 1.8 = 3.3 m.
  EXPECT_NEAR(spot.position.y, -196.7f, 0.01f);
  EXPECT_NEAR(spot.groundZ, plane(500, -196.7f) + 12.0f, 0.01f);
  EXPECT_TRUE(spot.groundFound);
}

// Nothing is placed where no surface lies within reach of the player's level:
// in the air, past a roof's edge, or on water unless it is a boat.
TEST_F(VehiclesPlacement, NoSurfaceWithinReachPlacesNothing) {
  const vehicles::ModelExtents dinghy{2.5f, 1.2f, 0.5f};
  struct Case {
    const char* what;
    float x, y, z;  // the player ped's origin
    bool boat, blockRoof;
    bool ok;
    float surface, ahead;  // where the spot is when ok: its surface and x
  } cases[] = {
      {"30 m above the field", 100, -200, plane(100, -200) + 31.0f, false, false, false, 0, 0},
      {"30 m above the field, a boat", 100, -200, plane(100, -200) + 31.0f, true, false, false, 0, 0},
      {"swimming in the open sea", 7000, 0, 1.0f, false, false, false, 0, 0},
      {"swimming in the open sea, a boat", 7000, 0, 1.0f, true, false, true, 0.0f, 6995.0f},
      {"on a roof whose own spots are taken", 500, -200, plane(500, -200) + 13.0f, false, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp and TearDown are called by hand to give each case a fresh world. They come on top of
    // the pair gtest runs around the whole test, so both have to stand being repeated.
    SetUp();
    place(me(), c.x, c.y, c.z, 90);
    if (c.blockRoof)
      for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
          const float x = 500 + 6.0f * i, y = -200 + 6.0f * j;
          // Leaves out the player's own place and keeps the trucks on the roof: x 500 to 518 and y
          // -212 to -188, 19 trucks in all.
          if ((i || j) && x >= 497 && x <= 530 && y >= -215 && y <= -185)
            makeVehicle(worldvehicles::kHeavyModel, x, y);
        }
    const vehicles::ModelExtents& size = c.boat ? dinghy : kCarSize;
    vehicles::SpawnSpot spot;
    // Starts as the wrong answer, so a call that never ran can't pass.
    bool ok = !c.ok;
    onGame([&] { ok = vehicles::findSpawnSpot(size, false, spot, c.boat); });
    EXPECT_EQ(ok, c.ok) << "placed at (" << spot.position.x << ", " << spot.position.y << ", " << spot.position.z
                        << ")";
    // The spot's fields are checked when one was both expected and found. A refusal has its own
    // log line to match instead.
    if (ok && c.ok) {
      EXPECT_NEAR(spot.groundZ, c.surface, 0.01f);
      EXPECT_NEAR(spot.position.x, c.ahead, 0.01f);
      EXPECT_NEAR(spot.position.z, c.surface + size.originHeight + 0.35f, 0.01f);
    } else if (!ok) {
      // The line is counted within the case, which relies on the fresh SetUp above.
      EXPECT_EQ(logLines("spawn: no spot beside you with ground (or, for a boat, water) within 2.5 m of your level"), 1);
    }
    TearDown();
  }
}

TEST_F(VehiclesPlacement, BlockedEverywhereFails) {
  // A ring of heavy trucks around the player.
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      if (i || j) makeVehicle(worldvehicles::kHeavyModel, 100 + 6.0f * i, -200 + 6.0f * j);
  // 48 trucks at 6 m spacing, with just the player's own cell left free, leave no gap that takes a
  // 5.0 x 2.0 m car with its margin.
  vehicles::SpawnSpot spot;
  bool ok = true;
  onGame([&] { ok = vehicles::findSpawnSpot(kCarSize, false, spot); });
  EXPECT_FALSE(ok);
}

TEST_F(VehiclesPlacement, DrivingFastTriesBesideTheCarFirst) {
  const game::Entity v = car();  // at (102, -200) facing +y (heading 0)
  vehicles::SpawnSpot spot;
  bool ok = false;
  // The second argument true asks for the side spots first, as in the moving grid above.
  onGame([&] { ok = vehicles::findSpawnSpot(kCarSize, true, spot); });
  ASSERT_TRUE(ok);
  // Measured from the car and not from the player: 1.0 + 1.0 + 1.8 = 3.8 m to its right, which is
  // +x when it faces +y.
  EXPECT_NEAR(spot.position.x, 102.0f + 3.8f, 0.01f);
  EXPECT_NEAR(spot.position.y, -200.0f, 0.01f);
  EXPECT_NEAR(spot.heading, where(v).heading, 0.01f);
}

TEST_F(VehiclesPlacement, RoadSlotsAlongTheRoad) {
  std::vector<vehicles::SpawnSpot> slots;
  onGame([&] { slots = vehicles::roadSlots(game::entityCoords(me()), 90.0f, kCarSize); });
  // Nodes at 97.5, 80 and 70; the one at 100 lies 2.5 m from 97.5 and counts once.
  ASSERT_EQ(slots.size(), 21u);
  // A slot is one car length plus 1.7 m, 6.7 m for this car.
  const float step = 2 * 2.5f + 1.7f;
  const float nodes[] = {97.5f, 80.0f, 70.0f};
  // Slots go outwards from the node, ahead before behind, and one node's seven come before the
  // next node's.
  const int ks[] = {0, 1, -1, 2, -2, 3, -3};
  for (size_t i = 0; i < slots.size(); ++i) {
    // Heading 90 faces -x, so a positive k lowers x. Around the first node, k = 1 gives 97.5 - 6.7
    // = 90.8 and k = -1 gives 104.2.
    const float x = nodes[i / 7] - ks[i % 7] * step;
    EXPECT_NEAR(slots[i].position.x, x, 0.01f) << i;
    EXPECT_NEAR(slots[i].position.y, -180.0f, 0.01f) << i;
    EXPECT_NEAR(slots[i].groundZ, plane(x, -180), 0.01f) << i;
    EXPECT_NEAR(slots[i].position.z, plane(x, -180) + 0.5f + 0.35f, 0.01f) << i;
    EXPECT_NEAR(slots[i].heading, 90.0f, 0.01f) << i;  // a degrees answer, converted and back
    EXPECT_TRUE(slots[i].groundFound);
  }
}

TEST_F(VehiclesPlacement, OnTheRoadNeedsTheExperimentalSwitch) {
  // Placement 1 asks for a road slot. It stays set through all three cases, so the third shows the
  // switch overruling it.
  vehicles::spawner().placement = 1;
  struct Case {
    bool experimental, nodes;
    float x, y;
    const char* line;
  } cases[] = {
      {true, true, 97.5f, -180.0f, "spawn: on the road, 20.2 m from you"},
      {true, false, 95.0f, -200.0f, "spawn: no clear road slot nearby (or no road node from the game): placing it beside you"},
      {false, true, 95.0f, -200.0f, nullptr},
  };
  // The switch is a global, so its old value is kept here and put back after the loop.
  const bool was = ui::experimentalOptions;
  for (const Case& c : cases) {
    ui::experimentalOptions = c.experimental;
    set("no-road-nodes", c.nodes ? "0" : "1");
    vehicles::SpawnSpot spot;
    bool ok = false;
    // With the switch off the road isn't tried and nothing is said about it, which shows as no new
    // "spawn: " line. In the first case the distance logged is the root of 2.5² + 20², 20.2 m.
    const int before = logLines("spawn: ");
    onGame([&] { ok = vehicles::findSpawnSpot(kCarSize, false, spot); });
    ASSERT_TRUE(ok);
    EXPECT_NEAR(spot.position.x, c.x, 0.01f);
    EXPECT_NEAR(spot.position.y, c.y, 0.01f);
    if (c.line) EXPECT_EQ(logLines(c.line), 1) << c.line;
    else EXPECT_EQ(logLines("spawn: "), before);
  }
  ui::experimentalOptions = was;
}
}  // namespace
