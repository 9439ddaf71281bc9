// The Vehicle Gun: the pool and the hidden magazine, shots from the magazine
// and through the launch job, the caps, the class change and the clean-up.
#include <cmath>

#include "core/aim.h"
#include "core/engine.h"
#include "core/jobs.h"
#include "core/listeners.h"
#include "core/world.h"
#include "sandbox_fixture.h"
#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "testgame/entities.h"
#include "story_fixture.h"
#include "testgame/tasks.h"
#include "world_settings.h"

namespace pedscombat {
// Declared by hand, since none of the headers above is named for it; the signature must match the
// definition or the test won't link.
void setPlayerShooting(bool on, uint32_t weapon);
}

namespace {
using namespace sandboxfx;
using game::Entity;

constexpr uint64_t kFixed = 0x562E51A9867EED7Dull;
constexpr uint64_t kEngineHealth = 0x74B9AB107423A466ull;
constexpr uint64_t kBodyHealth = 0x0D73985FAA33551Bull;
constexpr uint64_t kTankHealth = 0x1C4136B3954D6E71ull;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kCamCoord = 0xF467A691A6ACDFDFull;
constexpr uint64_t kCamRot = 0xA7D6A859FDAD2D4Aull;

struct Aim {
  game::Vector3 camera, direction;
};
// Reads the camera's place and direction through the same natives on the game thread. Tests take
// it before they fire and don't move the camera, so one reading serves for every shot.
Aim aim() {
  Aim a{};
  onGame([&] {
    game::begin(kCamCoord);
    a.camera = game::readVector(game::call());
    game::begin(kCamRot);
    game::push(int32_t(2));
    a.direction = game::directionFromRotation(game::readVector(game::call()));
  });
  return a;
}

// The classes used here are 1 Super with two models, 2 Sports with one, 3 Sports Classics with a
// model the game lacks, and 4 Muscle with none. "Sports Classics" begins with "Sports", so a class
// must match by its whole name.
struct VehicleGun : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    catalogue(0, {"Super|a|2222", "Super|b|2224", "Sports|c|2225", "Sports Classics|nothing|7777"});
    sandbox::launcher.vehicleClass = 1;
  }
  // A held trigger, a refusing vehicle task or a listener would carry over into the next test. The
  // base goes last, after the gun's own state is undone.
  void TearDown() override {
    pedscombat::setPlayerShooting(false, 0);
    tasks::setMode(tasks::kVehicle, tasks::kFinish);
    game::clearListeners();
    Fixture::TearDown();
  }
  // The pool loaded and the magazine filled for the selected class.
  void loaded(int size) {
    sandbox::launcher.on = true;
    sandbox::launcher.magazineSize = size;
    // Two rounds are needed: the first step queues the model load, and only once that job has run
    // can the next step queue the refill.
    tickAt(0);
    runJobs();
    tickAt(0.01);
    runJobs();
  }
  void expectFired(const Entity& v, const Aim& a, float speed) {
    const Pos at = where(v);
    // A fired vehicle starts 9 m from the camera along the view, and its velocity is that
    // direction times the speed.
    EXPECT_NEAR(at.x, a.camera.x + 9 * a.direction.x, 0.01f);
    EXPECT_NEAR(at.y, a.camera.y + 9 * a.direction.y, 0.01f);
    EXPECT_NEAR(at.z, a.camera.z + 9 * a.direction.z, 0.01f);
    const std::vector<uint64_t> w = lastCallOn(kSetVelocity, v);
    ASSERT_GE(w.size(), 4u);
    // The velocity is packed two floats to a word: x in the low half of word 2, y in the high
    // half, z in word 3.
    EXPECT_NEAR(wordFloat(w[2]), speed * a.direction.x, 0.01f);
    EXPECT_NEAR(wordFloat(w[2], true), speed * a.direction.y, 0.01f);
    EXPECT_NEAR(wordFloat(w[3]), speed * a.direction.z, 0.01f);
  }
};

TEST_F(VehicleGun, MagazineKeepsFiveHiddenUnderThePlayer) {
  const Pos p = where(me());
  loaded(5);
  EXPECT_EQ(sandbox::launcher.modelsClass, 1);
  EXPECT_EQ(sandbox::launcher.models.size(), 2u);
  // Two of the four catalogue lines are Super; the other classes' models are not loaded.
  EXPECT_EQ(logLines("sandbox: vehicle gun: 2 models loaded (class Super)"), 1);
  ASSERT_EQ(sandbox::launcher.magazine.size(), 5u);
  EXPECT_EQ(sandbox::launcher.magazineClass, 1);
  for (const Entity& v : sandbox::launcher.magazine) {
    const Pos at = where(v);
    // The stored vehicles wait 25 m under the player, unseen, frozen and without collision, so
    // they neither fall nor touch anything until they are fired.
    EXPECT_NEAR(at.z, p.z - 25, 0.01f);
    EXPECT_NEAR(at.x, p.x, 0.01f);
    const Flags f = flagsOf(v);
    EXPECT_FALSE(f.visible);
    EXPECT_TRUE(f.frozen);
    EXPECT_FALSE(f.collision);
    EXPECT_TRUE(f.invincible);
    EXPECT_TRUE(modelOf(v) == 0x2222 || modelOf(v) == 0x2224);
  }
  // Full: no further refill job.
  const size_t before = jobs::queued();
  // With five of five stored a step has nothing to ask for, so the queue must not grow.
  tickAt(0.02);
  EXPECT_EQ(jobs::queued(), before);
}

TEST_F(VehicleGun, AHeldTriggerFiresOneVehicleEveryTwentiethOfASecond) {
  loaded(5);
  const Aim a = aim();
  pedscombat::setPlayerShooting(true, 0x1B06D571);
  // Shots are at least 0.05 s apart. The one at 1.0 fires, 1.02 and 1.04 come too early, and 1.06
  // fires again: two vehicles from four steps.
  for (double t : {1.0, 1.02, 1.04, 1.06}) tickAt(t);
  pedscombat::setPlayerShooting(false, 0);
  ASSERT_EQ(sandbox::launcher.launched.size(), 2u);
  for (const Entity& v : sandbox::launcher.launched) {
    const Flags f = flagsOf(v);
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(f.collision);
    EXPECT_FALSE(f.invincible);
    EXPECT_EQ(callsOn(kFixed, v), 1);
    for (uint64_t id : {kEngineHealth, kBodyHealth, kTankHealth}) {
      const std::vector<uint64_t> w = lastCallOn(id, v);
      ASSERT_GE(w.size(), 3u);
      // The three health values are set to 1000 as the vehicle leaves the magazine.
      EXPECT_FLOAT_EQ(wordFloat(w[2]), 1000);
    }
    expectFired(v, a, 100);
  }
  // Each shot asked for a refill.
  EXPECT_TRUE(sandbox::launcher.refillBusy);
  runJobs();
  // Two shots left three of the five; the refill job brings it back to full.
  EXPECT_EQ(sandbox::launcher.magazine.size(), 5u);
}

TEST_F(VehicleGun, WithoutAMagazineAtMostTwelveShotsWaitForTheLaunchJob) {
  sandbox::launcher.speed = 50;
  const Aim a = aim();
  const size_t before = jobs::queued();
  // Each call adds a waiting shot until there are 12; the last three are dropped. The first one
  // queues the launch job, and fireBusy keeps the others from queueing more, hence one new job for
  // 15 calls.
  for (int i = 0; i < 15; ++i) onGame([] { sandbox::vehicleGunShot(); });  // Launch Vehicle, the gun off
  EXPECT_EQ(sandbox::launcher.waiting.size(), 12u);
  EXPECT_EQ(jobs::queued(), before + 1);
  EXPECT_TRUE(sandbox::launcher.fireBusy);
  runJobs();
  EXPECT_FALSE(sandbox::launcher.fireBusy);
  ASSERT_EQ(sandbox::launcher.launched.size(), 12u);
  // The camera hasn't moved, so all twelve share one start point and one velocity, here at the
  // speed of 50 set above.
  for (const Entity& v : sandbox::launcher.launched) expectFired(v, a, 50);
}

TEST_F(VehicleGun, KeepLaunchedCapsUnlessKeepAll) {
  sandbox::launcher.keep = 1;
  // All three are launched by one job, and the cap still applies: the two older ones are deleted
  // from the world, not just from the list.
  for (int i = 0; i < 3; ++i) onGame([] { sandbox::vehicleGunShot(); });
  runJobs();
  ASSERT_EQ(sandbox::launcher.launched.size(), 1u);
  EXPECT_EQ(madeOfKind(1).size(), 1u);
  // The one the player sits in is not deleted and stays listed, over the cap.
  const Entity mine = sandbox::launcher.launched.back();
  // Seat -1 is the driver's.
  onGame([&] { engine::putIntoVehicle(game::playerPed(), mine, -1); });
  onGame([] { sandbox::vehicleGunShot(); });
  runJobs();
  EXPECT_TRUE(exists(mine));
  ASSERT_EQ(sandbox::launcher.launched.size(), 2u);
  // The list runs from oldest to newest, so the protected vehicle is in front and is the first one
  // the cap would take.
  EXPECT_EQ(sandbox::launcher.launched.front(), mine);
  sandbox::launcher.keepAll = true;
  for (int i = 0; i < 3; ++i) onGame([] { sandbox::vehicleGunShot(); });
  runJobs();
  EXPECT_EQ(sandbox::launcher.launched.size(), 5u);
  onGame([] {
    // Deletes through a copy, so the list keeps an entry for a vehicle that is gone. Removal must
    // cope with it and not count it: of five entries, one is gone and one holds the player, which
    // leaves 3.
    Entity gone = sandbox::launcher.launched[2];
    game::deleteEntity(gone);
  });
  onGame([] { sandbox::removeLaunched(); });
  EXPECT_TRUE(hasNotice("Removed 3 launched vehicles"));
  EXPECT_TRUE(exists(mine));
  ASSERT_EQ(sandbox::launcher.launched.size(), 1u);
  // Out of it, Remove Launched Vehicles reaches it.
  entities::with({mine.a, mine.b}, [](entities::State& st) {
    for (world::Entity& x : st.seats) x = {0, 0};
  });
  onGame([] { sandbox::removeLaunched(); });
  EXPECT_TRUE(hasNotice("Removed 1 launched vehicles"));
  EXPECT_FALSE(exists(mine));
  EXPECT_TRUE(sandbox::launcher.launched.empty());
}

// The listener is a plain function and can't capture, so what it saw is kept here. The test clears
// it before it adds the listener.
Entity g_firstMade;
void changeClassOnFirst(int kind, uint64_t, const Entity& e) {
  // Acts once, on the first vehicle (kind 1); the class must not be set again while the later
  // refill runs.
  if (kind != 1 || !g_firstMade.zero()) return;
  g_firstMade = e;
  sandbox::launcher.vehicleClass = 2;
}

TEST_F(VehicleGun, AClassChangeWhileFillingDeletesTheNewVehicleAndRefillsForTheNewClass) {
  sandbox::launcher.on = true;
  // Loads the Super pool before the listener is added, so the class changes during the fill and
  // not during the load.
  tickAt(0);
  runJobs();
  g_firstMade = {};
  game::listeners().entitySpawned.add(changeClassOnFirst);
  tickAt(0.01);
  runJobs();
  ASSERT_FALSE(g_firstMade.zero());
  // The vehicle was made for a class that is no longer selected, so the fill job has to delete it
  // and not store it; otherwise it would be left in the world with no list holding it.
  EXPECT_FALSE(exists(g_firstMade));
  EXPECT_TRUE(sandbox::launcher.magazine.empty());
  // The old class's magazine goes, the pool reloads, the magazine refills.
  for (int i = 0; i < 4; ++i) {
    tickAt(0.02 + i * 0.01);
    runJobs();
  }
  EXPECT_EQ(sandbox::launcher.modelsClass, 2);
  // No size was set in this test, so this is the default of 30. Only the Sports model is allowed
  // in it, none of the Super ones.
  ASSERT_EQ(sandbox::launcher.magazine.size(), 30u);
  for (const Entity& v : sandbox::launcher.magazine) EXPECT_EQ(modelOf(v), 0x2225u);
  // Off: the magazine is deleted and the pool released.
  sandbox::launcher.on = false;
  tickAt(1);
  // Checked before any job runs: switching off does its clean-up in the step itself.
  EXPECT_TRUE(sandbox::launcher.magazine.empty());
  EXPECT_EQ(sandbox::launcher.modelsClass, -1);
  EXPECT_TRUE(sandbox::launcher.models.empty());
  EXPECT_TRUE(madeOfKind(1).empty());
  runJobs();
}

// Turn Everything Off as Unload runs it (no frame step follows, no job
// runs): the gun's pool and the rain's models are released at once.
TEST_F(VehicleGun, AllOffReleasesThePoolAndTheRainsModelsAtOnce) {
  constexpr uint64_t kReleaseModel = 0xD742B065B5269106ull;  // SET_MODEL_AS_NO_LONGER_NEEDED
  loaded(5);
  ASSERT_EQ(sandbox::launcher.models.size(), 2u);
  sandbox::carRain.on = true;
  sandbox::carRain.kind = 1;
  onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
  const size_t rain = sandbox::carRain.models.size();
  // With no rain models the count below would say nothing about the rain.
  ASSERT_GT(rain, 0u);
  // Drops the calls recorded so far, so that only the releases made by allOff are counted.
  worldfx::clear();
  onGame([] { sandbox::allOff(); });
  // One release for each entry of each list. The gun and the rain can both hold Super's models,
  // and each holder gives back its own.
  EXPECT_EQ(worldfx::count(kReleaseModel), (int)(2 + rain));
  EXPECT_TRUE(sandbox::launcher.models.empty());
  EXPECT_EQ(sandbox::launcher.modelsClass, -1);
  EXPECT_TRUE(sandbox::carRain.models.empty());
  EXPECT_EQ(sandbox::carRain.loadedKind, -1);
  // Nothing is left for a later step to release.
  worldfx::clear();
  tickAt(1);
  runJobs();
  EXPECT_EQ(worldfx::count(kReleaseModel), 0);
}

// Unload while a job loads the rain's or the gun's models: the job goes on
// after the copy's steps stopped, finds its toy off and releases what it
// loaded itself.
TEST_F(VehicleGun, ALoadThatFindsItsToyOffReleasesWhatItLoaded) {
  constexpr uint64_t kReleaseModel = 0xD742B065B5269106ull;  // SET_MODEL_AS_NO_LONGER_NEEDED
  worldfx::setting("model-frames", "3");  // each load waits three frames
  // Kept for two uses: the wrapper below still calls it, so the world's frame count goes on, and
  // it is put back after each pass.
  const std::function<void()> frame = fixture::onFrame;
  for (const bool gun : {false, true}) {
    SCOPED_TRACE(gun ? "the Vehicle Gun" : "Car Rain");
    sandbox::carRain.kind = 1;
    // Just one of the two toys is on in each pass, so the releases counted at the end belong to
    // that one.
    sandbox::carRain.on = !gun;
    sandbox::launcher.on = gun;
    // The toy goes off during the first load's wait.
    fixture::onFrame = [frame] {
      frame();
      sandbox::carRain.on = sandbox::launcher.on = false;
    };
    worldfx::clear();
    if (gun)
      onGameLong([] { sandbox::loadGunModels(1); });
    else
      onGameLong([] { sandbox::rainDrop(sandbox::carRain); });
    // Put back before the next pass, or the old wrapper would switch the next toy off outside its
    // load. The callback is also set only once per suite, so later tests would keep it.
    fixture::onFrame = frame;
    EXPECT_TRUE(sandbox::carRain.models.empty());
    EXPECT_EQ(sandbox::carRain.loadedKind, -1);
    EXPECT_TRUE(sandbox::launcher.models.empty());
    EXPECT_EQ(sandbox::launcher.modelsClass, -1);
    // The lists are empty, so nobody else could give these models back later; the job must do it
    // before it ends.
    EXPECT_EQ(worldfx::count(kReleaseModel), 2);  // Super: a and b
  }
}

TEST_F(VehicleGun, FailuresAreNotedOnce) {
  sandbox::launcher.vehicleClass = 4;  // Muscle: none listed
  // The class is found empty only when the job runs, so the notice comes after runJobs and not
  // from the shot itself.
  onGame([] { sandbox::vehicleGunShot(); });
  runJobs();
  EXPECT_TRUE(hasNotice("Vehicle Gun: no vehicle in that class"));
  sandbox::launcher.vehicleClass = 3;  // a model the game doesn't have
  onGame([] { sandbox::vehicleGunShot(); });
  runJobs();
  EXPECT_EQ(logLines("Vehicle Gun: the model didn't load"), 1);
  // A model the game never makes: skipped from then on, logged once.
  tasks::setMode(tasks::kVehicle, tasks::kRefuse);
  sandbox::launcher.vehicleClass = 2;
  // Both shots draw the one Sports model. It is reported once for the two of them, since the first
  // failure puts it on the skip list.
  for (int i = 0; i < 2; ++i) onGame([] { sandbox::vehicleGunShot(); });
  runJobs();
  tasks::setMode(tasks::kVehicle, tasks::kFinish);
  EXPECT_EQ(logLines("sandbox: 0x0000000000002225 (Sports|c) never finished: skipped from now on"), 1);
  EXPECT_TRUE(sandbox::launcher.launched.empty());
  onGame([] { sandbox::vehicleGunShot(); });
  runJobs();
  EXPECT_TRUE(hasNotice("Vehicle Gun: no vehicle in that class"));
}

TEST_F(VehicleGun, AFullQueueClearsEachBusyFlagAndKeepsTheShots) {
  sandbox::launcher.on = true;
  // Fills the queue from whatever it already holds up to its limit, so the next enqueue is
  // refused.
  for (size_t i = jobs::queued(); i < jobs::kMaxWaiting; ++i) jobs::enqueue("filler", [] {});
  tickAt(0);
  // The flag has to drop when the job is refused. If it stayed set, no later step would queue the
  // load again and the pool would never load.
  EXPECT_FALSE(sandbox::launcher.loadBusy);
  onGame([] { sandbox::vehicleGunShot(); });
  EXPECT_FALSE(sandbox::launcher.fireBusy);
  // The shot isn't lost with its job; it stays in the waiting list for a later launch.
  EXPECT_EQ(sandbox::launcher.waiting.size(), 1u);
  runJobs();
  tickAt(0.01);
  // The queue is empty again, so this step gets its load job in, and now the flag stays set until
  // that job runs.
  EXPECT_TRUE(sandbox::launcher.loadBusy);
  onGame([] { sandbox::vehicleGunShot(); });
  runJobs();
  // The kept shot and the new one are both launched.
  EXPECT_EQ(sandbox::launcher.launched.size(), 2u);
}

}  // namespace
