// The weapons' step: the catalogue once the game is ready, Infinite Ammo and
// No Reload, the Ammo page's actions, and the gun modes where scripted shots
// land in the stand-in's world.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/notices.h"
#include "peds/models.h"
#include "places/bookmarks.h"
#include "testgame/arsenal.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "testgame/world_custody.h"
#include "ui/menu.h"
#include "wcat_fixture.h"
#include "weapons/weapons.h"
#include "world_natives.h"

namespace {
using wcatfx::Fixture;
using wcatfx::onGame;
using wcatfx::set;
constexpr uint32_t kDuke = 0x63701876, kKnife = 0x8D6185FC;
// These ids pick calls out of the worldfx record, by count or by last argument words; kSetCurrent
// and kCamCoord are also called by the tests themselves.
constexpr uint64_t kSetAmmo = 0xEE189281A02E1E0Full, kAmmoType = 0xCD94608B80152C74ull,
                   kClip = 0x494358BE0455E1F9ull, kExplosion = 0x6256DACF8290A709ull,
                   kForce = 0xCCC0F63B0EA170A2ull, kShooting = 0x32F80E5ECB9E97D7ull,
                   kProbe = 0x5CE1AA79C886F927ull, kSetCurrent = 0xAB6883F352096D4Dull,
                   kCamCoord = 0xF467A691A6ACDFDFull, kScriptFire = 0xFBAFC777947C9E81ull;

// Steps the weapons code on a clock the test owns, so every interval is exact and no real time
// passes. The catalogue is built in SetUp, which keeps that work out of the steps being counted.
struct Tick : Fixture {
  double t = 100.0;
  void SetUp() override {
    Fixture::SetUp();
    onGame([] { weapons::buildCatalogue(); });
    // Must come last: building the catalogue may leave calls in the record, and the counts below
    // start from an empty one.
    worldfx::clear();
  }
  // The clock moves before the step, so the first default step runs at 100.02. It only ever goes
  // forward, and it carries on across weapon changes and settings within a test.
  void tick(double dt = 0.02) {
    t += dt;
    onGame([this] { weapons::tick(t); });
  }
  // Gives the weapon, makes it the current one, then empties the record so the switch itself is
  // not counted. A weapon held earlier is not taken away here.
  void hold(uint32_t hash) {
    set("player-weapon", util_hex(hash));
    onGame([hash] { game::invokeNative(kSetCurrent, wcatfx::me(), hash, 1, 0, 0, 0, 0); });
    worldfx::clear();
  }
  static std::string util_hex(uint32_t h) {
    // Eight upper-case digits with leading zeros, the form the player-weapon setting is given
    // elsewhere: kDuke becomes "63701876".
    char b[16];
    snprintf(b, sizeof b, "%08X", (unsigned)h);
    return b;
  }
  void playerAt(float* p) { entities::position(world::player(), p); }
  // The aim ray hits dx metres east of the player (and the n-th entity).
  void shootAt(float dx, float dy, float dz, int entity = 0) {
    // The offset is taken from where the player stands now, so a call after a teleport aims from
    // the new spot. Entity numbers start at 1, and 0 means the ray hits none. The shooting flag
    // stays on afterwards: each later tick is another shot until a test sets it to 0.
    float p[4];
    playerAt(p);
    char b[96];
    snprintf(b, sizeof b, "%f %f %f", p[0] + dx, p[1] + dy, p[2] + dz);
    set("shot-at", b);
    set("shot-entity", std::to_string(entity));
    set("player-shooting", "1");
  }
  // Puts the entity dx metres east at the player's own height, in line with shootAt(dx, 0, 0). The
  // order of spawning matters, since shootAt names an entity by its number.
  world::Entity spawn(entities::Kind kind, float dx) {
    float p[4];
    playerAt(p);
    const float at[3] = {p[0] + dx, p[1], p[2]};
    return entities::create(kind, kind == entities::kPed ? 0x1111 : 0x2222, at, 0, 1);
  }
};
// Takes the bits of the lower half as a float, without converting the number. For the word
// 0x412000003F800000, low gives 1.0 and high gives 10.0.
float low(uint64_t w) {
  const uint32_t u = (uint32_t)w;
  float f;
  memcpy(&f, &u, 4);
  return f;
}
float high(uint64_t w) { return low(w >> 32); }
}  // namespace

// Guards the cost of a frame with no option switched on: any further native asked unconditionally
// in the step fails here.
TEST_F(Tick, IdleItAsksOneNative) {
  tick();
  EXPECT_EQ(worldfx::calls().size(), 1u);
  EXPECT_EQ(worldfx::calls()[0].id, 0x6471F11FF69D8A77ull);  // PLAYER_PED_ID
}

TEST_F(Tick, TheCatalogueIsBuiltOnceTheModelsAreChecked) {
  // Drops the catalogue SetUp built, so the first tick has to build it again.
  weapons::resetForTests();
  // The log keeps lines from earlier builds, so only the rise over this count matters. The second
  // tick must not add another line.
  const int before = wcatfx::logLines("catalog weapons are weapons in this build");
  tick();
  EXPECT_TRUE(weapons::catalogue().built);
  tick();
  EXPECT_EQ(wcatfx::logLines("catalog weapons are weapons in this build"), before + 1);
}

TEST_F(Tick, InfiniteAmmoFillsTheHandsEveryQuarterSecond) {
  hold(kDuke);
  weapons::options().infiniteAmmo = true;
  // A quarter second falls between 12 steps (0.24 s) and 13 steps (0.26 s), so a fill comes on
  // every 13th step and thirty steps hold three.
  for (int i = 0; i < 30; ++i) tick(0.02);  // 0.6 s: at 0, 0.26 and 0.52
  EXPECT_EQ(worldfx::count(kSetAmmo), 3);
  EXPECT_EQ(tgarsenal::ammoOf(kDuke), 250);
  // A knife: the type is asked, nothing set.
  hold(kKnife);
  // The interval runs on from the gun's last fill. Both due times in these thirty steps get as far
  // as asking the ammo type, then stop, because the knife has none to set.
  for (int i = 0; i < 30; ++i) tick(0.02);  // at 0.8 and 1.06
  EXPECT_EQ(worldfx::count(kAmmoType), 2);
  EXPECT_EQ(worldfx::count(kSetAmmo), 0);
}

TEST_F(Tick, NoReloadHoldsTheClipAndLetsGoOnce) {
  ui::Menu ammo, modes;
  weapons::addOptionRows(ammo, modes);
  ASSERT_EQ(ammo.rows.size(), 4u);
  // The row is found by position, so the label is checked before its action is used. The reference
  // stays valid only while no row is added to the menu.
  ui::Row& noReload = ammo.rows[2];
  ASSERT_EQ(noReload.label, "No Reload");
  weapons::options().noReload = true;
  // The hold is applied again on every step, hence five sets for five steps.
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(tgarsenal::counts().clipSets, 5);
  EXPECT_TRUE(tgarsenal::infiniteClip());
  weapons::options().noReload = false;
  // The flag is flipped by hand first, then the row's action runs with the new value. The steps
  // that follow must neither set the clip again nor clear it a second time.
  onGame([&] { noReload.action(); });
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(tgarsenal::counts().clipSets, 5);
  EXPECT_EQ(tgarsenal::counts().clipClears, 1);
  EXPECT_FALSE(tgarsenal::infiniteClip());
}

// Both options have to go off with the ammo: Infinite Ammo left on would fill the weapon in hand
// again at a later step. No tick runs here, so the one clip clear comes from removeAllAmmo itself.
TEST_F(Tick, RemoveAllAmmoTurnsBothOffAndStartsTheRemoval) {
  weapons::options().infiniteAmmo = weapons::options().noReload = true;
  onGame([] { weapons::removeAllAmmo(); });
  EXPECT_FALSE(weapons::options().infiniteAmmo);
  EXPECT_FALSE(weapons::options().noReload);
  EXPECT_EQ(tgarsenal::counts().clipClears, 1);
  // This program isn't laid out as the known build: the removal says so.
  bool told = false;
  // rfind with position 0 matches only at the start of the text, so this is a prefix test; the
  // reason after the colon is left open.
  for (const ui::Notice& n : ui::noticeList()) told = told || n.text.rfind("Remove All Ammo: ", 0) == 0;
  EXPECT_TRUE(told);
}

TEST_F(Tick, RefillAllAmmoFillsEveryCarriedGun) {
  set("player-weapon", "63701876");
  set("player-weapon", "5DD5E66D");
  // Both guns are carried, though only one can be in the hands. Each ends at its own amount, 250
  // and 600, and one press counts as one refill.
  onGame([] { weapons::refillAllAmmo(); });
  EXPECT_EQ(tgarsenal::ammoOf(kDuke), 250);
  EXPECT_EQ(tgarsenal::ammoOf(0x5DD5E66D), 600);
  EXPECT_EQ(tgarsenal::counts().refills, 1);
  EXPECT_TRUE(wcatfx::hasNotice("Ammo refilled"));
}

TEST_F(Tick, ExplosiveRoundsAtMostOnceInEightHundredthsAndNeverAtYourFeet) {
  weapons::Options& o = weapons::options();
  o.impactEffect = weapons::kExplosive;
  o.explosionType = 7;
  o.explosionSize = 1.0f;
  o.explosionSound = false;
  shootAt(10, 0, 0);
  // The first step explodes, the next may only after 0.08 s, and a third would need 0.16 s. Ten
  // steps span 0.09 s, so there are two explosions and not ten.
  for (int i = 0; i < 10; ++i) tick(0.01);  // 0.1 s of holding fire
  EXPECT_EQ(worldfx::count(kExplosion), 2);
  // A position takes two argument words, x and y sharing the first and z in the second, so the
  // type follows at w[2], the size at w[3] and the sound flag at w[4].
  const std::vector<uint64_t> w = worldfx::lastWords(kExplosion);
  ASSERT_GE(w.size(), 6u);
  float p[4];
  playerAt(p);
  EXPECT_NEAR(low(w[0]), p[0] + 10, 1e-3);
  EXPECT_EQ((int32_t)w[2], 7);
  EXPECT_FLOAT_EQ(low(w[3]), 1.0f);
  EXPECT_EQ((uint32_t)w[4], 0u);
  struct Case {
    float distance, size;
    int explosions;
  };
  // The smallest allowed distance grows with the size: at size 1 it lies between 2.9 and 3.1 m, at
  // size 4 between 5.9 and 6.1 m. Each pair of cases sits close on both sides of the limit.
  for (const Case& c : {Case{2, 1, 0}, Case{2.9f, 1, 0}, Case{3.1f, 1, 1}, Case{5.9f, 4, 0}, Case{6.1f, 4, 1}}) {
    SCOPED_TRACE(c.distance);
    o.explosionSize = c.size;
    shootAt(c.distance, 0, 0);
    worldfx::clear();
    // Longer than the 0.08 s gap, so a count of 0 can only come from the distance.
    tick(0.1);
    EXPECT_EQ(worldfx::count(kExplosion), c.explosions);
  }
  // Not shooting: nothing asked beyond the question.
  set("player-shooting", "0");
  worldfx::clear();
  tick(0.1);
  // The shooting question comes before the aim ray, so a player who isn't firing costs no probe.
  EXPECT_EQ(worldfx::count(kShooting), 1);
  EXPECT_EQ(worldfx::count(kProbe), 0);
}

TEST_F(Tick, IncendiaryStartsAFire) {
  weapons::options().impactEffect = weapons::kIncendiary;
  shootAt(12, 0, 0);
  tick(0.1);
  ASSERT_EQ(worldfx::count(kScriptFire), 1);
  const std::vector<uint64_t> w = worldfx::lastWords(kScriptFire);
  ASSERT_GE(w.size(), 3u);
  float p[4];
  playerAt(p);
  EXPECT_NEAR(low(w[0]), p[0] + 12, 1e-3);
  EXPECT_FLOAT_EQ(low(w[2]), 25.0f);
}

TEST_F(Tick, TheDeleteGunSparesYourCar) {
  const world::Entity mine = spawn(entities::kVehicle, 4);
  const world::Entity other = spawn(entities::kVehicle, 20);
  // The player in seat 0 is what makes this car theirs; the other car has nobody put in it.
  entities::with(mine, [](entities::State& s) { s.seats[0] = world::player(); });
  weapons::options().impactEffect = weapons::kDeleteGun;
  shootAt(4, 0, 0, 1);
  tick(0.1);
  EXPECT_TRUE(entities::exists(mine));
  // The first car is still there, so the second keeps its number 2.
  shootAt(20, 0, 0, 2);
  tick(0.1);
  EXPECT_FALSE(entities::exists(other));
}

// The Delete Gun and One-Hit Kills on the other story character, on a car they
// sit in and on the car the player just left: they stay; an ambient ped does
// not.
TEST_F(Tick, TheDeleteGunAndOneHitKillsSpareTheOtherStoryCharacterAndTheirCar) {
  enum Target { kLucia, kLuciasCar, kStranger };
  struct Case {
    const char* what;
    Target target;
    bool deleteGun;
    // Whether the weapon's effect should take on the target: gone for the Delete Gun, health 0 for
    // One-Hit Kills.
    bool reached;
  };
  const Case cases[] = {
      {"Delete Gun on Lucia", kLucia, true, false},       {"Delete Gun on a car Lucia sits in", kLuciasCar, true, false},
      {"Delete Gun on a stranger", kStranger, true, true}, {"One-Hit Kills on Lucia", kLucia, false, false},
      {"One-Hit Kills on a stranger", kStranger, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Run again for each case, as the one before may have deleted or killed its target and left an
    // option on.
    SetUp();
    custody::reset();
    const world::Entity lucia = custody::bringIn(custody::kLucia);
    world::Entity aimed = lucia;
    if (c.target == kLuciasCar) {
      aimed = spawn(entities::kVehicle, 3);
      entities::with(aimed, [&](entities::State& s) { s.seats[0] = lucia; });
    }
    if (c.target == kStranger) aimed = spawn(entities::kPed, 6);
    int n = 0;
    const std::vector<world::Entity> all = entities::all();
    // The number shootAt wants is the place in this list plus one. It is looked up because bringIn
    // adds entities of its own, so the order of spawning is not enough.
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].a == aimed.a && all[i].b == aimed.b) n = (int)i + 1;
    ASSERT_GT(n, 0);
    if (c.deleteGun)
      weapons::options().impactEffect = weapons::kDeleteGun;
    else
      weapons::options().oneHitKills = true;
    // The point is 3 m away for every target; n decides what was hit, so the stranger placed at 6
    // m still takes the shot.
    shootAt(3, 0, 0, n);
    tick(0.1);
    set("player-shooting", "0");
    int32_t health = 0;
    entities::with(aimed, [&](entities::State& s) { health = s.health; });
    const bool reached = c.deleteGun ? !entities::exists(aimed) : health == 0;
    EXPECT_EQ(reached, c.reached);
    // Holds in the stranger cases too: a shot at someone else must not touch her.
    EXPECT_TRUE(entities::exists(lucia));
    custody::reset();
  }
}

TEST_F(Tick, TheTeleportGunPutsYouOrYourCarAMetreAboveTheHit) {
  weapons::options().impactEffect = weapons::kTeleportGun;
  float p[4];
  playerAt(p);
  shootAt(30, 5, 0);
  tick(0.1);
  float q[4];
  playerAt(q);
  EXPECT_NEAR(q[0], p[0] + 30, 1e-3);
  EXPECT_NEAR(q[1], p[1] + 5, 1e-3);
  EXPECT_NEAR(q[2], p[2] + 1, 1e-3);
  // With the player in its seat 0, the car is what must move. The expected spot is counted from q,
  // where the first shot left the player, since shootAt measures from there.
  const world::Entity car = spawn(entities::kVehicle, 2);
  entities::with(car, [](entities::State& s) { s.seats[0] = world::player(); });
  shootAt(40, 0, 0);
  tick(0.1);
  float c[4];
  entities::position(car, c);
  EXPECT_NEAR(c[0], q[0] + 40, 1e-3);
  EXPECT_NEAR(c[2], q[2] + 1, 1e-3);
}

// Held fire is one run of shots and takes one undo entry, the spot before the
// first; a shot after a pause, or after the stack changed, starts a new run.
TEST_F(Tick, ARunOfTeleportGunShotsTakesOneUndoEntry) {
  weapons::options().impactEffect = weapons::kTeleportGun;
  onGame([] { bookmarks::resetForTests(); });
  float start[4];
  playerAt(start);
  // Each shot starts from where the last one landed: ten hops of 10 m make 100 m, with 0.1 s
  // between them, short enough to stay one run.
  for (int shot = 0; shot < 10; ++shot) {
    shootAt(10, 0, 0);
    tick(0.1);
  }
  float end[4];
  playerAt(end);
  ASSERT_NEAR(end[0], start[0] + 100, 1e-2) << "every shot moved the player";
  ASSERT_EQ(bookmarks::undoStack().size(), 1u);
  EXPECT_NEAR(bookmarks::undoStack().back().position.x, start[0], 1e-3) << "the spot before the first shot";
  set("player-shooting", "0");
  // A pause of 1.5 s without firing ends the run, so the next shot records the place the first run
  // ended at.
  tick(1.5);
  shootAt(10, 0, 0);
  tick(0.1);
  ASSERT_EQ(bookmarks::undoStack().size(), 2u) << "a new run after a pause";
  EXPECT_NEAR(bookmarks::undoStack().back().position.x, end[0], 1e-3);
  // Takes the stack from two entries to one. No pause follows, so a run judged by time alone would
  // leave it at one; the new entry brings it back to two.
  onGame([] { bookmarks::dropLastUndo(); });
  shootAt(10, 0, 0);
  tick(0.1);
  EXPECT_EQ(bookmarks::undoStack().size(), 2u) << "the stack changed under the run: a new entry";
  // A full stack keeps its size: another jump's entry in the run shows by its spot.
  while (bookmarks::undoStack().size() < 10) onGame([] { bookmarks::pushUndo(); });
  shootAt(10, 0, 0);
  tick(0.1);
  onGame([] { bookmarks::pushUndo(); });  // as the freecam's jump does, then it moves the player
  // Moved after the push, so that entry holds the old y. The x is the same in both, and only the y
  // check below tells this shot's own entry from the pushed one.
  entities::with(world::player(), [](entities::State& s) { s.pos[1] += 500; });
  float before[4];
  playerAt(before);
  shootAt(10, 0, 0);
  tick(0.1);
  ASSERT_EQ(bookmarks::undoStack().size(), 10u);
  EXPECT_NEAR(bookmarks::undoStack().back().position.x, before[0], 1e-3) << "the spot before this shot";
  EXPECT_NEAR(bookmarks::undoStack().back().position.y, before[1], 1e-3);
  set("player-shooting", "0");
}

TEST_F(Tick, TheForceGunPushesAlongTheShot) {
  const world::Entity ped = spawn(entities::kPed, 15);
  weapons::options().impactEffect = weapons::kForceGun;
  shootAt(15, 0, 0, 1);
  tick(0.1);
  ASSERT_EQ(worldfx::count(kForce), 1);
  game::Vector3 cam{};
  onGame([&] {
    // The push runs from the camera to the hit point, not from the player, so the expected
    // direction needs the camera's position.
    game::begin(kCamCoord);
    cam = game::readVector(game::call());
  });
  float p[4];
  playerAt(p);
  const float dx = p[0] + 15 - cam.x, dy = p[1] - cam.y, dz = p[2] - cam.z;
  // Scales the direction to a length of 60; 10 is then added upwards. A hit 3 m east and 4 m north
  // of the camera, at its height, gives k = 12 and a push of (36, 48, 10).
  const float k = 60.0f / std::sqrt(dx * dx + dy * dy + dz * dz);
  const std::vector<uint64_t> w = worldfx::lastWords(kForce);
  ASSERT_GE(w.size(), 6u);
  EXPECT_EQ((int32_t)w[2], 1);
  EXPECT_NEAR(low(w[3]), k * dx, 1e-3);
  EXPECT_NEAR(high(w[3]), k * dy, 1e-3);
  EXPECT_NEAR(low(w[4]), k * dz + 10, 1e-3);
  (void)ped;
  // A hit right at the camera: nothing.
  char b[96];
  // Five millimetres from the camera is too short for a direction to be worked out. The ped is
  // still the entity hit and the gun is still firing, so the distance alone stops the push.
  snprintf(b, sizeof b, "%f %f %f", cam.x + 0.005f, cam.y, cam.z);
  set("shot-at", b);
  worldfx::clear();
  tick(0.1);
  EXPECT_EQ(worldfx::count(kForce), 0);
}

TEST_F(Tick, OneHitKillsWithoutAnImpactEffect) {
  const world::Entity ped = spawn(entities::kPed, 8);
  weapons::options().oneHitKills = true;
  shootAt(8, 0, 0, 1);
  tick(0.1);
  // Starts at -1 so that a ped that was never read can't pass for a dead one.
  int32_t health = -1;
  entities::with(ped, [&](entities::State& s) { health = s.health; });
  EXPECT_EQ(health, 0);
  EXPECT_EQ(worldfx::count(kExplosion), 0);
}

TEST_F(Tick, TheCatalogueWaitsForTheModelCheck) {
  static const char* const kTwo[] = {"Street|a_m_y_first", "Street|a_m_y_second"};
  // The file does not exist, so the two built-in names become the list, and they have not been
  // checked yet. That alone must keep the step from building the catalogue.
  models::loadKind(models::kPeds, L"no_such_file.txt", kTwo, 2);
  weapons::resetForTests();
  tick();
  EXPECT_FALSE(weapons::catalogue().built);
  onGame([] {
    // Checks in portions and gives up after 50 rounds, so a check that never ends fails the
    // assertion below and doesn't hang.
    for (int i = 0; i < 50 && !models::allChecked(); ++i) models::validateSome(40);
  });
  ASSERT_TRUE(models::allChecked());
  tick();
  EXPECT_TRUE(weapons::catalogue().built);
  // Leaves an empty list, so no later test has to wait for these two names.
  models::loadKind(models::kPeds, L"no_such_file.txt", nullptr, 0);
}
