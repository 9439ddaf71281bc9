// Attachments to vehicles: where an attachment starts, the loop guard, the
// game's attach and its refusal, the solid step's velocity and styles, and
// detaching by a grab.
#include <cmath>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/made.h"
#include "core/world.h"
#include "spawner/spooner.h"
#include "spooner_fixture.h"

namespace worldplayer {
void velocity(const world::Entity& e, float* v);
}  // namespace worldplayer
namespace placement {
bool noCollision(const world::Entity& a, const world::Entity& b);
}  // namespace placement

using namespace spoonerfx;

namespace {
constexpr uint64_t kProp = 0x3333, kTruck = 0x2224, kCar = 0x2222;
constexpr uint64_t kDetach = 0x4071352C9B321629ull, kAttach = 0x54F86920946442C7ull,
                   kIsAttached = 0x40A63F48119529C5ull;

struct Attach : Fixture {
  spooner::Tracked* take(const game::Entity& e, bool spawned = true) {
    spooner::Tracked* out = nullptr;
    onGame([&] { out = &spooner::track(e, spawned, false); });
    return out;
  }
  spooner::Tracked* recordOf(const game::Entity& e) {
    for (spooner::Tracked& t : spooner::tracked())
      if (t.entity == e) return &t;
    return nullptr;
  }
  void attach(const game::Entity& e, const game::Entity& vehicle) {
    onGame([&] { spooner::attach(*recordOf(e), vehicle); });
  }
  world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
  // A prop solidly attached to a truck, Collision While Attached off, after one
  // solid step; returns the prop.
  game::Entity solidOnTruck(int style, bool frozen, game::Entity* truckOut) {
    spooner::settings().solidStyle = style;
    const game::Entity truck = make(entities::kVehicle, kTruck, 100, -180, 30, 0);
    const game::Entity prop = make(entities::kObject, kProp, 100, -178, 32, 20);
    onGame([&] { spooner::track(prop, true, frozen); });
    recordOf(prop)->collisionWhileAttached = false;
    attach(prop, truck);
    onGame([] { spooner::tickSolidAttachments(0.1f); });
    if (truckOut) *truckOut = truck;
    return prop;
  }
};
}  // namespace

TEST_F(Attach, APropTurnedLeftOfTheTruckKeepsItsPlaceWithYawNinety) {
  const game::Entity truck = make(entities::kVehicle, kTruck, 100, -180, 30, 30);
  game::Vector3 at{};
  onGame([&] { at = game::offsetFromEntity(truck, 1, 2, 1); });
  const game::Entity prop = make(entities::kObject, kProp, at.x, at.y, at.z, 120);
  take(prop);
  attach(prop, truck);
  const spooner::Tracked& r = *recordOf(prop);
  EXPECT_EQ(r.attachedTo, truck);
  EXPECT_TRUE(r.solid);
  EXPECT_NEAR(r.offset.x, 1, 1e-3);
  EXPECT_NEAR(r.offset.y, 2, 1e-3);
  EXPECT_NEAR(r.offset.z, 1, 1e-3);
  EXPECT_NEAR(r.rotation.z, 90, 0.01);
  EXPECT_NEAR(r.rotation.x, 0, 0.01);
  const entities::State s = state(prop);
  EXPECT_NEAR(s.pos[0], at.x, 1e-3);
  EXPECT_NEAR(s.pos[1], at.y, 1e-3);
  EXPECT_NEAR(s.pos[2], at.z, 1e-3);
  EXPECT_NEAR(s.heading, 120, 0.01);
  EXPECT_TRUE(hasNotice("Attached Ramp to " + spooner::modelTitle(kTruck) + " (solid)"));
}

TEST_F(Attach, AVehicleCarryingTheTargetSolidlyIsRefused) {
  const game::Entity a = make(entities::kVehicle, kCar, 100, -180, 30, 20);
  const game::Entity b = make(entities::kVehicle, kTruck, 100, -170, 30, 20);
  take(a);
  take(b);
  attach(b, a);  // B rides solidly on A
  ASSERT_EQ(recordOf(b)->attachedTo, a);
  attach(a, b);
  EXPECT_TRUE(hasNotice(spooner::modelTitle(kTruck) + " is attached to " + spooner::modelTitle(kCar) +
                        ": detach it first"));
  EXPECT_TRUE(recordOf(a)->attachedTo.zero());
  onGame([&] { spooner::attach(*recordOf(a), a); });
  EXPECT_TRUE(hasNotice("Point at another vehicle first"));
}

TEST_F(Attach, TheLoopGuardFollowsThirtyTwoLinksOfTheGamesAttachments) {
  std::vector<game::Entity> chain;
  for (int i = 0; i <= 40; ++i) chain.push_back(make(entities::kVehicle, kCar, 100, -180 + 6.0f * i, 30, 20));
  for (int i = 0; i < 40; ++i) edit(chain[i], [&](entities::State& s) { s.attachedTo = w(chain[i + 1]); });
  // The record 31 links above the target: found, refused.
  take(chain[31]);
  attach(chain[31], chain[0]);
  EXPECT_TRUE(recordOf(chain[31])->attachedTo.zero());
  EXPECT_TRUE(hasNotice(spooner::modelTitle(kCar) + " is attached to " + spooner::modelTitle(kCar) + ": detach it first"));
  // 32 links above: past the walk, the attach goes ahead.
  take(chain[32]);
  worldfx::clear();
  attach(chain[32], chain[0]);
  EXPECT_EQ(recordOf(chain[32])->attachedTo, chain[0]);
  EXPECT_EQ(worldfx::count(kIsAttached), 32 + 1);  // the walk, then the solid attach's own check
}

TEST_F(Attach, TheGamesAttachAndItsRefusal) {
  spooner::settings().attachSolid = false;
  const game::Entity truck = make(entities::kVehicle, kTruck, 100, -180, 30, 20);
  const game::Entity prop = make(entities::kObject, kProp, 100, -178, 32, 20);
  take(prop);
  attach(prop, truck);
  EXPECT_EQ(worldfx::count(kAttach), 1);
  EXPECT_EQ(state(prop).attachedTo.a, truck.a);
  EXPECT_TRUE(hasNotice("Attached Ramp to " + spooner::modelTitle(kTruck)));
  // Switching to solid detaches the game's attachment first.
  onGame([&] { spooner::select(prop); });
  worldfx::clear();
  onGame([] { spooner::setSolid(true); });
  EXPECT_EQ(worldfx::count(kDetach), 1);
  EXPECT_TRUE(state(prop).attachedTo.a == 0);
  // And back: no game attachment to undo, the game attaches it.
  worldfx::clear();
  onGame([] { spooner::setSolid(false); });
  EXPECT_EQ(worldfx::count(kDetach), 0);
  EXPECT_EQ(worldfx::count(kAttach), 1);
  onGame([&] { spooner::detach(*recordOf(prop)); });

  set("attach-refuse", "1");
  const game::Entity other = make(entities::kObject, kProp, 102, -178, 32, 20);
  take(other);
  attach(other, truck);
  EXPECT_TRUE(hasNotice("The game didn't attach Ramp"));
  EXPECT_EQ(recordOf(other)->attachedTo, truck);  // kept: the page offers Detach
}

TEST_F(Attach, MovingStyleCarriesTheTrucksVelocityButNotAJump) {
  const game::Entity truck = make(entities::kVehicle, kTruck, 100, -180, 30, 0);
  const game::Entity prop = make(entities::kObject, kProp, 100, -178, 32, 20);
  take(prop);
  attach(prop, truck);
  EXPECT_FALSE(state(prop).frozen);
  EXPECT_FALSE(state(prop).gravity);
  EXPECT_TRUE(state(prop).invincible);
  onGame([] { spooner::tickSolidAttachments(0.1f); });  // the first frame only notes where the truck is
  edit(truck, [](entities::State& s) { s.pos[1] += 3; });
  onGame([] { spooner::tickSolidAttachments(0.1f); });
  float v[3];
  worldplayer::velocity(w(prop), v);
  EXPECT_NEAR(v[1], 30, 0.05);
  EXPECT_NEAR(state(prop).pos[1], -175, 1e-3);
  EXPECT_TRUE(placement::noCollision(w(prop), w(truck)));
  EXPECT_TRUE(placement::noCollision(w(truck), w(prop)));
  edit(truck, [](entities::State& s) { s.pos[1] += 20; });  // 200 m/s: a teleport
  onGame([] { spooner::tickSolidAttachments(0.1f); });
  worldplayer::velocity(w(prop), v);
  EXPECT_NEAR(v[1], 0, 1e-3);
  EXPECT_NEAR(state(prop).pos[1], -155, 1e-3);
}

TEST_F(Attach, FixedStyleFreezesWithGravity) {
  spooner::settings().solidStyle = 0;
  const game::Entity truck = make(entities::kVehicle, kTruck, 100, -180, 30, 0);
  const game::Entity prop = make(entities::kObject, kProp, 100, -178, 32, 20);
  take(prop);
  attach(prop, truck);
  EXPECT_TRUE(state(prop).frozen);
  EXPECT_TRUE(state(prop).gravity);
  spooner::settings().solidStyle = 1;
  onGame([] { spooner::applySolidStyle(); });
  EXPECT_FALSE(state(prop).frozen);
  EXPECT_FALSE(state(prop).gravity);
}

// Grabbing a solidly attached prop detaches it whole: it falls, can be hurt
// and meets the truck again.
TEST_F(Attach, GrabbingASolidPropUndoesTheSolidAttachment) {
  const game::Entity truck = make(entities::kVehicle, kTruck, 100, -180, 30, 0);
  const game::Entity prop = make(entities::kObject, kProp, 100, -178, 32, 20);
  take(prop);
  attach(prop, truck);
  onGame([] { spooner::tickSolidAttachments(0.1f); });
  ASSERT_TRUE(placement::noCollision(w(prop), w(truck)));
  onGame([&] { spooner::grab(prop); });
  EXPECT_TRUE(hasNotice("Detached Ramp"));
  EXPECT_TRUE(recordOf(prop)->attachedTo.zero());
  const entities::State s = state(prop);
  EXPECT_TRUE(s.gravity);
  EXPECT_FALSE(s.invincible);
  EXPECT_FALSE(s.noBreaking);
  EXPECT_FALSE(placement::noCollision(w(prop), w(truck)));
  EXPECT_TRUE(spooner::mode().dragging);
}

// A vehicle that goes (deleted, or replaced by Despawn Previous) lets its
// solid props go as Detach does: they fall, can break, collide as their
// record says and are frozen only when their record is.
TEST_F(Attach, TheSolidStepLetsGoWhenTheVehicleGoes) {
  struct Case {
    int style;  // 0 Fixed, 1 Moving
    bool frozen;
  } cases[] = {{0, false}, {0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << (c.frozen ? ", frozen" : ", not frozen"));
    SetUp();
    game::Entity truck;
    const game::Entity prop = solidOnTruck(c.style, c.frozen, &truck);
    ASSERT_TRUE(state(prop).noBreaking);
    entities::remove(w(truck));
    for (int i = 0; i < 6; ++i) onGame([] { spooner::tickSolidAttachments(0.1f); });
    const spooner::Tracked* r = recordOf(prop);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->attachedTo.zero());
    EXPECT_EQ(logLines("spooner: Ramp: the vehicle it was on is gone"), 1);
    const entities::State st = state(prop);
    EXPECT_EQ(st.frozen, c.frozen);
    EXPECT_TRUE(st.gravity);
    EXPECT_FALSE(st.noBreaking);
    EXPECT_FALSE(st.invincible);
    EXPECT_EQ(st.collision, r->collision);
    EXPECT_FALSE(hasNotice("Detached Ramp"));
  }
}

// A prop the game holds (Attach Solid off) lets go as Detach does when its
// vehicle goes: the Attach page names no vehicle and the prop is frozen as its
// record says.
TEST_F(Attach, AGameAttachmentLetsGoWhenTheVehicleGoes) {
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "not frozen");
    SetUp();
    spooner::settings().attachSolid = false;
    const game::Entity truck = make(entities::kVehicle, kTruck, 100, -180, 30, 0);
    const game::Entity prop = make(entities::kObject, kProp, 100, -178, 32, 20);
    onGame([&] { spooner::track(prop, true, frozen); });
    attach(prop, truck);
    ASSERT_EQ(state(prop).attachedTo.a, truck.a);
    ASSERT_FALSE(state(prop).frozen);
    entities::remove(w(truck));
    spooner::mode().pagesDirty = false;
    for (int i = 0; i < 3; ++i) onGame([] { spooner::tickSolidAttachments(0.1f); });
    const spooner::Tracked* r = recordOf(prop);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->attachedTo.zero());
    EXPECT_TRUE(spooner::mode().pagesDirty);
    const entities::State st = state(prop);
    EXPECT_EQ(st.attachedTo.a | st.attachedTo.b, 0u);
    EXPECT_EQ(st.frozen, frozen);
    EXPECT_TRUE(st.gravity);
    EXPECT_EQ(logLines("spooner: Ramp: the vehicle it was on is gone"), 1);
    EXPECT_FALSE(hasNotice("Detached Ramp"));
    TearDown();
  }
}

// A reload (or Unload) with a solid prop on the truck, Collision While
// Attached off: the prop gets its collision back (it would fall through the
// world), stays frozen as its record says, and the next copy adopts it with
// that Frozen flag.
TEST_F(Attach, AtAnUnloadASolidPropGetsItsCollisionAndTheNextCopyItsFrozenFlag) {
  struct Case {
    int style;  // 0 Fixed, 1 Moving
    bool frozen;
  } cases[] = {{0, true}, {0, false}, {1, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << (c.frozen ? ", frozen" : ", not frozen"));
    SetUp();
    removeData(L"made_state.ini");
    made::resetForTests();
    game::Entity truck;
    const game::Entity prop = solidOnTruck(c.style, c.frozen, &truck);
    ASSERT_FALSE(state(prop).collision);
    onGame([] { spooner::giveBackAtUnload(); });
    EXPECT_TRUE(state(prop).collision);
    EXPECT_EQ(state(prop).frozen, c.frozen);
    EXPECT_TRUE(state(prop).gravity);
    EXPECT_FALSE(placement::noCollision(w(prop), w(truck)));
    onGame([] { made::saveBeforeUnload(); });
    util::flushWrites();
    // The next copy.
    made::resetForTests();
    spooner::resetForTests();
    onGame([] { spooner::recoverAfterReload(); });
    const spooner::Tracked* r = recordOf(prop);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->spawned);
    EXPECT_EQ(r->frozen, c.frozen);
    EXPECT_TRUE(r->collision);
    EXPECT_EQ(state(prop).frozen, c.frozen);
  }
}

TEST_F(Attach, TheAttachKeyUsesThePointedVehicleOrTheLastOneAndDetachesAgain) {
  spooner::ModeState& m = spooner::mode();
  onGame([] { spooner::attachKey(); });
  EXPECT_TRUE(hasNotice("Select something, then point at a vehicle and press T"));
  const game::Entity truck = make(entities::kVehicle, kTruck, 100, -180, 30, 20);
  const game::Entity car = make(entities::kVehicle, kCar, 110, -180, 30, 20);
  const game::Entity ped = make(entities::kPed, 0x1111, 104, -180, 30, 20);
  const game::Entity prop = make(entities::kObject, kProp, 100, -178, 32, 20);
  take(prop);
  take(car);
  onGame([&] { spooner::select(prop); });
  onGame([] { spooner::attachKey(); });
  EXPECT_TRUE(hasNotice("Point the crosshair at a vehicle and press T"));
  // Pointed at a ped: the last pointed vehicle.
  m.pointed = ped, m.pointedIsVehicle = false, m.lastPointedVehicle = truck;
  onGame([] { spooner::attachKey(); });
  EXPECT_EQ(recordOf(prop)->attachedTo, truck);
  onGame([] { spooner::attachKey(); });  // attached: the key detaches
  EXPECT_TRUE(recordOf(prop)->attachedTo.zero());
  // Pointed at the selection itself: the last pointed vehicle too.
  onGame([&] { spooner::select(car); });
  m.pointed = car, m.pointedIsVehicle = true;
  onGame([] { spooner::attachKey(); });
  EXPECT_EQ(recordOf(car)->attachedTo, truck);
  // A pointed vehicle that isn't the selection wins.
  onGame([&] { spooner::select(prop); });
  m.pointed = car;
  onGame([] { spooner::attachKey(); });
  EXPECT_EQ(recordOf(prop)->attachedTo, car);
}
