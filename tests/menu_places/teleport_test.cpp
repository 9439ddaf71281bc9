// The teleport job on the stand-in's terrain: land, water, no ground, the
// exact spot, the sink watchdog, noclip and Freeze Player, refusals and the
// undo stack.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/custody.h"
#include "core/hookapi.h"
#include "menu_fixture.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/notices.h"
#include "core/story.h"
#include "places/bookmarks.h"
#include "places/teleport.h"
#include "places_fixture.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "testgame/world_custody.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "ui/menu.h"

using namespace placesfx;

namespace {
// Ids by which the tests pick out recorded native calls, to check their order, number and argument
// words.
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;
constexpr uint64_t kSetCoords = 0xF9F5FD94F97BC258ull;
constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ull;
constexpr uint64_t kRequestCollision = 0x9D5FCC36F5C8DF0Eull;
constexpr uint64_t kWaterHeight = 0x5D9D3FC0230C96F5ull;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;

// What the teleported listener was last told and how often. A jump that fails must leave times at
// 0, and one that lands must leave it at 1.
struct Told {
  int times = 0;
  game::Vector3 where{};
  bool inWater = false;
};
Told g_told;
void heard(const game::Vector3& where, bool inWater) {
  ++g_told.times;
  g_told.where = where;
  g_told.inWater = inWater;
}

// The listener is added after the base SetUp, and the base TearDown clears the listeners again.
// Tests with a case table call SetUp and TearDown themselves for each row, on top of the
// framework's own calls, so both have to stand being run twice in a row.
struct Teleport : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    g_told = Told{};
    game::listeners().teleported.add(heard);
  }
};

// A mode 0 request: x and y are the target and z is only a hint for where the search begins, the
// player ending on whatever ground is found. It asks for an undo entry, as does exact(), which is
// built on it and takes z as given.
teleport::Request ground(float x, float y, float z = 0, const char* label = "Spot") {
  teleport::Request r;
  r.position = game::makeVector3(x, y, z);
  r.mode = 0;
  r.label = label;
  r.pushUndo = true;
  return r;
}
teleport::Request exact(float x, float y, float z, const char* label = "Spot") {
  teleport::Request r = ground(x, y, z, label);
  r.mode = 1;
  return r;
}

// Starts the request and runs its job to the end. True means only that start() took the request: a
// jump that finds no ground or a dead player returns true as well, so the outcome has to be read
// from notices, log or position.
bool go(const teleport::Request& r) {
  bool queued = false;
  onGame([&] { queued = teleport::start(r); });
  runJobs();
  return queued;
}

// The z of the first SET_ENTITY_COORDS after the call index.
float firstPutZ() {
  for (const worldfx::Call& c : worldfx::calls())
    if (c.id == kSetCoords && c.words.size() >= 4) return wordFloat(c.words[3]);
  // NAN equals nothing, not even itself, so a test that compares the height fails when no such
  // call was recorded.
  return NAN;
}

TEST_F(Teleport, LandTheGroundSearchPutsPedsAndVehiclesOnTheGround) {
  struct Case {
    const char* what;
    bool inCar;
    float x, y, hint;
    const char* held;  // the log's "held at" and collision text
    float firstProbe, lift;  // above the ground
  };
  // At (500, 500) the plane is 29 + 4 + 14 = 47, so a ped ends at 48.0 and the car at 47.8. The
  // first probe depends on the hint: 40 m for a hint of 0, 80 m for one of 50. The late ground row
  // starts at 40 m as well but ends up held at 140 m, which shows the search moving on to other
  // heights.
  const Case cases[] = {
      {"ped on the plane", false, 500, 500, 0, "held at 40 m, collision reported loaded", 40, 1.0f},
      // The stand-in's car: its origin 0.5 m above its base, and 0.3 m more.
      {"vehicle on the plane", true, 500, 500, 0, "held at 40 m, collision reported loaded", 40, 0.8f},
      {"a waypoint z of 50", false, -800, 900, 50, "held at 80 m, collision reported loaded", 80, 1.0f},
      {"ground that streams in late", false, 1200, 1200, 0, "held at 140 m, collision found by probe", 40, 1.0f},
      {"collision never reported", false, 2200, 0, 0, "held at 40 m, collision found by probe", 40, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const game::Entity moved = c.inCar ? car() : me();
    // Cleared after car(), so that firstPutZ sees the teleport's own first placement and nothing
    // from making the car.
    worldfx::clear();
    ASSERT_TRUE(go(ground(c.x, c.y, c.hint)));
    const Pos p = where(moved);
    EXPECT_NEAR(p.z, plane(c.x, c.y) + c.lift, 1e-3);
    EXPECT_EQ(p.x, c.x);
    EXPECT_FALSE(p.frozen);
    EXPECT_EQ(firstPutZ(), c.firstProbe);
    EXPECT_EQ(logLines(c.held), 1) << testing::PrintToString(logSince());
    EXPECT_TRUE(hasNotice("Teleported to Spot"));
    EXPECT_EQ(g_told.times, 1);
    EXPECT_FALSE(g_told.inWater);
    EXPECT_EQ(g_told.where.z, p.z);
    EXPECT_TRUE(teleport::watchdog().armed);
    // After a ground search the watchdog's floor is 4 m under the ground found: 47 - 4 = 43 at
    // (500, 500). Below that the player counts as sunk.
    EXPECT_NEAR(teleport::watchdog().floor, plane(c.x, c.y) - 4, 1e-3);
    EXPECT_FALSE(teleport::isBusy());
    EXPECT_EQ(bookmarks::undoStack().size(), 1u);
    TearDown();
  }
}

TEST_F(Teleport, WaterTheSeabedTheOpenSeaAndWithoutTheWaterNative) {
  struct Case {
    const char* what;
    float x;
    bool waterNative;
    bool ok;
    const char* log;
    float z;
  };
  // The player is put 0.5 m above the water, whose level is 0 in these rows. Ground at -3 is taken
  // as seabed under sea level even without the water native, but ground at -30 needs a water
  // height to be accepted; without one the search runs its full time and fails.
  const Case cases[] = {
      {"a seabed with no surface", 3200, true, true, "ground -3.0, sea level found in", 0.5f},
      {"the open sea", 7000, true, true, "ground -30.0, water 0.0 found in", 0.5f},
      {"a seabed, no water native", 3200, false, true, "ground -3.0, sea level found in", 0.5f},
      {"the open sea, no water native", 7000, false, false, "no ground at (7000.0, 0.0) after 10", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Reports just this one native as missing. The last check of the loop then makes sure that it
    // isn't called at all.
    if (!c.waterNative) teleport::useNativeCheck([](uint64_t id) { return id != kWaterHeight; });
    ASSERT_TRUE(go(ground(c.x, 0)));
    EXPECT_EQ(logLines(c.log), 1) << testing::PrintToString(logSince());
    EXPECT_EQ(hasNotice("Teleported to Spot (in the water)"), c.ok);
    EXPECT_EQ(g_told.times, c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_TRUE(g_told.inWater);
      EXPECT_NEAR(where(me()).z, c.z, 1e-4);
    }
    if (!c.waterNative) EXPECT_EQ(worldfx::count(kWaterHeight), 0);
    TearDown();
  }
}

TEST_F(Teleport, NoGroundPutsThePlayerBackAndLeavesTheUndoStackAsItWas) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "a full undo stack" : "an empty undo stack");
    SetUp();
    place(me(), 120, -180, 31);
    const double t0 = now();
    // Ten entries are as many as the stack keeps, so an entry added for the failed jump would push
    // out the oldest one. Each entry gets its own x, 120 to 129, so that a lost or shifted entry
    // shows in the comparison below.
    if (full)
      for (int i = 0; i < 10; ++i) {
        place(me(), 120 + (float)i, -180, 31);
        onGame([] { bookmarks::pushUndo(); });
      }
    place(me(), 120, -180, 31);
    entities::with({me().a, me().b}, [](entities::State& s) { s.heading = 33; });
    const std::vector<bookmarks::UndoEntry> before = bookmarks::undoStack();
    ASSERT_TRUE(go(ground(20000, 0, 0, "Nowhere")));
    // The clock gains 0.05 s a frame, so ten seconds are at least 200 frames of searching.
    EXPECT_GE(now() - t0, 10.0) << "the search goes on for 10 s";
    EXPECT_TRUE(hasNotice("Nowhere: the ground there didn't load (off the map?), so you're back where you were"));
    const Pos p = where(me());
    EXPECT_EQ(p.x, 120);
    EXPECT_EQ(p.z, 31);
    EXPECT_EQ(p.heading, 33);
    EXPECT_FALSE(p.frozen);
    ASSERT_EQ(bookmarks::undoStack().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(bookmarks::undoStack()[i].position.x, before[i].position.x);
    EXPECT_EQ(g_told.times, 0);
    EXPECT_FALSE(teleport::watchdog().armed);
    TearDown();
  }
}

TEST_F(Teleport, ExactSpotHeadingFirstAndNeverLoadedBefore250Ms) {
  teleport::Request r = exact(-500, 700, 44, "Roof");
  r.setHeading = true;
  r.heading = 270;
  const double t0 = now();
  ASSERT_TRUE(go(r));
  const Pos p = where(me());
  EXPECT_EQ(p.z, 44);
  EXPECT_EQ(p.heading, 270);
  EXPECT_GE(now() - t0, 0.25);
  const std::vector<uint64_t> order = worldfx::order();
  size_t put = order.size(), heading = order.size(), request = order.size();
  // Walks backwards so that each variable ends up with the first index of its call; later calls of
  // the same native during the hold don't matter.
  for (size_t i = order.size(); i-- > 0;) {
    if (order[i] == kSetCoords) put = i;
    if (order[i] == kSetHeading) heading = i;
    if (order[i] == kRequestCollision) request = i;
  }
  EXPECT_LT(put, heading);
  EXPECT_LT(heading, request) << "the heading is set before the hold";
  bool seen = false;
  for (const std::string& l : logSince()) {
    const size_t at = l.find("teleport: Roof: exact spot (-500.0, 700.0, 44.0), collision reported loaded in ");
    if (at == std::string::npos) continue;
    seen = true;
    // Reads the milliseconds that follow the last " in " of the line; the 4 is the length of that
    // text. The last one is taken because the label or the words before it could contain the same
    // text.
    EXPECT_GE(atoi(l.c_str() + l.rfind(" in ") + 4), 250) << l;
  }
  EXPECT_TRUE(seen) << testing::PrintToString(logSince());
  EXPECT_TRUE(hasNotice("Teleported to Roof"));
  EXPECT_NEAR(teleport::watchdog().floor, 36, 1e-4);
}

TEST_F(Teleport, ExactSpotOutcomes) {
  struct Case {
    const char* what;
    float x;
    bool dies;
    const char* log;  // empty: no log line
    bool ok;
  };
  // At x 20000 the collision is not confirmed, so the hold runs until its time is up. That alone
  // doesn't fail an exact jump: the spot was asked for as it is, so it is reported as reached and
  // the watchdog is armed. A death during the hold ends the job with no log line, notice or
  // listener call.
  const Case cases[] = {
      {"ground found by probe", 2200, false, "collision found by probe in ", true},
      {"off the map: a timed-out hold stays a success", 20000, false, "collision not confirmed in ", true},
      {"the player dies during the hold", 20000, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.dies) {
      int frames = 0;
      everyFrame([&frames] {
        if (++frames == 5) setDead(me());
      });
    }
    ASSERT_TRUE(go(exact(c.x, 0, 50)));
    everyFrame(nullptr);
    EXPECT_EQ(logLines("exact spot"), c.ok ? 1 : 0);
    if (*c.log) EXPECT_EQ(logLines(c.log), 1) << testing::PrintToString(logSince());
    EXPECT_EQ(hasNotice("Teleported to Spot"), c.ok);
    EXPECT_EQ(g_told.times, c.ok ? 1 : 0);
    EXPECT_EQ(teleport::watchdog().armed, c.ok);
    EXPECT_FALSE(teleport::isBusy());
    TearDown();
  }
}

// The ground at the marsh is 12.0, so the player lands at 13 and the floor is 12 - 4 = 8. The
// first two times the player sinks below 8 they are put back on top, and the third time they
// return to where the jump started: three "sank" lines, two "put back", one "going back".
TEST_F(Teleport, SinkingIsPutBackTwiceThenSentBack) {
  place(me(), 130, -190, 31);
  ASSERT_TRUE(go(ground(4200, 0, 0, "Marsh")));
  ASSERT_EQ(logLines("teleport: Marsh: (4200.0, 0.0) ground 12.0 found in"), 1);
  EXPECT_NEAR(where(me()).z, 13, 1e-4);
  // Ticks one round at a time and stops as soon as the return is logged; the limit of 120 rounds
  // keeps a watchdog that never gives up from hanging the test.
  for (int i = 0; i < 120 && logLines("going back") == 0; ++i) tickFrames(1);
  tickFrames(2);
  EXPECT_EQ(logLines("teleport: Marsh: sank to z "), 3);
  EXPECT_EQ(logLines("(floor 8.0): put back on top"), 2);
  EXPECT_EQ(logLines("(floor 8.0): going back"), 1);
  EXPECT_TRUE(hasNotice("Marsh: the ground there wouldn't hold you, so you're back where you were"));
  const Pos p = where(me());
  EXPECT_EQ(p.x, 130);
  EXPECT_EQ(p.z, 31);
  EXPECT_FALSE(teleport::watchdog().armed);
  EXPECT_FALSE(teleport::isBusy());
}

// An exact spot in the air (a saved camera spot, an undo entry taken in a
// plane) is fallen from: only going below the ground or water under it sinks.
TEST_F(Teleport, AFallFromAnExactSpotInTheAirIsNoSink) {
  struct Case {
    const char* what;
    float x, y, z;
    float landsAt;  // where the fall stops; NAN: the stand-in's floor swallows
  };
  // The first two rows fall 20 m, from 68 to 48 and from 47 to 27. A floor set a few metres under
  // the starting height would call that sinking. The third row begins 1 m over the marsh ground
  // and must still be caught.
  const Case cases[] = {
      {"20 m over the ground", 500, 500, plane(500, 500) + 21, plane(500, 500) + 1},
      {"over the lake, into the water", 650, -200, 47, 27},
      {"a floor that swallows under the spot", 4200, 0, 13, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    place(me(), 130, -190, 31);
    ASSERT_TRUE(go(exact(c.x, c.y, c.z, "Up")));
    ASSERT_NEAR(where(me()).z, c.z, 1e-4);
    if (!std::isnan(c.landsAt))
      everyFrame([&c] {
        // Drops the player 1.5 m a frame and stops at landsAt, so 20 m take 14 frames, or 0.7 s,
        // well within the time the watchdog is armed.
        entities::with(world::player(), [&c](entities::State& s) { s.pos[2] = std::max(c.landsAt, s.pos[2] - 1.5f); });
      });
    for (int i = 0; i < 120 && logLines("going back") == 0; ++i) tickFrames(1);
    everyFrame(nullptr);
    EXPECT_FALSE(teleport::watchdog().armed);
    if (std::isnan(c.landsAt)) {
      EXPECT_EQ(logLines("teleport: Up: sank to z "), 3);
      EXPECT_TRUE(hasNotice("Up: the ground there wouldn't hold you, so you're back where you were"));
      EXPECT_EQ(where(me()).x, 130);
    } else {
      EXPECT_EQ(logLines("sank to"), 0) << testing::PrintToString(logSince());
      EXPECT_FALSE(hasNotice("Up: the ground there wouldn't hold you, so you're back where you were"));
      const Pos p = where(me());
      EXPECT_EQ(p.x, c.x);
      EXPECT_NEAR(p.z, c.landsAt, 1e-4);
    }
    TearDown();
  }
}

// A reload deletes the job mid-wait and the undo chain's step runs: whatever
// the job held is put back where the jump started, with its heading, and let
// go (kept frozen only for the player with Freeze Player on).
TEST_F(Teleport, AReloadMidJobPutsTheEntityBackWhereTheJumpStarted) {
  struct Case {
    const char* what;
    bool inCar, freezePlayer, exactSpot;
    float x;
    int frame;  // the frame of the job the reload comes at
  };
  // The frame picks the stage the job is in. Off the map the search lasts 10 s, or 200 frames, so
  // frame 5 falls early in it and frame 120, at about 6 s, in a later round; with ground at x 500
  // the job is already settling by frame 2.
  const Case cases[] = {
      {"a ped searching off the map, held at 40 m", false, false, false, 20000, 5},
      {"a ped searching off the map, in its second round", false, false, false, 20000, 120},
      {"a vehicle searching off the map", true, false, false, 20000, 5},
      {"a ped settling on ground found", false, false, false, 500, 2},
      {"a ped held at an exact spot", false, false, true, 20000, 5},
      {"Freeze Player on", false, true, false, 20000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const game::Entity moved = c.inCar ? car() : me();
    place(moved, 120, -180, 31);
    entities::with({moved.a, moved.b}, [](entities::State& s) { s.heading = 33; });
    player::options().freeze = c.freezePlayer;
    int frames = 0;
    bool reloaded = false;
    Pos left{};
    std::vector<uint64_t> asked;
    menufx::besideTheJob([&] {
      if (++frames != c.frame) return;
      // Cleared right before shutdown(), so the collision request read back afterwards is the one
      // shutdown() made and not one from the search. The position is read at once too, before
      // anything else can move the entity.
      worldfx::clear();
      teleport::shutdown();
      left = where(moved);
      asked = worldfx::lastWords(kRequestCollision);
      reloaded = true;
    });
    const bool queued = go(c.exactSpot ? exact(c.x, 0, 50) : ground(c.x, 0));
    menufx::besideTheJob(nullptr);
    ASSERT_TRUE(queued);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(left.x, 120);
    EXPECT_EQ(left.y, -180);
    EXPECT_EQ(left.z, 31);
    EXPECT_EQ(left.heading, 33);
    // A job freezes what it holds, so letting go normally means unfreezing. With Freeze Player on,
    // the player has to stay frozen.
    EXPECT_EQ(left.frozen, c.freezePlayer);
    // Its collision asked for: the search may have let it unload.
    ASSERT_EQ(asked.size(), 2u);
    // The request packs its floats in pairs: x and y share the first word and z is in the low half
    // of the second.
    EXPECT_EQ(wordFloat(asked[0]), 120);
    EXPECT_EQ(wordFloat(asked[0], true), -180);
    EXPECT_EQ(wordFloat(asked[1]), 31);
    EXPECT_EQ(logLines("teleport: a reload came during the teleport: put back where it started and let go"), 1);
    player::options().freeze = false;
    TearDown();
  }
  // Between jobs the step has nothing to give back.
  SetUp();
  // This job has run to its end, so shutdown() finds nothing held and must leave the player where
  // they landed, without a log line.
  ASSERT_TRUE(go(ground(500, 500)));
  const Pos landed = where(me());
  onGame([] { teleport::shutdown(); });
  EXPECT_EQ(where(me()).x, landed.x);
  EXPECT_EQ(logLines("teleport: a reload came"), 0);
}

// A job that ends early, its entity wrecked or dead mid-search or while it
// settles, lets go of it where it is: a reload afterwards moves nothing back.
TEST_F(Teleport, AJobThatEndsEarlyLetsGoAndALaterReloadLeavesItsEntity) {
  struct Case {
    const char* what;
    bool inCar;
    float x;
    int frame;  // the job's frame it is wrecked or dies at
  };
  // A negative x marks the row that uses an exact spot; the jump itself then goes to x 20000.
  const Case cases[] = {
      {"the car wrecked mid-search", true, 20000, 5},
      {"the car wrecked as it settles on ground found", true, 500, 2},
      {"the player dead mid-search", false, 20000, 5},
      {"the player dead held at an exact spot", false, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const game::Entity moved = c.inCar ? car() : me();
    place(moved, 120, -180, 31);
    int frames = 0;
    menufx::besideTheJob([&] {
      if (++frames == c.frame) setDead(moved);
    });
    ASSERT_TRUE(go(c.x < 0 ? exact(20000, 0, 50) : ground(c.x, 0)));
    menufx::besideTheJob(nullptr);
    // Makes sure the job was still running at the chosen frame. Had it ended sooner, nobody would
    // have died and the checks below would prove nothing.
    ASSERT_GE(frames, c.frame);
    ASSERT_FALSE(teleport::isBusy());
    const Pos ended = where(moved);
    EXPECT_FALSE(ended.frozen) << "still held by a job that ended";
    // Without this the test could pass for the wrong reason: an entity still at its start looks
    // the same whether or not the reload moves it back.
    ASSERT_NE(ended.x, 120) << "it had left the start";
    onGame([] { teleport::shutdown(); });
    const Pos after = where(moved);
    EXPECT_EQ(after.x, ended.x) << "moved back by the reload";
    EXPECT_EQ(after.z, ended.z);
    EXPECT_EQ(logLines("teleport: a reload came"), 0);
    TearDown();
  }
}

// The same for the watchdog's recovery job, holding the player on top of the
// ground that gave way: back where the jump started.
TEST_F(Teleport, AReloadDuringASinkRecoveryPutsThePlayerBackWhereTheJumpStarted) {
  place(me(), 130, -190, 31);
  entities::with({me().a, me().b}, [](entities::State& s) { s.heading = 21; });
  ASSERT_TRUE(go(ground(4200, 0, 0, "Marsh")));
  bool reloaded = false;
  Pos left{};
  menufx::besideTheJob([&] {
    // Waits for both signs of a recovery: the sink is in the log and the player is frozen again,
    // so a job is holding them. The flag keeps shutdown() from being called a second time.
    if (reloaded || !where(me()).frozen || logLines("teleport: Marsh: sank to z ") == 0) return;
    teleport::shutdown();
    left = where(me());
    reloaded = true;
  });
  for (int i = 0; i < 120 && !reloaded; ++i) tickFrames(1);
  menufx::besideTheJob(nullptr);
  ASSERT_TRUE(reloaded);
  // This is the start of the first jump, not the marsh spot the recovery was holding the player
  // over, so the start has to be carried along from the teleport into the recovery.
  EXPECT_EQ(left.x, 130);
  EXPECT_EQ(left.y, -190);
  EXPECT_EQ(left.z, 31);
  EXPECT_EQ(left.heading, 21);
  EXPECT_FALSE(left.frozen);
  EXPECT_EQ(logLines("teleport: a reload came during the teleport: put back where it started and let go"), 1);
}

TEST_F(Teleport, TheWatchdogLetsGoAfterItsTimeAndForANewerTeleport) {
  ASSERT_TRUE(go(ground(500, 500)));
  ASSERT_TRUE(teleport::watchdog().armed);
  // 52 rounds of at least 0.05 s each.
  tickFrames(52);  // 2.6 s
  EXPECT_FALSE(teleport::watchdog().armed);
  // A recovery queued before another teleport does nothing.
  ASSERT_TRUE(go(ground(4200, 0, 0, "Marsh")));
  // Copied while it still describes the marsh jump. The jump after it makes the copy out of date,
  // and the older generation handed to recoverSink tells it so; the player must not be pulled away
  // from the newer spot.
  teleport::Watchdog stale = teleport::watchdog();
  ASSERT_TRUE(go(ground(500, 500)));
  const Pos before = where(me());
  onGame([&] { teleport::recoverSink(stale, teleport::generation() - 1); });
  EXPECT_EQ(where(me()).x, before.x);
  EXPECT_FALSE(teleport::isBusy());
}

TEST_F(Teleport, NoclipIsNeverFrozenAndFreezePlayerKeepsOnlyThePed) {
  {
    SCOPED_TRACE("noclip");
    ui::experimentalOptions = true;
    // A request only takes effect at the next noclip tick, so the tick has to run before
    // isActive() can be true.
    noclip::request() = true;
    onGame([] { noclip::tick(now(), (float)kFrame); });
    ASSERT_TRUE(noclip::isActive());
    worldfx::clear();
    ASSERT_TRUE(go(ground(500, 500)));
    ASSERT_TRUE(go(exact(600, 500, 40)));
    // Covers both jumps above, the ground search and the exact spot: neither may freeze the player
    // or touch their velocity while noclip moves them.
    EXPECT_EQ(worldfx::count(kFreeze), 0);
    EXPECT_EQ(worldfx::count(kSetVelocity), 0);
    tickFrames(1);
    EXPECT_FALSE(teleport::watchdog().armed) << "the watchdog stays out of the way";
    TearDown();
  }
  SetUp();
  player::options().freeze = true;
  ASSERT_TRUE(go(ground(500, 500)));
  EXPECT_TRUE(where(me()).frozen) << "Freeze Player keeps the ped frozen";
  const game::Entity v = car();
  ASSERT_TRUE(go(exact(700, 500, 40)));
  EXPECT_FALSE(where(v).frozen) << "a vehicle is always released";
  EXPECT_EQ(where(v).z, 40);
}

// An undo entry belongs to the character who jumped: after a switch, Undo
// takes the played character's own newest entry and never moves them to the
// other's spot; the other's entries wait for them.
TEST_F(Teleport, UndoTakesThePlayedCharactersOwnEntries) {
  // A failing ASSERT returns from the test at once. The destructor still runs then, so later tests
  // don't start as the other character.
  struct BackToJason {
    ~BackToJason() {
      world::setPlayer({0, 0});
      custody::reset();
    }
  } back;
  const game::Entity jason = me();
  place(jason, 130, -190, 31);
  ASSERT_TRUE(go(exact(1100, -100, 40)));
  world::change("lucia", 1);
  const game::Entity lucia = me();
  ASSERT_FALSE(lucia == jason);
  place(lucia, 140, -180, 31);
  ui::clearNotices();
  onGame([] { bookmarks::undoTeleport(); });
  runJobs();
  EXPECT_TRUE(hasNotice("No teleport to undo")) << "Lucia has not jumped";
  EXPECT_EQ(where(lucia).x, 140);
  EXPECT_EQ(where(lucia).y, -180);
  ASSERT_EQ(bookmarks::undoStack().size(), 1u) << "Jason's entry kept";

  // Lucia jumps twice; Jason's entry is the oldest, hers the newest.
  ASSERT_TRUE(go(exact(1200, -100, 40)));
  ASSERT_TRUE(go(exact(1300, -100, 40)));
  ui::clearNotices();
  onGame([] { bookmarks::undoTeleport(); });
  // The stack now holds Jason's entry at 130 and Lucia's at 140 and 1200. Undo takes 1200 and
  // counts only what is left of her own, so it says 1 although two entries remain.
  EXPECT_TRUE(hasNotice("Back where you were (1 more to undo)"));
  runJobs();
  EXPECT_EQ(where(lucia).x, 1200);
  onGame([] { bookmarks::undoTeleport(); });
  runJobs();
  EXPECT_EQ(where(lucia).x, 140);
  EXPECT_EQ(where(jason).x, 1100) << "Jason stays where he jumped to";

  // Back to Jason: his own entry.
  world::setPlayer({jason.a, jason.b});
  ui::clearNotices();
  onGame([] { bookmarks::undoTeleport(); });
  EXPECT_TRUE(hasNotice("Back where you were"));
  runJobs();
  EXPECT_EQ(where(jason).x, 130);
  EXPECT_EQ(where(jason).y, -190);
  EXPECT_EQ(where(lucia).x, 140);
  EXPECT_TRUE(bookmarks::undoStack().empty());
}

// An undo entry belongs to the story character the player is, in any body:
// a jump made as Jason is undone after a model change, and one made in the
// other body after Restore Original Character.
TEST_F(Teleport, UndoFollowsTheStoryCharacterIntoAnotherBody) {
  // Restores the character on any way out of the test, and does so first, before custody and the
  // story state are reset.
  struct Back {
    ~Back() {
      onGame([] { game::restoreOriginalCharacter(nullptr); });
      custody::reset();
      game::resetStoryState();
      world::setPlayer({0, 0});
    }
  } back;
  const game::Entity jason = me();
  place(jason, 130, -190, 31);
  ASSERT_TRUE(go(exact(1100, -100, 40)));
  bool ok = false;
  onGame([&] { ok = game::becomeModel(0x1111); });
  ASSERT_TRUE(ok);
  const game::Entity body = me();
  ASSERT_FALSE(body == jason);
  ui::clearNotices();
  onGame([] { bookmarks::undoTeleport(); });
  runJobs();
  EXPECT_FALSE(hasNotice("No teleport to undo"));
  EXPECT_EQ(where(body).x, 130) << "back where the jump as Jason started";
  EXPECT_EQ(where(body).y, -190);

  // A jump in the other body, undone once Jason is back.
  place(body, 300, -250, 31);
  ASSERT_TRUE(go(exact(1200, -100, 40)));
  std::string error;
  onGame([&] { ok = game::restoreOriginalCharacter(&error); });
  ASSERT_TRUE(ok) << error;
  ASSERT_TRUE(me() == jason);
  // Moves Jason well away from both spots, so that ending at x 300 can only come from the undo.
  place(jason, 50, 60, 31);
  ui::clearNotices();
  onGame([] { bookmarks::undoTeleport(); });
  runJobs();
  EXPECT_TRUE(hasNotice("Back where you were"));
  EXPECT_EQ(where(jason).x, 300) << "where the jump in the other body started";
  EXPECT_EQ(where(jason).y, -250);
}

TEST_F(Teleport, RefusalsAndTheUndoStack) {
  ui::experimentalOptions = false;
  freecam::setDetached(true);
  onGame([] { freecam::tick(now(), (float)kFrame); });
  ASSERT_TRUE(freecam::isActive());
  EXPECT_FALSE(go(ground(500, 500)));
  EXPECT_TRUE(hasNotice("Turn the freecam off first"));
  freecam::resetForTests();

  ui::clearNotices();
  ASSERT_TRUE(go(ground(300, 300)));
  bool first = false, second = true;
  // All three calls are made in one go on the game thread, with no job run between them, so the
  // first jump is still waiting when the second and the undo are tried and both are turned down.
  onGame([&] {
    first = teleport::start(ground(500, 500));
    second = teleport::start(ground(600, 500));
    bookmarks::undoTeleport();
  });
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(hasNotice("Still teleporting"));
  EXPECT_EQ(bookmarks::undoStack().size(), 1u) << "the undo waits and keeps its entry";
  runJobs();
  EXPECT_EQ(where(me()).x, 500) << "the first is unaffected";
  // The new entry appears only now: the jump's undo entry is added when its job runs, not when
  // start() accepts it, which is why the size was still 1 above.
  EXPECT_EQ(bookmarks::undoStack().size(), 2u);

  // Eleven jumps: ten undos, then none.
  bookmarks::resetForTests();
  // The jumps end at x 1010, 1020 and so on to 1110, and each saves the spot it left. The eleventh
  // save drops the oldest, the spot before the first jump, leaving 1010 to 1100; undoing then goes
  // from 1100 down to 1010, and the undos add no entries of their own.
  for (int i = 1; i <= 11; ++i) ASSERT_TRUE(go(exact(1000.0f + 10 * i, -100, 40)));
  ASSERT_EQ(bookmarks::undoStack().size(), 10u);
  for (int i = 10; i >= 1; --i) {
    ui::clearNotices();
    onGame([] { bookmarks::undoTeleport(); });
    EXPECT_TRUE(hasNotice(i > 1 ? "Back where you were (" + std::to_string(i - 1) + " more to undo)"
                                : "Back where you were"));
    runJobs();
    EXPECT_EQ(where(me()).x, 1000.0f + 10 * i) << "the spot before jump " << i + 1;
  }
  EXPECT_EQ(where(me()).x, 1010) << "the tenth undo lands at the first jump's end";
  ui::clearNotices();
  onGame([] { bookmarks::undoTeleport(); });
  EXPECT_TRUE(hasNotice("No teleport to undo"));
  EXPECT_FALSE(hasNotice("Teleported to there")) << "the undo is quiet";

  // The player missing or dead at the start.
  setDead(me());
  ui::clearNotices();
  // start() accepts the request even for a dead player. The refusal comes when the job runs,
  // before an undo entry is added.
  EXPECT_TRUE(go(ground(500, 500)));
  EXPECT_TRUE(hasNotice("Can't teleport right now"));
  EXPECT_TRUE(bookmarks::undoStack().empty());
}
}  // namespace
