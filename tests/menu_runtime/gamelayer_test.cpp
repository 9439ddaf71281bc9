// The game layer against the stand-in's world: word forms, the build table,
// the queries, the engine wrappers and the rotation units, with every native
// call recorded as the stand-in's dump lists it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "builds/buildtable.h"
#include "core/aim.h"
#include "core/clock.h"
#include "core/engine.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/listeners.h"
#include "core/story.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "story_fixture.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "testgame/world_population.h"
#include "ui/tick.h"
#include "world_natives.h"

using worldfx::count;
using worldfx::floatWord;

// The stand-in's world table (its header names the stand-in's own context type).
struct NativeContext;
namespace worldtable {
// The context type stays incomplete here; gameProjection casts its own NativeCallContext to it for
// the call.
bool native(uint64_t id, NativeContext* ctx);
int configure(const std::string& key, const std::string& value);
void reset();
}  // namespace worldtable

namespace {
constexpr uint64_t kExists = 0xD1F0E9882BD42914ull;
constexpr uint64_t kModel = 0x6DEF2C9A2589560Cull;
constexpr uint64_t kCoords = 0x6C660BB25792A0F9ull;
constexpr uint64_t kSetCoords = 0xF9F5FD94F97BC258ull;
constexpr uint64_t kSetAccuracy = 0xE2B62149851047A3ull;
constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ull;
constexpr uint64_t kDeletePed = 0x066C9A3A33F10EBFull;
constexpr uint64_t kRequestModel = 0x9DB903CF05D701C5ull;
constexpr uint64_t kHasModelLoaded = 0x622A2E49ED7C4747ull;
constexpr uint64_t kGroundZ = 0x9CE61954D5D63565ull;
constexpr uint64_t kNearbyPeds = 0x8173B594DC070A03ull;
constexpr uint64_t kNearbyVehicles = 0x05DEF27D30079634ull;
constexpr uint64_t kClosestPed = 0x58807E9B3CC54789ull;
constexpr uint64_t kClosestVehicle = 0xC9BAE7E4AD0BA2FCull;
constexpr uint64_t kScreen = 0x3374F13934AF2850ull;
constexpr uint64_t kAbility = 0xC94D0257389DD3F2ull;
constexpr uint64_t kMovement = 0x65042FA8B2635EFFull;
constexpr uint64_t kRange = 0x4DC1B684C39F98B8ull;
constexpr uint64_t kLoss = 0x67DC25B5F8FC46F8ull;
constexpr uint64_t kAttributes = 0xF86A1FE660886B8Cull;
constexpr uint64_t kCombatFloat = 0xBE1267E300BE4B4Eull;
constexpr uint64_t kWeaponGroup = 0xAE6600DA1235EB35ull;
constexpr uint64_t kRemoveBlip = 0xB8555AB50D3C3625ull;
constexpr uint64_t kGiveLoadout = 0x338DA2FB7665FB50ull;
constexpr uint64_t kUnused = 0x0123456789ABCDEFull;  // no native has this id

// ASSERT leaves only this helper: a refused key fails the test under its name, but the calling
// test still runs on with the setting unchanged.
void set(const char* key, const char* value) { ASSERT_EQ(worldtable::configure(key, value), 1) << key; }

// Runs fn on the game thread inside a script; fails the test when it did not finish.
void onGame(std::function<void()> fn, int limit = 400) { ASSERT_GE(menufx::onGame(std::move(fn), limit), 0); }

// Places an entity relative to the player, at the player's height. Model 0 means a default: 0x1111
// for a ped, 0x2222 for any other kind. The w value is stored as the fourth float of the position,
// which the vector test sets to 7 to tell it from the usual 1.
game::Entity make(entities::Kind kind, float dx, float dy, uint64_t model = 0, float w = 1.0f) {
  float p[4];
  entities::position(world::player(), p);
  const float at[3] = {p[0] + dx, p[1] + dy, p[2]};
  const world::Entity e = entities::create(kind, model ? model : kind == entities::kPed ? 0x1111 : 0x2222, at, 0, w);
  return {e.a, e.b};
}
void setState(const game::Entity& e, std::function<void(entities::State&)> fn) {
  ASSERT_TRUE(entities::with({e.a, e.b}, fn));
}
game::Entity player() {
  const world::Entity p = world::player();
  return {p.a, p.b};
}

// Bindings are made once for the suite, while world, settings and engine state go back to their
// start before each test. A test that changes anything SetUp does not reset, such as listeners or
// story state, has to undo it itself.
struct GameLayer : ::testing::Test {
  static void SetUpTestSuite() {
    menufx::setUp();
    worldfx::bind();
    // The projection native stays unbound for the whole program: the own
    // projection is what is measured (the presence list keeps its answer).
    worldfx::drop(kScreen);
    fixture::onFrame = [] { world::setFrame(world::frame() + 1); };
  }
  void SetUp() override {
    entities::resetAll();
    worldtable::reset();
    game::resetAim();
    game::resetProjection();
    engine::clearGunCache();
    // A test that overrides the table passes the address of a local; clearing it here covers a
    // test that ended before its own cleanup.
    engine::overrideBuildTable(nullptr);
    // Cleared last, so the counts a test reads start after the resets above.
    worldfx::clear();
  }
};

// ---- forms ----

TEST_F(GameLayer, IntAndFloatArgumentsKeepTheHighHalfZero) {
  const game::Entity ped = make(entities::kPed, 3, 0);
  onGame([&] {
    // Widening -1 with its sign would fill all 64 bits. The expected word is 0xFFFFFFFF, and for
    // the float -1.0 it is the bit pattern 0xBF800000, both with a zero high half.
    game::invokeNative(kSetAccuracy, ped, int32_t(-1));
    game::invokeNative(kSetHeading, ped, -1.0f);
  });
  EXPECT_EQ(worldfx::lastWords(kSetAccuracy), (std::vector<uint64_t>{ped.a, ped.b, 0xFFFFFFFFull}));
  EXPECT_EQ(worldfx::lastWords(kSetHeading), (std::vector<uint64_t>{ped.a, ped.b, 0xBF800000ull}));
  float heading = 0;
  entities::with({ped.a, ped.b}, [&](entities::State& s) { heading = s.heading; });
  EXPECT_EQ(heading, -1.0f);
}

TEST_F(GameLayer, AVectorFromTheGameKeepsItsFourthFloat) {
  const game::Entity from = make(entities::kPed, 3, 0, 0, 7.0f);
  const game::Entity to = make(entities::kPed, 5, 0);
  game::Vector3 got{};
  onGame([&] {
    got = game::entityCoords(from);
    game::setEntityCoords(to, got);
  });
  EXPECT_EQ(got.w, 7.0f);
  // Words 0 and 1 are the handle. The vector follows packed two floats to a word: x low and y high
  // in word 2, z low and w high in word 3.
  const std::vector<uint64_t> w = worldfx::lastWords(kSetCoords);
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[3] >> 32, floatWord(7.0f));
  EXPECT_EQ(w[3] & 0xFFFFFFFFull, floatWord(got.z));
  // A vector made by hand has a fourth float of zero, so comparing the whole of word 3 with z
  // alone also checks the high half.
  onGame([&] { game::setEntityCoords(to, game::makeVector3(1, 2, 3)); });
  const std::vector<uint64_t> m = worldfx::lastWords(kSetCoords);
  ASSERT_GE(m.size(), 4u);
  EXPECT_EQ(m[2], floatWord(1) | (floatWord(2) << 32));
  EXPECT_EQ(m[3], floatWord(3));
}

TEST_F(GameLayer, PresenceIsAskedOncePerId) {
  // Bound after the first answer: still absent. Unbound after it: still present.
  bool lacking = true, present = false;
  onGame([&] { lacking = game::hasNative(kUnused); });
  // The plus sign turns the captureless lambda into a plain function pointer, which can then be
  // cast to void*.
  natives::setHandler(kUnused, (void*)+[](NativeCallContext*) {});
  // The earlier answer is carried along with "or", so a true from either question fails the test.
  onGame([&] { lacking = lacking || game::hasNative(kUnused); });
  natives::setHandler(kUnused, nullptr);
  EXPECT_FALSE(lacking);
  const uint64_t kHeading = 0x91D0AAF83DCF226Aull;
  onGame([&] { present = game::hasNative(kHeading); });
  worldfx::drop(kHeading);
  onGame([&] { present = present && game::hasNative(kHeading); });
  // Puts the native back for the tests that follow, as SetUp does not bind anything.
  worldfx::restore(kHeading);
  EXPECT_TRUE(present);
}

TEST_F(GameLayer, CallsOffTheScriptThreadReadZero) {
  // The results start at non-zero values, so the zeros expected below must have been written by
  // the calls.
  game::Entity onThread, off{1, 1};
  bool exists = true;
  uint64_t model = 1;
  // A real handle is fetched on the script thread first. The false and the 0 read on the other
  // thread then come from the thread and not from a bad handle.
  onGame([&] { onThread = game::playerPed(); });
  std::thread t([&] {
    off = game::playerPed();
    // The raw sequence is init with the id, then the arguments in order, then the call; it is
    // spelled out here to test the layer under the wrappers.
    hookapi::nativeInit(kExists);
    hookapi::nativePush64(onThread.a);
    hookapi::nativePush64(onThread.b);
    exists = game::readBool(game::call());
    model = game::entityModel(onThread);
  });
  // Joined before the results are read, since the thread writes them through references to these
  // locals.
  t.join();
  EXPECT_EQ(onThread, player());
  EXPECT_TRUE(off.zero());
  EXPECT_FALSE(exists);
  EXPECT_EQ(model, 0u);
}

TEST_F(GameLayer, EntityTextForms) {
  // The file form pads each half to 16 hex digits, which makes 16 + 1 + 16 = 33 characters; the
  // log form drops the leading zeros.
  const game::Entity e{0xAB, 0xCD1};
  EXPECT_EQ(game::entityFileText(e), "00000000000000AB:0000000000000CD1");
  EXPECT_EQ(game::entityLogText(e), "AB:CD1");
  game::Entity back;
  ASSERT_TRUE(game::readEntityText(game::entityFileText(e).c_str(), true, &back));
  EXPECT_EQ(back, e);
  struct Case {
    const char* text;
    bool exact, ok;
  } cases[] = {
      {"00000000000000AB-0000000000000CD1", true, false},   // no colon at index 16
      {"00000000000000AB-0000000000000CD1", false, false},
      {"0000000000000AB:00000000000000CD1", true, false},   // colon one early
      {"00000000000000AB:0000000000000CD1x", true, false},  // 34 characters
      {"00000000000000AB:0000000000000CD1x", false, true},  // the bodyguard list takes more
      {"00000000000000AB:0000000000000CD", true, false},    // 32 characters
  };
  // With exact set, the text must be just 33 characters long. Without it a tail is accepted, but
  // the colon must still stand at index 16.
  for (const Case& c : cases) {
    game::Entity out;
    EXPECT_EQ(game::readEntityText(c.text, c.exact, &out), c.ok) << c.text << " exact " << c.exact;
    if (c.ok) EXPECT_EQ(out, e) << c.text;
  }
}

// ---- build table ----

TEST_F(GameLayer, TheKnownBuildHasItsTable) {
  const uint64_t m = harness::mark();
  const engine::BuildTable* t = nullptr;
  onGame([&] { t = engine::buildTable(); });
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->buildId, 0x6AF783D4u);
  EXPECT_STREQ(t->name, "Xbox Series 1.0.2.1");
  EXPECT_EQ(t->combatAttributes[34], 113);
  EXPECT_EQ(t->combatFloats[10], 69);
  EXPECT_EQ(t->downedHealth, 20);
  EXPECT_EQ(t->ragdollHealthCeiling, 100);
  // Counts only lines logged since the mark, so output of earlier tests has no effect.
  EXPECT_EQ(menufx::countMenuLines(m, "has no table"), 0);
}

TEST_F(GameLayer, AMissingEntrySkipsExactlyItsCall) {
  engine::BuildTable t;
  // Starts from the real table and blanks single entries with -1, the value for "no number in this
  // build".
  engine::makeXboxSeries1021Table(t);
  t.combatAbility[2] = -1;
  t.combatAttributes[5] = -1;
  t.combatFloats[3] = -1;
  engine::overrideBuildTable(&t);
  const game::Entity ped = make(entities::kPed, 3, 0);
  engine::CombatProfile p;
  p.ability = 2;
  p.movement = 1;
  p.range = 3;
  p.targetLossResponse = 2;
  p.attributesOn = {0, 5, 34};
  p.attributesOff = {1, 0};
  p.floats = {{3, 1.5f}, {10, 0.25f}};
  // On-slots 0, 5 and 34 map to 7, -1 and 113, so slot 5 makes no call. Off-slots 1 and 0 map to 8
  // and 7. That leaves four attribute calls, and of the two floats only slot 10, mapped to 69, is
  // sent.
  onGame([&] { engine::applyCombatProfile(ped, p); });
  // The override points at the local table, so it is taken out before the table goes out of scope.
  engine::overrideBuildTable(nullptr);
  EXPECT_EQ(count(kAbility), 0);
  EXPECT_EQ(worldfx::order(), (std::vector<uint64_t>{kMovement, kRange, kLoss, kAttributes, kAttributes,
                                                      kAttributes, kAttributes, kCombatFloat}));
  // Words 2 and 3 are the attribute number and the on/off flag; the handle in words 0 and 1 is
  // left out.
  std::vector<std::vector<uint64_t>> attrs;
  for (const worldfx::Call& c : worldfx::calls())
    if (c.id == kAttributes) attrs.push_back({c.words[2], c.words[3]});
  // On-list then off-list; slot 0 in both ends switched off.
  EXPECT_EQ(attrs, (std::vector<std::vector<uint64_t>>{{7, 1}, {113, 1}, {8, 0}, {7, 0}}));
  EXPECT_EQ(worldfx::lastWords(kCombatFloat), (std::vector<uint64_t>{ped.a, ped.b, 69, floatWord(0.25f)}));
  EXPECT_EQ(worldfx::lastWords(kMovement), (std::vector<uint64_t>{ped.a, ped.b, 1}));
}

// ---- queries ----

TEST_F(GameLayer, TheZeroHandleMakesNoExistenceOrModelCall) {
  bool exists = true;
  uint64_t model = 1;
  onGame([&] {
    exists = game::entityExists({});
    model = game::entityModel({});
    // Unlike the other two queries, coordinates are asked for even with a zero handle, which is
    // the one call counted below.
    game::entityCoords({});
  });
  EXPECT_FALSE(exists);
  EXPECT_EQ(model, 0u);
  EXPECT_EQ(count(kExists), 0);
  EXPECT_EQ(count(kModel), 0);
  EXPECT_EQ(count(kCoords), 1);
  // The same query with a real handle shows that the 0 above came from the zero handle.
  onGame([&] { model = game::entityModel(player()); });
  EXPECT_EQ(model, entities::kPlayerModel);
}

TEST_F(GameLayer, DeleteNeverTakesThePlayersPed) {
  game::Entity me = player();
  // No entity was made with this handle. Deleting it counts as success and zeroes the handle,
  // without reaching the delete native.
  game::Entity gone{0x51000000000099ull, 0x51000000000099ull ^ 0x5EED};
  game::Entity ped = make(entities::kPed, 3, 0);
  // Deleting zeroes the caller's handle, so a copy is kept to ask the world whether the ped is
  // gone.
  const game::Entity pedWas = ped;
  bool meGone = true, goneGone = false, pedGone = false;
  onGame([&] {
    meGone = game::deleteEntity(me);
    goneGone = game::deleteEntity(gone);
    pedGone = game::deleteEntity(ped);
  });
  EXPECT_FALSE(meGone);
  EXPECT_EQ(me, player());
  EXPECT_TRUE(entities::exists({me.a, me.b}));
  EXPECT_TRUE(goneGone);
  EXPECT_TRUE(gone.zero());
  EXPECT_TRUE(pedGone);
  EXPECT_TRUE(ped.zero());
  EXPECT_FALSE(entities::exists({pedWas.a, pedWas.b}));
  EXPECT_EQ(count(kDeletePed), 1);
}

TEST_F(GameLayer, LoadModelAsksAndWaits) {
  set("model-frames", "100000");
  bool loaded = true;
  // A time limit of 0 still makes one request and one check before giving up; there is no wait in
  // between.
  onGame([&] { loaded = game::loadModel(0x1111, 0); });
  EXPECT_FALSE(loaded);
  EXPECT_EQ(count(kRequestModel), 1);
  EXPECT_EQ(count(kHasModelLoaded), 1);

  worldfx::clear();
  // The script limit is far above the default 400 because this load goes through its whole time of
  // waiting.
  onGame([&] { loaded = game::loadModel(0x1111, 1000); }, 1000000);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(count(kRequestModel), 21);  // the first, then one after each of 20 waits
  EXPECT_EQ(count(kHasModelLoaded), 21);

  // Drops the endless loading time, then a short one is set. A model not asked for before is used,
  // so nothing from the earlier requests can help it.
  worldtable::reset();
  set("model-frames", "2");
  worldfx::clear();
  onGame([&] { loaded = game::loadModel(0x2222, 1000); }, 1000000);
  EXPECT_TRUE(loaded);
  // Fewer than the full 21 requests shows that the loop ended when the model arrived.
  EXPECT_LT(count(kRequestModel), 21);
}

TEST_F(GameLayer, GroundIsProbedFromAThousandMetres) {
  float z = -1;
  bool found = false;
  // The given height of -50 lies below the ground and is not used for the probe; word 1 of the
  // call carries 1000 in its place.
  onGame([&] { found = game::groundZ(game::makeVector3(110, -190, -50), &z); });
  EXPECT_TRUE(found);
  EXPECT_NEAR(z, 29.0f + 0.1f + 0.2f, 1e-4);
  const std::vector<uint64_t> w = worldfx::lastWords(kGroundZ);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[1] & 0xFFFFFFFFull, floatWord(1000.0f));
}

// A put-down's surface: probed from the point's own height, so the street
// under the stand-in's roof (x 497-530) and the lake's surface over its bed
// (x 600-700: bed 20, surface 27), never what is over the point.
TEST_F(GameLayer, TheSurfaceBelowIsTheFirstGroundUnderThePointOrTheWaterOverIt) {
  // This is 33.05, and the roof lies 12 higher at 45.05. A point at height 40 is therefore between
  // the two and must get the street, while one at 60 gets the roof.
  const float street = 29.0f + 0.01f * 405.0f;  // the plane at 505, -200
  struct Case {
    const char* what;
    float x, y, z;
    bool found;
    float surface;
    bool water;
  } cases[] = {
      {"the plane", 110, -190, 40, true, 29.3f, false},
      {"the plane, from below it", 110, -190, 20, false, 0, false},
      {"over the roof", 505, -200, 60, true, street + 12.0f, false},
      {"under the roof", 505, -200, 40, true, street, false},
      {"under the street under the roof", 505, -200, street - 1.0f, false, 0, false},
      {"over the lake", 650, -200, 60, true, 27.0f, true},
      {"just over the lake's surface", 650, -200, 27.0f, true, 27.0f, true},
      {"under the lake's surface", 650, -200, 24, true, 20.0f, false},
      {"over a seabed with no surface", 3200, 0, 10, true, -3.0f, false},
      {"over the open sea, no ground", 7000, 0, 50, true, 0.0f, true},
      {"under the open sea's surface", 7000, 0, -5, false, 0, false},
      {"off the map", 20000, 0, 50, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float z = -1234;
    // Starts as the opposite of the expected flag, so a flag that was not written shows up as a
    // mismatch.
    bool water = !c.water, found = false;
    onGame([&] { found = game::surfaceBelow(game::makeVector3(c.x, c.y, c.z), &z, &water); });
    EXPECT_EQ(found, c.found);
    if (c.found) {
      EXPECT_NEAR(z, c.surface, 1e-4);
      EXPECT_EQ(water, c.water);
    } else {
      // When nothing is found the caller's height must keep its old value, so the return value has
      // to be checked before the height is used.
      EXPECT_EQ(z, -1234) << "left alone";
    }
    const std::vector<uint64_t> w = worldfx::lastWords(kGroundZ);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1] & 0xFFFFFFFFull, floatWord(c.z)) << "probed from the point's own height";
  }
}

TEST_F(GameLayer, NearbyPedsByTheArrayOrByProbes) {
  make(entities::kPed, 4, 0);
  make(entities::kPed, 0, 2);
  // A vehicle in range that must not be counted among the two peds.
  make(entities::kVehicle, 1, 1);
  struct Case {
    const char* what;
    const char* countSetting;
    const char* unreadable;
    size_t found;
    bool probes;
  } cases[] = {
      {"the array as it is", "-1", "0", 2, false},
      {"an empty array ends the search", "0", "0", 0, false},
      {"513 entries are not believed", "513", "0", 2, true},
      {"an unreadable array", "-1", "1", 2, true},
  };
  // A count of 0 is a valid answer and ends the search, while 513 or an unreadable array counts as
  // no answer and leads to probes. Both routes must find the same two peds.
  for (const Case& c : cases) {
    set("nearby-count", c.countSetting);
    set("nearby-unreadable", c.unreadable);
    worldfx::clear();
    std::vector<game::Entity> got;
    onGame([&] { got = game::nearbyPeds(20, 10); });
    EXPECT_EQ(got.size(), c.found) << c.what;
    // The array is asked for once in each case, also when the probes take over afterwards.
    EXPECT_EQ(count(kNearbyPeds), 1) << c.what;
    EXPECT_EQ(count(kClosestPed) > 0, c.probes) << c.what;
    for (const game::Entity& e : got) EXPECT_NE(e, player()) << c.what;
  }
}

TEST_F(GameLayer, ProbesStopAtMostAndGiveTheNearestFirst) {
  // Probe -1 (at the player) finds a, probe 0 (+x) b, probe 1 (45 degrees) c;
  // d would be found by probe 2.
  const game::Entity a = make(entities::kPed, 1, 0);
  const game::Entity b = make(entities::kPed, 6.5f, 0);
  const game::Entity c = make(entities::kPed, 4.0f, 4.4f);
  make(entities::kPed, 0, 6);
  set("nearby-count", "513");
  std::vector<game::Entity> got;
  // Distances are 1 for a, 6.5 for b and about 5.95 for c. Probing finds them in the order a, b,
  // c, so the result has to be sorted to put c before b.
  onGame([&] { got = game::nearbyPeds(10, 3); });
  ASSERT_EQ(got.size(), 3u);
  // Three results are wanted and three probes gave them, so the search stops without reaching the
  // fourth ped.
  EXPECT_EQ(count(kClosestPed), 3);
  EXPECT_EQ(got[0], a);
  EXPECT_EQ(got[1], c);  // sqrt(16 + 19.36) < 6.5
  EXPECT_EQ(got[2], b);
}

TEST_F(GameLayer, NearbyVehiclesLeaveOutTheOwnOne) {
  const game::Entity own = make(entities::kVehicle, 2, 0);
  const game::Entity other = make(entities::kVehicle, -3, 0);
  bool in = false;
  // Seat -1 is the driver's. The player must really sit in the vehicle for it to count as the own
  // one.
  onGame([&] { in = engine::putIntoVehicle(player(), own, -1); });
  ASSERT_TRUE(in);
  // The own vehicle has to be left out by both routes, so each is forced in turn.
  for (bool byArray : {true, false}) {
    set("nearby-unreadable", byArray ? "0" : "1");
    worldfx::clear();
    std::vector<game::Entity> got;
    onGame([&] { got = game::nearbyVehicles(20, 10); });
    EXPECT_EQ(got, (std::vector<game::Entity>{other})) << (byArray ? "array" : "probes");
    EXPECT_EQ(count(kClosestVehicle) > 0, !byArray);
  }
  // On foot, far from any vehicle: probes find nothing and list no zero handle.
  entities::resetAll();
  // Starts with a made-up entry, so an empty list can only come from the search itself.
  std::vector<game::Entity> got{{1, 1}};
  worldfx::clear();
  onGame([&] { got = game::nearbyVehicles(20, 10); });
  EXPECT_TRUE(got.empty());
  // The probes still run here, since resetting the entities leaves the unreadable setting on. One
  // probe at the player and eight around at 45 degree steps make nine.
  EXPECT_EQ(count(kClosestVehicle), 9);
}

// The stand-in's own answer for a point, called straight.
bool gameProjection(const game::Vector3& p, float* x, float* y) {
  uint64_t args[4];
  // The vector's 16 bytes fill the first two argument words; the two output addresses take the
  // next two.
  memcpy(args, &p, 16);
  alignas(16) float sx[4] = {}, sy[4] = {};
  args[2] = (uint64_t)(uintptr_t)sx;
  args[3] = (uint64_t)(uintptr_t)sy;
  uint64_t results[4] = {};
  NativeCallContext ctx{args, results, 4, 0};
  worldtable::native(kScreen, (NativeContext*)&ctx);
  *x = sx[0];
  *y = sy[0];
  return results[0] != 0;
}

TEST_F(GameLayer, TheOwnProjectionAgreesWithTheGamesWithinAPixel) {
  const game::Vector3 points[] = {
      game::makeVector3(100, -200, 30.4f), game::makeVector3(95, -198, 31),
      game::makeVector3(90, -203, 29), game::makeVector3(80, -190, 35),
  };
  for (const game::Vector3& p : points) {
    float gx = -1, gy = -1, mx = -1, my = -1;
    ASSERT_TRUE(gameProjection(p, &gx, &gy));
    bool on = false;
    onGame([&] { on = game::worldToScreen(p, &mx, &my); });
    EXPECT_TRUE(on);
    // Both projections give fractions of the screen, so they are scaled to 1920 by 1080 to make
    // the tolerance one pixel.
    EXPECT_NEAR(mx * 1920, gx * 1920, 1.0) << p.x << " " << p.y << " " << p.z;
    EXPECT_NEAR(my * 1080, gy * 1080, 1.0) << p.x << " " << p.y << " " << p.z;
  }
  // The unbound native was not tried: the agreement is that of the menu's own projection.
  EXPECT_EQ(count(kScreen), 0);
}

// The own projection takes the window's aspect as the UI measured it: on a
// 21:9 and a 4:3 window it agrees with the game's as on a 16:9 one.
TEST_F(GameLayer, TheOwnProjectionFollowsTheWindowsAspect) {
  struct Size {
    int w, h;
    const char* screen;
  } sizes[] = {{2560, 1080, "2560x1080"}, {1024, 768, "1024x768"}};
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"GameLayerAspect";
  RegisterClassW(&wc);
  const game::Vector3 points[] = {game::makeVector3(100, -200, 30.4f), game::makeVector3(95, -198, 31),
                                  game::makeVector3(97, -201, 30)};
  for (const Size& s : sizes) {
    // A popup window has no border or title, so its client area is as large as the size asked for.
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"game", WS_POPUP | WS_VISIBLE, 0, 0, s.w, s.h, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ASSERT_NE(w, nullptr);
    RECT rc{};
    GetClientRect(w, &rc);
    // The system may limit a window's size. Checking first makes that fail here and not as a
    // puzzling projection error.
    ASSERT_EQ(rc.right, s.w) << "the window kept its size";
    set("screen", s.screen);
    ui::resetTick();
    onGame([] { ui::tick(1.0, 0.016f); });  // the UI measures the window
    EXPECT_FLOAT_EQ(ui::aspect(), (float)s.w / (float)s.h);
    for (const game::Vector3& p : points) {
      float gx = -1, gy = -1, mx = -1, my = -1;
      ASSERT_TRUE(gameProjection(p, &gx, &gy)) << s.screen << ": " << p.x << " " << p.y << " " << p.z;
      bool on = false;
      onGame([&] { on = game::worldToScreen(p, &mx, &my); });
      EXPECT_TRUE(on);
      EXPECT_NEAR(mx * (float)s.w, gx * (float)s.w, 1.0) << s.screen << ": " << p.x << " " << p.y << " " << p.z;
      EXPECT_NEAR(my * (float)s.h, gy * (float)s.h, 1.0) << s.screen << ": " << p.x << " " << p.y << " " << p.z;
    }
    DestroyWindow(w);
  }
  // Drops what was measured from the last window, which no longer exists, so later tests do not
  // inherit its 4:3 aspect.
  ui::resetTick();
}

TEST_F(GameLayer, APointBehindTheCameraLeavesXAndYAlone) {
  float x = 0.25f, y = 0.75f;
  bool on = true;
  // The points the other projection tests see have x from 80 to 100; at 110 this one is behind the
  // camera. The outputs must keep 0.25 and 0.75.
  onGame([&] { on = game::worldToScreen(game::makeVector3(110, -200, 31), &x, &y); });
  EXPECT_FALSE(on);
  EXPECT_EQ(x, 0.25f);
  EXPECT_EQ(y, 0.75f);
}

TEST_F(GameLayer, AFieldOfViewOutsideOneTo170IsFifty) {
  const game::Vector3 p = game::makeVector3(95, -198, 31);
  // Returns both coordinates as a pair, so two fields of view can be compared exactly.
  auto project = [&](const char* fov) {
    set("cam-fov", fov);
    float x = -1, y = -1;
    onGame([&] { game::worldToScreen(p, &x, &y); });
    return std::make_pair(x, y);
  };
  const auto fifty = project("50");
  EXPECT_EQ(project("0"), fifty);
  EXPECT_EQ(project("180"), fifty);
  // A field of view inside the range does change the result, which shows that the setting is read
  // at all.
  EXPECT_NE(project("60"), fifty);
}

// ---- engine wrappers ----

TEST_F(GameLayer, IncapacitatedAndDownedByHealth) {
  struct Case {
    int health, maxHealth;
    bool ragdoll, dead;
    bool incapacitated, deadOrDowned;
  } cases[] = {
      {50, 200, true, false, true, false},    // ragdolling at or below the ceiling
      {150, 200, true, false, false, false},  // above the ceiling
      {50, 200, false, false, false, false},
      {15, 200, false, false, true, true},    // downed by health, not dead to the game
      {15, 50, false, false, true, false},    // small maximum: follows IS_ENTITY_DEAD
      {15, 50, false, true, true, true},
      {20, 61, false, false, true, true},     // ends included
      {20, 60, false, false, true, false},
      {180, 200, false, true, true, true},
  };
  // The table's limits are 20 for downed health and 100 for the ragdoll ceiling. Health 20 of 61
  // is dead or downed but 20 of 60 is not, since health alone decides only when the maximum is
  // above 60; incapacitated is true for both.
  for (const Case& c : cases) {
    const game::Entity ped = make(entities::kPed, 3, 0);
    setState(ped, [&](entities::State& s) {
      s.health = c.health;
      s.maxHealth = c.maxHealth;
      s.ragdoll = c.ragdoll;
      s.dead = c.dead;
    });
    // Both start as the opposite of what is expected, so an answer that never arrives fails the
    // case.
    bool inc = !c.incapacitated, dod = !c.deadOrDowned;
    onGame([&] {
      inc = engine::isIncapacitated(ped);
      dod = engine::isDeadOrDowned(ped);
    });
    EXPECT_EQ(inc, c.incapacitated) << c.health << "/" << c.maxHealth << " ragdoll " << c.ragdoll;
    EXPECT_EQ(dod, c.deadOrDowned) << c.health << "/" << c.maxHealth << " dead " << c.dead;
  }
  bool gone = false;
  // A handle with no entity behind it counts as incapacitated, so a caller does not wait for a ped
  // that is gone.
  onGame([&] { gone = engine::isIncapacitated({0x51000000000077ull, 0x51000000000077ull ^ 0x5EED}); });
  EXPECT_TRUE(gone);
}

TEST_F(GameLayer, GunClassesAreCachedUpTo256) {
  bool unarmed = true, pistol = false, knife = true, grenade = true;
  onGame([&] {
    unarmed = engine::isGun(0x5595784F);
    pistol = engine::isGun(0x1B06D571);
    // Asked a second time to show that the answer comes from the cache: the five questions here
    // make only three native calls.
    pistol = pistol && engine::isGun(0x1B06D571);
    knife = engine::isGun(0x99B507EA);
    grenade = engine::isGun(0x93E220BD);
  });
  EXPECT_FALSE(unarmed);
  EXPECT_TRUE(pistol);
  EXPECT_FALSE(knife);
  EXPECT_FALSE(grenade);
  EXPECT_EQ(count(kWeaponGroup), 3);
  EXPECT_NE(util::joaat("GROUP_MELEE"), 0u);

  // 3 cached; 253 more fill the cache; the 257th is asked every time.
  worldfx::clear();
  bool unknown = false;
  onGame([&] {
    // Together with the 3 entries from above, these 253 reach the limit of 256 exactly.
    for (uint32_t h = 1; h <= 253; ++h) engine::isGun(0x70000000u + h);
    engine::isGun(0x70000001u);
    unknown = engine::isGun(0x7FFFFFFFu);
    engine::isGun(0x7FFFFFFFu);
  });
  EXPECT_TRUE(unknown);  // a group the list does not hold is a gun
  // The 253 new weapons cost one call each and the repeated 0x70000001 none. 0x7FFFFFFF no longer
  // fits and is asked both times, which adds 2.
  EXPECT_EQ(count(kWeaponGroup), 253 + 2);
}

TEST_F(GameLayer, BlipSlots) {
  const game::Entity ped = make(entities::kPed, 3, 0);
  int slot = 0, second = 0;
  bool exists = false;
  onGame([&] {
    slot = engine::addBlipForCoords({1, 2, 3}, 0x1234);
    // Keeps the first handle, because attaching may replace the value in slot.
    second = slot;
    exists = engine::blipExists(slot);
  });
  ASSERT_NE(slot, 0);
  EXPECT_TRUE(exists);
  // With 0 or -1 as the game's answer, the call still reports success and the caller keeps its old
  // handle; an unusable value must not overwrite it.
  for (const char* answer : {"0", "-1"}) {
    set("blip-attach", answer);
    bool attached = false;
    onGame([&] { attached = engine::attachBlipToEntity(&slot, ped); });
    EXPECT_EQ(slot, second) << answer;
    EXPECT_TRUE(attached) << answer;
  }
  set("blip-attach", "1");
  // A usable answer replaces the handle through the pointer.
  onGame([&] { engine::attachBlipToEntity(&slot, ped); });
  EXPECT_NE(slot, second);
  EXPECT_NE(slot, 0);

  worldfx::clear();
  onGame([&] {
    engine::removeBlip(&slot);
    exists = engine::blipExists(second);
  });
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(count(kRemoveBlip), 1);
  // The first removal set the slot to 0, and a zero slot makes no native call, so removing twice
  // is harmless.
  onGame([&] { engine::removeBlip(&slot); });
  EXPECT_EQ(count(kRemoveBlip), 1);
}

TEST_F(GameLayer, LoadoutsOnlyForTheFourIndexes) {
  const game::Entity ped = make(entities::kPed, 3, 0);
  onGame([&] {
    // Valid indexes are 0 to 3, so 4 and -1 lie just outside on each side. The third call has a
    // valid index but a zero handle.
    engine::giveCheatLoadout(ped, 4);
    engine::giveCheatLoadout(ped, -1);
    game::giveCheatLoadout({}, 0);
  });
  EXPECT_EQ(count(kGiveLoadout), 0);
  onGame([&] { engine::giveCheatLoadout(ped, 1); });
  EXPECT_EQ(worldfx::lastWords(kGiveLoadout),
            (std::vector<uint64_t>{ped.a, ped.b, util::joaat("LOADOUT_CHEAT_GUNSLINGER_WEAPONS"), util::joaat("loadout")}));
  EXPECT_EQ(engine::loadoutCount(), 4);
  EXPECT_STREQ(engine::loadoutLabels()[3], "Stealth");
}

// The one rule of every target list, case by case: the player's own are
// spared, a stranger and a stranger's car are not; the story ped kept hidden
// in another body and a stowed vehicle are in no list of what is around.
game::Entity g_guard, g_stowed;
TEST_F(GameLayer, TheSparedAreThePlayersOwn) {
  custody::reset();
  worldpop::reset();
  // Seats are numbered from -1 for the driver while the list starts at 0, hence the shift by one:
  // seat 2 is stored at index 3.
  auto seat = [](const game::Entity& v, int s, const game::Entity& p) {
    setState(v, [&](entities::State& st) { st.seats[s + 1] = {p.a, p.b}; });
  };
  g_guard = make(entities::kPed, 5, 0);
  g_stowed = make(entities::kVehicle, 0, 0);
  // 25 below the player is still inside the search radius of 60 used later, so distance cannot be
  // why it is missing from the list.
  setState(g_stowed, [](entities::State& st) { st.pos[2] -= 25; });
  // The listeners read the guard and the stowed car from globals because these lambdas capture
  // nothing.
  game::listeners().isOwnPed.add([](const game::Entity& e) { return e == g_guard; });
  game::listeners().isStowed.add([](const game::Entity& e) { return e == g_stowed; });
  const game::Entity mine = make(entities::kVehicle, 2, 0), rider = make(entities::kPed, 2, 1);
  seat(mine, -1, player());
  seat(mine, 2, rider);
  const game::Entity last = make(entities::kVehicle, -6, 0);
  // The car just left is spared although nobody sits in it; the world only has to report it as the
  // last vehicle.
  worldpop::setLastVehicle({last.a, last.b});
  const world::Entity l = custody::bringIn(custody::kLucia);
  const game::Entity lucia{l.a, l.b}, luciasCar = make(entities::kVehicle, 8, 0), guardsCar = make(entities::kVehicle, 9, 0);
  seat(luciasCar, 1, lucia);
  seat(guardsCar, -1, g_guard);
  const game::Entity stranger = make(entities::kPed, 12, 0), strangersCar = make(entities::kVehicle, 14, 0),
                     driver = make(entities::kPed, 14, 0);
  seat(strangersCar, -1, driver);
  struct Case {
    const char* what;
    game::Entity e;
    bool spared;
  } cases[] = {
      {"the player", player(), true},         {"Lucia", lucia, true},
      {"a guard", g_guard, true},             {"a rider of the player's car", rider, true},
      {"the player's car", mine, true},       {"the car just left", last, true},
      {"a car Lucia sits in", luciasCar, true}, {"a car a guard drives", guardsCar, true},
      {"the stowed car", g_stowed, true},     {"a stranger", stranger, false},
      {"a stranger's car", strangersCar, false}, {"its driver", driver, false},
      {"the zero handle", {}, false},
  };
  for (const Case& c : cases) {
    bool spared = !c.spared;
    onGame([&] { spared = game::isSpared(c.e); });
    EXPECT_EQ(spared, c.spared) << c.what;
  }
  // In another body: the story ped kept hidden where it stood.
  const game::Entity story = player(), body = make(entities::kPed, 0, 0);
  // The player's handle now names another body while the story ped stays in the world. The story
  // state must name that ped, or it would look like any stranger.
  world::setPlayer({body.a, body.b});
  game::storyState().loaded = true;
  game::storyState().away = true;
  game::storyState().originalPed = story;
  bool spared = false, unlisted = false;
  std::vector<game::Entity> peds, vehicles;
  onGame([&] {
    spared = game::isSpared(story);
    // The stranger is asked about too, so a rule that hid everything would fail.
    unlisted = game::isUnlisted(story) && game::isUnlisted(g_stowed) && !game::isUnlisted(stranger);
    peds = game::nearbyPeds(60, 64);
    vehicles = game::nearbyVehicles(60, 64);
  });
  EXPECT_TRUE(spared);
  EXPECT_TRUE(unlisted);
  auto has = [](const std::vector<game::Entity>& list, const game::Entity& e) {
    return std::find(list.begin(), list.end(), e) != list.end();
  };
  // Without this the two absences below would also pass on empty lists.
  EXPECT_TRUE(has(peds, stranger) && has(vehicles, strangersCar)) << "the searches ran";
  EXPECT_FALSE(has(peds, story));
  EXPECT_FALSE(has(vehicles, g_stowed));
  // The player, story state and listeners are not covered by SetUp, so they are put back here for
  // the tests that follow.
  world::setPlayer({story.a, story.b});
  game::resetStoryState();
  game::clearListeners();
  custody::reset();
  worldpop::reset();
}

TEST_F(GameLayer, LineOfSightClearBlockedPending) {
  // The wall stands at x 95, halfway on the line from x 100 to 90. The clear line runs along y
  // instead and does not meet it.
  const game::Entity wall = make(entities::kObject, -5, 0);
  const engine::Vector3 from{100, -200, 30}, past{90, -200, 30}, side{100, -190, 30};
  int clear = -1, blocked = -1, pending = -1;
  engine::Vector3 hit{};
  game::Entity by;
  onGame([&] {
    clear = engine::lineOfSight(from, side, player(), &hit, &by);
    blocked = engine::lineOfSight(from, past, player(), &hit, &by);
  });
  EXPECT_EQ(clear, 1);
  EXPECT_EQ(blocked, 2);
  EXPECT_EQ(by, wall);
  // The tolerance of about 1 allows for a hit on the near face of the wall and not at its centre.
  EXPECT_NEAR(hit.x, 95, 1.01);
  EXPECT_NEAR(hit.y, -200, 1e-3);
  set("los-frames", "1");
  // When the answer needs another frame the result is 0, which a caller has to treat as not yet
  // known. The hit outputs may be left out.
  onGame([&] { pending = engine::lineOfSight(from, past, player()); });
  EXPECT_EQ(pending, 0);  // neither clear nor blocked
}

// ---- rotation units and aim ----

struct Units : GameLayer {};

// Each pass is one chance to vote, and all n run inside a single script.
void frames(int n) {
  onGame([&] {
    for (int i = 0; i < n; ++i) game::learnRotationUnits();
  });
}

TEST_F(Units, TwelveClearFramesDecideWithAtMostTwoOpposite) {
  // Deciding takes at least 12 votes, and more than four times those against. With 2 against, 12
  // is more than 8 and settles it; with 3 against, 12 only equals 4 x 3, so a thirteenth is
  // needed.
  for (const char* units : {"0", "1"}) {
    const bool radians = units[0] == '1';
    const char* opposite = radians ? "0" : "1";
    const char* line = radians ? "camera rotations are radians" : "camera rotations are degrees";
    for (int against : {2, 3}) {
      // Clears the votes and the decision of the previous case, which would otherwise count here.
      game::resetAim();
      const uint64_t m = harness::mark();
      set("cam-radians", opposite);
      frames(against);
      set("cam-radians", units);
      frames(11);
      EXPECT_FALSE(game::rotationUnitsKnown()) << units << " against " << against;
      // Until the units are known, degrees are assumed, also while the votes point to radians.
      EXPECT_TRUE(game::rotationsInDegrees());
      frames(1);
      EXPECT_EQ(game::rotationUnitsKnown(), against == 2) << units << " against " << against;
      if (against == 2) {
        EXPECT_EQ(game::rotationsInDegrees(), !radians);
        EXPECT_EQ(menufx::countMenuLines(m, line), 1);
      } else {
        frames(1);  // 13 > 4 x 3
        EXPECT_TRUE(game::rotationUnitsKnown());
      }
    }
  }
}

TEST_F(Units, ACameraLookingAwayOrNotRenderingVotesNothing) {
  set("cam-away", "1");
  // 30 frames are well over the 12 that would decide, so staying undecided means that none of them
  // counted.
  frames(30);
  EXPECT_FALSE(game::rotationUnitsKnown());
  set("cam-away", "0");
  set("cam-rendering", "0");
  frames(30);
  EXPECT_FALSE(game::rotationUnitsKnown());
  set("cam-rendering", "1");
  // Exactly 12 are enough, so the 60 frames before left no votes on either side.
  frames(12);
  EXPECT_TRUE(game::rotationUnitsKnown());
}

TEST_F(Units, DirectionFromRotation) {
  // The direction is -sin and cos of the z angle, so 90 degrees points along negative x.
  game::Vector3 d = game::directionFromRotation(game::makeVector3(0, 0, 90));
  EXPECT_NEAR(d.x, -1, 1e-5);
  EXPECT_NEAR(d.y, 0, 1e-5);
  EXPECT_NEAR(d.z, 0, 1e-5);
  EXPECT_EQ(d.w, 0);
  set("cam-radians", "1");
  frames(12);
  ASSERT_FALSE(game::rotationsInDegrees());
  d = game::directionFromRotation(game::makeVector3(0, 0, 90));
  // The same 90 is now read as radians, which gives about -0.894 and -0.448.
  EXPECT_NEAR(d.x, -std::sin(90.0f), 1e-4);
  EXPECT_NEAR(d.y, std::cos(90.0f), 1e-4);
}

TEST_F(Units, TheAimedPedIsRememberedForAWhile) {
  const game::Entity ped = make(entities::kPed, -6, 0);
  set("aim-at", "1");
  game::Entity now, recent, old;
  onGame([&] {
    // The sighting is dated 3 s back. While the aim is still on the ped, aimedPed finds it
    // regardless of that age.
    game::trackAim(util::now() - 3.0);
    now = game::aimedPed(2.0);
  });
  EXPECT_EQ(now, ped);
  set("aim-at", "0");
  // With the aim gone only the memory is left, and 3 s is over the 2 s allowed. The live answer
  // before did not renew it.
  onGame([&] { old = game::aimedPed(2.0); });
  EXPECT_TRUE(old.zero());
  set("aim-at", "1");
  // Dated 1 s back, the sighting is within the 2 s and is still given after the aim has moved off.
  onGame([&] { game::trackAim(util::now() - 1.0); });
  set("aim-at", "0");
  onGame([&] { recent = game::aimedPed(2.0); });
  EXPECT_EQ(recent, ped);
  // The player's own ped is never remembered.
  set("aim-at", "-1");
  onGame([&] { game::trackAim(util::now()); });
  set("aim-at", "0");
  // Aiming at the player's own ped neither replaces nor clears the ped remembered before.
  onGame([&] { recent = game::aimedPed(2.0); });
  EXPECT_EQ(recent, ped);
}
}  // namespace
