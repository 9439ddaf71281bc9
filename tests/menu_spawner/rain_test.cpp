// Car Rain and Ped Rain: the pools by class and kind, the drop job, the
// pacing, the Keep cap and the removal row; the Money Gun's cash drops.
#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "peds/models.h"
#include "riders.h"
#include "sandbox_fixture.h"
#include "world_settings.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "testgame/entities.h"
#include "core/notices.h"

namespace {
using namespace sandboxfx;
using game::Entity;

// Recorded words of this call are read by position: word 2 packs x and y, with wordFloat's second
// argument picking y, and word 3 holds z. That is why the tests ask for at least four words before
// reading.
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;

// Stands for the key of a catalogue record that gives no number of its own, such as
// "Helicopters|emerus". A record with a third field, such as "h1|2222", is expected under that
// number instead.
uint64_t key(const char* name) { return util::nameHash(name); }
// The key of the catalogue record of that name.
uint64_t pedKey(const char* name) {
  // The first record of the name wins, so a name filed under two categories gives one key. List 1
  // is the one the ped tests fill with catalogue(1, ...).
  for (const models::Model& m : models::list(1))
    if (m.name == name) return m.key;
  // A name the catalogue lacks gives 0, which then shows up as a mismatch in the compared pool.
  return 0;
}
std::vector<uint64_t> pedKeys(const char* names) {
  // Each character is a whole model name: "fg" gives the key of f, then the key of g. The order
  // counts, because the result is compared with the pool as a vector.
  std::vector<uint64_t> out;
  for (const char* n = names; *n; ++n) out.push_back(pedKey(std::string(1, *n).c_str()));
  return out;
}

// Vehicles the stand-in makes, filed under several categories.
void vehicles() {
  // Records read category, name, then an optional hexadecimal key. The list sets traps on purpose:
  // h1again repeats h1's key, gone is marked rejected, "Helicopters & More" only begins like a
  // wanted category, and 2224 turns up under three categories.
  catalogue(0, {"Helicopters|h1|2222", "Helicopters|h2|2224", "Helicopters|h3|2225", "Helicopters|emerus",
                "Helicopters|coquette4", "Helicopters|buffalo", "Helicopters|tg_bike_a", "Helicopters|banshee",
                "Helicopters|boat|2223", "Helicopters|h1again|2222", "Helicopters|gone|7777 rejected",
                "Boats|tg_dinghy", "Trailers & Trains|tg_patrol_boat", "Helicopters & More|hx|2224",
                "Super|zentorno|2224"});
}

using Rain = Fixture;

// The player out of the vehicle's seats.
void outOf(const Entity& v) {
  // Empties the seat record directly, with no exit task to wait for. The Keep trim and the removal
  // spare a car the player sits in, so a test calls this to make the car removable again.
  entities::with({v.a, v.b}, [](entities::State& st) {
    for (world::Entity& x : st.seats) x = {0, 0};
  });
}

// Class 14 selects Helicopters, 1 Super and 0 any category allowed to fall, while 2 has no record
// here and must give an empty pool. Keys are expected in catalogue order.
TEST_F(Rain, VehiclePoolsFollowTheClassText) {
  vehicles();
  struct Case {
    int classIndex;
    std::vector<uint64_t> keys;
  };
  const Case cases[] = {
      // Helicopters exactly: no "Helicopters & More", no duplicate, no rejected record.
      {14, {0x2222, 0x2224, 0x2225, key("emerus"), key("coquette4"), key("buffalo"), key("tg_bike_a"),
            key("banshee"), 0x2223}},
      {1, {0x2224}},
      // Any: neither Boats nor Trailers & Trains.
      {0, {0x2222, 0x2224, 0x2225, key("emerus"), key("coquette4"), key("buffalo"), key("tg_bike_a"),
           key("banshee"), 0x2223}},
      {2, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sandbox::vehicleClassModels(c.classIndex), c.keys) << c.classIndex;
  // A model the game never makes is left out from then on, logged once.
  onGame([] {
    // The second call for the same key must stay silent, or the log line below would be counted
    // twice. The pool of class 14 then shrinks from nine keys to eight, and class 1 is untouched.
    sandbox::skipModel(0x2225);
    sandbox::skipModel(0x2225);
  });
  EXPECT_EQ(logLines("sandbox: 0x0000000000002225 (Helicopters|h3) never finished: skipped from now on"), 1);
  EXPECT_EQ(sandbox::vehicleClassModels(1), std::vector<uint64_t>{0x2224});
  EXPECT_EQ(sandbox::vehicleClassModels(14).size(), 8u);
}

// Categories match whole, except that a slash opens a subcategory: "Animals/Birds" belongs to
// Animals, but "Gangsters" is not part of Gangs and falls only with choice 3. Model a is filed
// twice and must appear once, and the rejected x never.
TEST_F(Rain, PedPoolsByWhoFalls) {
  catalogue(1, {"Ambient Male|a", "Ambient Female|b", "Gangs|c", "Police & Law|d", "Service & Workers|e",
                "Animals|f", "Animals/Birds|g", "Story|h", "Gangsters|i", "Gangs|a", "Animals|x rejected"});
  struct Case {
    int whoFalls;
    const char* names;
  };
  for (const Case& c : {Case{0, "abcde"}, Case{1, "fg"}, Case{2, "abcdefg"}, Case{3, "abcdefghi"}})
    EXPECT_EQ(sandbox::pedRainModels(c.whoFalls), pedKeys(c.names)) << c.whoFalls;
}

// Runs the drop job directly, without the tick's pacing, so twelve drops follow one another and
// none is held back by the rate.
TEST_F(Rain, DropsFallOverTheDiscAtTheHeight) {
  vehicles();
  sandbox::carRain.on = true;
  sandbox::carRain.kind = 14;
  sandbox::carRain.radius = 20;
  sandbox::carRain.height = 30;
  const Pos p = where(me());
  for (int i = 0; i < 12; ++i) onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  EXPECT_EQ(sandbox::carRain.models.size(), 8u);
  EXPECT_EQ(sandbox::carRain.loadedKind, 14);
  EXPECT_FALSE(sandbox::carRain.busy);
  ASSERT_EQ(sandbox::carRain.fallen.size(), 12u);
  const std::vector<uint64_t> pool = sandbox::vehicleClassModels(14);
  for (const Entity& e : sandbox::carRain.fallen) {
    const Pos at = where(e);
    // The drop point may lie anywhere on the disc, so only the distance from the player is
    // bounded; the extra 0.01 allows for float rounding.
    EXPECT_LE(std::hypot(at.x - p.x, at.y - p.y), 20.01f);
    EXPECT_NEAR(at.z, p.z + 30, 0.01f);
    EXPECT_NE(std::find(pool.begin(), pool.end(), modelOf(e)), pool.end());
    const std::vector<uint64_t> v = lastCallOn(kSetVelocity, e);
    ASSERT_GE(v.size(), 4u);
    // A falling car starts with 12 m/s downwards instead of hanging still at the release height.
    EXPECT_FLOAT_EQ(wordFloat(v[3]), -12);
  }
  // Each drop is also entered in a shared list, with its release height and a deadline about 5 s
  // after the current frame time. The 1 s tolerance covers the frames the jobs themselves take.
  ASSERT_EQ(sandbox::dropping.size(), 12u);
  EXPECT_NEAR(sandbox::dropping[0].height, p.z + 30, 0.01f);
  EXPECT_NEAR(sandbox::dropping[0].deadline, sandbox::frameNow() + 5, 1.0);
  // Off: the job drops nothing more.
  sandbox::carRain.on = false;
  // The switch is read inside the job too, so a job already queued when the rain is turned off
  // adds nothing.
  onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  EXPECT_EQ(sandbox::carRain.fallen.size(), 12u);
}

// The one the player sits in stays, and stays listed over the cap until a
// later drop, once the player is out, takes it.
TEST_F(Rain, KeepOneDeletesThePreviousUnlessThePlayerSitsInIt) {
  vehicles();
  sandbox::carRain.on = true;
  // This class holds a single model in the catalogue above, so each drop makes the same car and
  // only the Keep rule is under test.
  sandbox::carRain.kind = 1;
  sandbox::carRain.keep = 1;
  onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  const Entity first = sandbox::carRain.fallen.back();
  onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  const Entity second = sandbox::carRain.fallen.back();
  EXPECT_FALSE(exists(first));
  onGame([&] { engine::putIntoVehicle(game::playerPed(), second, -1); });
  onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  EXPECT_TRUE(exists(second));
  // With Keep at 1 the list now holds two: the occupied car in front and the new one behind it.
  // The trim passes over the occupied car and must not take the newest in its place.
  ASSERT_EQ(sandbox::carRain.fallen.size(), 2u);
  EXPECT_EQ(sandbox::carRain.fallen.front(), second);
  const Entity third = sandbox::carRain.fallen.back();
  EXPECT_TRUE(exists(third));
  outOf(second);
  // This fourth drop brings the list to three, and the trim takes the two oldest, second and
  // third, to get back to one.
  onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  EXPECT_FALSE(exists(second));
  EXPECT_FALSE(exists(third));
  EXPECT_EQ(sandbox::carRain.fallen.size(), 1u);
}

// Three cars are listed: one already deleted, one with the player in it and one free. Only the
// free one may be counted, so the notice says 1 rather than 3 or 2.
TEST_F(Rain, RemoveRainedCountsRealDeletions) {
  vehicles();
  sandbox::carRain.on = true;
  sandbox::carRain.kind = 1;
  for (int i = 0; i < 3; ++i) onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  const Entity gone = sandbox::carRain.fallen[0], mine = sandbox::carRain.fallen[1];
  const Entity third = sandbox::carRain.fallen[2];
  onGame([&] {
    // Deleting through a copy leaves the list's own handle in place, now pointing at nothing,
    // which is the case the count has to get right.
    Entity g = gone;
    game::deleteEntity(g);
    engine::putIntoVehicle(game::playerPed(), mine, -1);
  });
  onGame([] { sandbox::removeRained(sandbox::carRain); });
  EXPECT_TRUE(hasNotice("Removed 1"));
  EXPECT_TRUE(exists(mine));
  EXPECT_FALSE(exists(third));
  // The one the player sits in stays listed: once they are out it goes too.
  ASSERT_EQ(sandbox::carRain.fallen.size(), 1u);
  EXPECT_EQ(sandbox::carRain.fallen.front(), mine);
  outOf(mine);
  // The next removal reports "Removed 1" again, so the earlier notice has to go first or it would
  // satisfy the check by itself.
  ui::clearNotices();
  onGame([] { sandbox::removeRained(sandbox::carRain); });
  EXPECT_TRUE(hasNotice("Removed 1"));
  EXPECT_FALSE(exists(mine));
  EXPECT_TRUE(sandbox::carRain.fallen.empty());
  onGame([] { sandbox::removeRained(sandbox::carRain); });
  EXPECT_TRUE(hasNotice("Removed 0"));
}

// Car Rain's and the Vehicle Gun's Keep trims and their Remove rows take
// everyone out of a car before it goes, and leave a car another story
// character or a mission's ped sits in (listed, kept over the cap).
TEST_F(Rain, TrimsAndRemoveRowsEmptyTheSeatsAndSpareStoryAndMissionRiders) {
  // The values index names below, so both must keep the same order.
  enum Path { kRainTrim, kRainRemove, kGunTrim, kGunRemove };
  const char* const names[] = {"Car Rain's Keep", "Remove Rained", "Keep Launched", "Remove Launched Vehicles"};
  const riders::Rider kinds[] = {riders::kGuard, riders::kStranger, riders::kLucia, riders::kMissionPed};
  // The setting is shared by the whole test run. Resetting it in a destructor also covers an
  // ASSERT that leaves the test early.
  struct Riders {
    Riders() { worldfx::setting("vehicle-riders", "1"); }
    ~Riders() { worldfx::setting("vehicle-riders", "0"); }
  } withRiders;
  for (Path path : {kRainTrim, kRainRemove, kGunTrim, kGunRemove})
    for (riders::Rider r : kinds) {
      SCOPED_TRACE(testing::Message() << names[path] << ", " << riders::name(r));
      // The framework sets the fixture up only once per test, so each of the sixteen combinations
      // of path and rider starts over by hand here and cleans up with TearDown at the end of the
      // pass.
      SetUp();
      vehicles();
      const bool rain = path == kRainTrim || path == kRainRemove;
      sandbox::carRain.on = true;
      sandbox::carRain.kind = 1;
      sandbox::carRain.keep = 1;
      sandbox::launcher.keep = 1;
      // Both features keep their cars in a deque with the oldest in front, so one reference lets
      // the checks below serve all four paths.
      std::deque<Entity>& list = rain ? sandbox::carRain.fallen : sandbox::launcher.launched;
      // Adds one more car the way the feature does. Launched cars are placed by list length, at 6
      // m for the first and 12 m for the second, so they don't stand in each other.
      auto another = [&] {
        if (rain) {
          onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
        } else {
          const Entity v = vehicleAt(6.0f * (float)list.size() + 6, 0);
          onGame([&] { sandbox::keepLaunched(v); });
        }
      };
      another();
      ASSERT_EQ(list.size(), 1u);
      const Entity old = list.back();
      const Entity rider = riders::seat(r, old);
      ui::clearNotices();
      // The trims have no call of their own here: with Keep at 1, adding a second car is what
      // pushes the old one out.
      if (path == kRainTrim || path == kGunTrim) another();
      if (path == kRainRemove) onGame([] { sandbox::removeRained(sandbox::carRain); });
      if (path == kGunRemove) onGame([] { sandbox::removeLaunched(); });
      const bool stays = riders::stays(r);
      EXPECT_EQ(exists(old), stays);
      // The rider must survive on every path. Either the car stays with the rider still seated, or
      // the seats are emptied before the car is deleted.
      EXPECT_TRUE(exists(rider)) << "the rider went with the car";
      EXPECT_EQ(riders::seated(rider), stays);
      EXPECT_EQ(!list.empty() && list.front() == old, stays);
      if (path == kRainRemove) {
        EXPECT_TRUE(hasNotice(stays ? "Removed 0" : "Removed 1"));
      } else if (path == kGunRemove) {
        EXPECT_TRUE(hasNotice(stays ? "Removed 0 launched vehicles" : "Removed 1 launched vehicles"));
      }
      TearDown();
    }
}

// What a reload deletes of what the copy before made goes as the removals
// do: a car with its seats emptied first, and not one someone the menu leaves
// alone sits in.
TEST_F(Rain, AReloadRemovesARainedCarAsTheRemoveRowsDo) {
  struct Riders {
    Riders() { worldfx::setting("vehicle-riders", "1"); }
    ~Riders() { worldfx::setting("vehicle-riders", "0"); }
  } withRiders;
  for (riders::Rider r : {riders::kGuard, riders::kStranger, riders::kLucia, riders::kMissionPed}) {
    SCOPED_TRACE(riders::name(r));
    SetUp();
    vehicles();
    sandbox::carRain.on = true;
    sandbox::carRain.kind = 1;
    onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
    ASSERT_EQ(sandbox::carRain.fallen.size(), 1u);
    const Entity old = sandbox::carRain.fallen.back();
    const Entity rider = riders::seat(r, old);
    // Writes the list of made cars to the state. The recovery further down works from that saved
    // record, since the list in memory is cleared in between.
    onGame([] { sandbox::saveBeforeUnload(); });
    sandbox::carRain.fallen.clear();  // the next copy lists nothing of its own
    sandbox::carRain.on = false;
    onGame([] { sandbox::recoverAfterReload(); });
    const bool stays = riders::stays(r);
    EXPECT_EQ(exists(old), stays);
    EXPECT_TRUE(exists(rider)) << "the rider went with the car";
    EXPECT_EQ(riders::seated(rider), stays);
    TearDown();
  }
}

// The empty pool is still recorded as loaded for its kind. Without that, each of the three drops
// would try to build it again and repeat the notice.
TEST_F(Rain, PedRainWithNoModelOfTheKindSaysSoOnce) {
  catalogue(1, {"Ambient Male|a|1111"});
  sandbox::pedRain.isPed = true;
  sandbox::pedRain.on = true;
  sandbox::pedRain.kind = 1;  // Animals
  for (int i = 0; i < 3; ++i) onGameLong([] { sandbox::rainDrop(sandbox::pedRain); });
  EXPECT_EQ(noticeCount("Ped Rain: no model of that kind loaded"), 1);
  EXPECT_EQ(sandbox::pedRain.loadedKind, 1);
  EXPECT_FALSE(sandbox::pedRain.busy);
  // Another kind: a fresh pool, and a ped falls.
  sandbox::pedRain.kind = 0;
  onGameLong([] { sandbox::rainDrop(sandbox::pedRain); });
  ASSERT_EQ(sandbox::pedRain.fallen.size(), 1u);
  EXPECT_EQ(modelOf(sandbox::pedRain.fallen[0]), 0x1111u);
}

// The Vehicle Class changes while the pool's models load: the pool stays
// recorded for the class it was built from, so the next drop builds the new one.
TEST_F(Rain, AClassChangedWhileThePoolLoadsIsLoadedAtTheNextDrop) {
  vehicles();
  // Makes each model load last longer than the three frames run below, so the job is surely caught
  // in the middle of loading.
  worldfx::setting("model-frames", "4");
  sandbox::carRain.on = true;
  sandbox::carRain.kind = 14;  // Helicopters
  harness::postJob([] { sandbox::rainDrop(sandbox::carRain); });
  for (int i = 0; i < 3 && !harness::jobDone(); ++i) menufx::frame();
  ASSERT_FALSE(harness::jobDone()) << "still loading";
  sandbox::carRain.kind = 1;  // Super, between two frames of the loads
  // The bound turns a job that never ends into a failed check instead of a hung test.
  for (int i = 0; i < 200000 && !harness::jobDone(); ++i) menufx::frame();
  ASSERT_TRUE(harness::jobDone());
  EXPECT_EQ(sandbox::carRain.loadedKind, 14) << "recorded for the class it was built from";
  onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  EXPECT_EQ(sandbox::carRain.loadedKind, 1);
  EXPECT_EQ(sandbox::carRain.models, std::vector<uint64_t>{0x2224});
  ASSERT_FALSE(sandbox::carRain.fallen.empty());
  EXPECT_EQ(modelOf(sandbox::carRain.fallen.back()), 0x2224u);
  worldfx::setting("model-frames", "3");
}

TEST_F(Rain, PacedByRateOneJobAtATimeAndModelsReleasedWhenOff) {
  vehicles();
  sandbox::carRain.on = true;
  // The rate is in drops per second: held at 0.1, it gives one drop every 10 s, so a tick at 100
  // sets the next drop to 110.
  sandbox::carRain.rate = 0.05f;  // counts as 0.1
  const size_t before = jobs::queued();
  onGame([] { sandbox::rainTick(sandbox::carRain, 100); });
  EXPECT_TRUE(sandbox::carRain.busy);
  EXPECT_NEAR(sandbox::carRain.nextDrop, 110, 1e-4);
  // At 120 the next drop is already due, so only the busy flag can hold back a second job.
  onGame([] { sandbox::rainTick(sandbox::carRain, 120); });  // busy: nothing
  EXPECT_EQ(jobs::queued(), before + 1);
  runJobs();
  EXPECT_FALSE(sandbox::carRain.busy);
  EXPECT_EQ(sandbox::carRain.fallen.size(), 1u);
  // No longer busy, but 105 is before 110, so this time the pacing alone holds the drop back.
  onGame([] { sandbox::rainTick(sandbox::carRain, 105); });
  EXPECT_FALSE(sandbox::carRain.busy);
  sandbox::carRain.on = false;
  // An off tick forgets the pool. With loadedKind at -1 no kind matches, so the next drop after
  // switching on builds the pool anew.
  onGame([] { sandbox::rainTick(sandbox::carRain, 106); });
  EXPECT_TRUE(sandbox::carRain.models.empty());
  EXPECT_EQ(sandbox::carRain.loadedKind, -1);
  EXPECT_EQ(jobs::queued(), before + 1);
  runJobs();
}

// The tick must take busy back when its job finds no room. Since a busy rain queues nothing, a
// flag left set would stop it for good.
TEST_F(Rain, AFullQueueClearsBusyAndTriesLater) {
  vehicles();
  sandbox::carRain.on = true;
  for (size_t i = jobs::queued(); i < jobs::kMaxWaiting; ++i) jobs::enqueue("filler", [] {});
  onGame([] { sandbox::rainTick(sandbox::carRain, 1); });
  EXPECT_FALSE(sandbox::carRain.busy);
  runJobs();
  onGame([] { sandbox::rainTick(sandbox::carRain, 2); });
  EXPECT_TRUE(sandbox::carRain.busy);
  runJobs();
  EXPECT_EQ(sandbox::carRain.fallen.size(), 1u);
}

struct Cash : Fixture {
  // Prepares what a shot would leave behind, the landing points and the busy flag, then runs the
  // drop job to its end, over as many frames as the model needs to load. The job must use up the
  // landings and clear the flag.
  void dropAt(std::vector<game::Vector3> points) {
    for (const game::Vector3& p : points) sandbox::money.landing.push_back(p);
    sandbox::money.busy = true;
    onGameLong([] { sandbox::dropCash(); });
  }
};

TEST_F(Cash, OnePieceAboveTheLandingOrFiveScattered) {
  const Pos p = where(me());
  const game::Vector3 l = game::makeVector3(p.x + 3, p.y, p.z);
  dropAt({l});
  EXPECT_FALSE(sandbox::money.busy);
  ASSERT_EQ(sandbox::money.dropped.size(), 1u);
  Pos at = where(sandbox::money.dropped[0]);
  EXPECT_NEAR(at.x, l.x, 0.001f);
  EXPECT_NEAR(at.y, l.y, 0.001f);
  EXPECT_NEAR(at.z, l.z + 0.4f, 0.001f);
  EXPECT_EQ(modelOf(sandbox::money.dropped[0]), util::nameHash("prop_am_com_cash_roll_pocket_01a"));
  EXPECT_EQ(logLines("sandbox: money gun dropped Cash Roll"), 1);
  // Five pieces per landing, added to the one already there, make six. The loop starts at 1 to
  // skip that first piece, which fell straight and has no scatter.
  sandbox::money.perShot = 5;
  dropAt({l});
  ASSERT_EQ(sandbox::money.dropped.size(), 6u);
  for (size_t i = 1; i < 6; ++i) {
    const Entity e = sandbox::money.dropped[i];
    at = where(e);
    const float s = std::hypot(at.x - l.x, at.y - l.y);
    EXPECT_GE(s, 0.299f);
    EXPECT_LE(s, 0.891f);
    const std::vector<uint64_t> v = lastCallOn(kSetVelocity, e);
    ASSERT_GE(v.size(), 4u);
    // The two horizontal parts share word 2, so y needs the second argument.
    const float vx = wordFloat(v[2]), vy = wordFloat(v[2], true), vz = wordFloat(v[3]);
    EXPECT_NEAR(std::hypot(vx, vy), 1.5f, 0.001f);
    // The dot product equals speed times distance only if both point the same way. For a piece 0.6
    // m out it must be 1.5 x 0.6 = 0.9; a sideways throw would give 0.
    EXPECT_NEAR(vx * (at.x - l.x) + vy * (at.y - l.y), 1.5f * s, 0.01f);  // outward
    EXPECT_FLOAT_EQ(vz, 3);
  }
}

TEST_F(Cash, KeepDeletesTheOldestAndMarkedBillsUseTheirKey) {
  const Pos p = where(me());
  sandbox::money.keep = 5;
  sandbox::money.cash = 3;
  std::vector<game::Vector3> six;
  for (int i = 0; i < 6; ++i) six.push_back(game::makeVector3(p.x + 2 + i, p.y, p.z));
  dropAt({six[0]});
  const Entity oldest = sandbox::money.dropped[0];
  // Five landings in one job on top of the first piece make six, one over Keep, so exactly the
  // oldest goes.
  dropAt({six.begin() + 1, six.end()});
  EXPECT_FALSE(exists(oldest));
  ASSERT_EQ(sandbox::money.dropped.size(), 5u);
  for (const Entity& e : sandbox::money.dropped) EXPECT_EQ(modelOf(e), 0xCD618C56171950A2ull);
  // Picked up pieces leave the list without counting.
  onGame([] {
    Entity e = sandbox::money.dropped[2];
    game::deleteEntity(e);
  });
  // Four live pieces are under the cap of five, so nothing is due for deletion; the trim still has
  // to drop the dead handle from the list.
  onGame([] { sandbox::trimCash(); });
  EXPECT_EQ(sandbox::money.dropped.size(), 4u);
  onGame([] { sandbox::removeDroppedCash(); });
  EXPECT_TRUE(sandbox::money.dropped.empty());
  // Asks the test game itself rather than the list, so a piece that was only forgotten and not
  // deleted would be found.
  EXPECT_TRUE(madeOfKind(2).empty());
}

TEST_F(Cash, AModelThatDoesNotLoadDropsTheLandings) {
  // Far more frames than the job waits for a model, so the load times out. Both landings must then
  // be discarded and busy cleared, or the gun would stay blocked.
  worldfx::setting("model-frames", "100000");
  const Pos p = where(me());
  dropAt({game::makeVector3(p.x, p.y, p.z), game::makeVector3(p.x + 1, p.y, p.z)});
  worldfx::setting("model-frames", "3");
  EXPECT_EQ(logLines("Money Gun: the model didn't load"), 1);  // the notice itself has timed out by now
  EXPECT_TRUE(sandbox::money.landing.empty());
  EXPECT_TRUE(sandbox::money.dropped.empty());
  EXPECT_FALSE(sandbox::money.busy);
}

}  // namespace

namespace {
using sandboxfx::Fixture;
using UnloadSave = Fixture;

// A drop within the second after a save still reaches the file at an unload.
TEST_F(UnloadSave, WritesWhatWasMadeSinceTheLastSave) {
  // With one model in the class, each drop adds one car, so the saved count tells how many drops
  // reached the file.
  catalogue(0, {"Super|a|2222"});
  sandbox::carRain.on = true;
  sandbox::carRain.kind = 1;
  sandboxfx::onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  sandboxfx::tickAt(1);
  EXPECT_NE(sandboxfx::readState().find("count=1\n"), std::string::npos) << sandboxfx::readState();
  sandboxfx::onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  sandboxfx::tickAt(1.5);  // within the second: not written
  EXPECT_NE(sandboxfx::readState().find("count=1\n"), std::string::npos);
  // This save ignores the one-second spacing that held back the tick at 1.5, so the second car is
  // written as well and the count goes from 1 to 2.
  sandbox::saveBeforeUnload();
  EXPECT_NE(sandboxfx::readState().find("count=2\n"), std::string::npos) << sandboxfx::readState();
}
}  // namespace
