// The bodyguard squad in-process over the stand-in's ped behaviour: hire
// counting, model choice, formation spots, the combat profile's game
// numbers, the state file, line of fire, target ageing, turning guards, the
// hire job and the fight pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "builds/buildtable.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/native.h"
#include "guards_fixture.h"
#include "player/bodyguards.h"
#include "testgame/peds_combat.h"
#include "world_fixture.h"
#include "world_natives.h"

using namespace worldtest;
using guardstest::GuardsFixture;

namespace {
// The tests pick these calls out of worldfx's record by id, to check their arguments or to count
// them.
constexpr uint64_t kSetAttribute = 0xF86A1FE660886B8Cull, kSetFloat = 0xBE1267E300BE4B4Eull,
                   kTaskCombat = 0xF8453B7B0E991B7Bull;

struct Guards : GuardsFixture {};

// Makes a bare record without going through a hire: just the ped and the name are set, so no
// combat profile, group or task has been given to the ped.
bodyguards::Guard guardFor(const game::Entity& e, const char* name = "G") {
  bodyguards::Guard g;
  g.ped = e;
  g.name = name;
  return g;
}

// The limit of seven covers living guards, down guards and hires still queued. Five records and
// one pending hire leave room for one, so a request for four queues a single job.
TEST_F(Guards, HireRequestCountsRecordsAndPendingHires) {
  for (int i = 0; i < 5; ++i) bodyguards::guards().push_back(guardFor(make(entities::kPed, 3.0f + i, 0)));
  bodyguards::pendingHires = 1;
  // The queue's length before the request is the base for the count below, and for draining just
  // the jobs this test added.
  const size_t before = jobs::queued();
  onGame([] { bodyguards::requestHire(4); });
  EXPECT_EQ(bodyguards::pendingHires, 2);  // one more queued
  EXPECT_EQ(jobs::queued(), before + 1);
  // Seven records, down ones included: the limit.
  bodyguards::pendingHires = 0;
  bodyguards::guards().push_back(guardFor(make(entities::kPed, 9, 0)));
  bodyguards::guards().push_back(guardFor(make(entities::kPed, 10, 0)));
  // A time in downAt marks the record as down. It still fills a place, so the request is refused
  // and nothing becomes pending.
  bodyguards::guards().back().downAt = 5;
  onGame([] { bodyguards::requestHire(1); });
  EXPECT_TRUE(hasNotice("You already have 7 bodyguards (the most)"));
  EXPECT_EQ(bodyguards::pendingHires, 0);
  // Pending hires filling the squad: still hiring.
  bodyguards::guards().pop_back();
  // Six records and one pending hire make seven again, but the records alone are below the limit,
  // so the notice asks the player to wait instead of calling the squad full.
  bodyguards::pendingHires = 1;
  onGame([] { bodyguards::requestHire(1); });
  EXPECT_TRUE(hasNotice("Still hiring: wait a moment"));
  while (jobs::queued() > before) onGame([] { jobs::runNext(); });
}

// The place in the squad picks the model, wrapping round the type's list: type 5 has two, so
// places 0, 1 and 2 give the first, the second and the first again.
TEST_F(Guards, ModelChoiceAlternatesByPlaceAndSkipsRejectedModels) {
  struct Case {
    int type;
    size_t index;
    const char* model;
  };
  // A null model stands for a type with no usable model, for which chooseModel returns key 0.
  const Case cases[] = {{5, 0, "cs_the_hitman"}, {5, 1, "cs_hitman"}, {5, 2, "cs_the_hitman"},
                        {1, 4, "s_m_x_aa_elitecoastguardlight_00"}, {6, 0, nullptr}};
  for (const Case& c : cases) {
    std::string name;
    const uint64_t key = bodyguards::chooseModel(c.type, c.index, &name);
    EXPECT_EQ(key, c.model ? util::nameHash(c.model) : 0) << c.type << " " << c.index;
  }
  // The shown name comes from the model's name: underscores become blanks and each word gets a
  // capital.
  std::string name;
  bodyguards::chooseModel(5, 0, &name);
  EXPECT_EQ(name, "Cs The Hitman");
}

TEST_F(Guards, SpotsAreSnappedToTheGroundOnlyWithinTwoAndAHalfMetres) {
  // The stand-in's ground under the player's spot, then the player raised.
  struct Case {
    float above;
    bool snapped;
  };
  // The heights sit on both sides of the 2.5 m limit: at 2.4 the spot drops to the ground, at 2.6
  // it stays level with the player.
  for (const Case c : {Case{0.0f, true}, Case{2.4f, true}, Case{2.6f, false}, Case{6.0f, false}}) {
    engine::Vector3 spot{}, plain{};
    float ground = 0;
    onGame([&] {
      const game::Entity P = me();
      engine::Vector3 p = engine::entityCoords(P);
      const engine::Vector3 under = engine::offsetFromEntity(P, {-1.4f, -1.2f, 0});
      // The ground is measured under the formation spot, not under the player, so that above is
      // the height the snapping has to judge even where the ground slopes.
      engine::groundZ({under.x, under.y, p.z + 50}, &ground);
      engine::setEntityCoords(P, {p.x, p.y, ground + c.above});
      plain = engine::offsetFromEntity(P, {-1.4f, -1.2f, 0});
      spot = bodyguards::spotPosition(P, 7);  // 7 mod 7: spot 0
    });
    // Snapping may change the height alone, so x has to match the plain offset in all the cases.
    EXPECT_NEAR(spot.x, plain.x, 1e-3f);
    EXPECT_NEAR(spot.z, c.snapped ? ground : plain.z, 0.02f) << c.above;
  }
}

TEST_F(Guards, CombatProfileGivesTheGameNumbersOfTheKnownBuild) {
  const game::Entity ped = make(entities::kPed, 4, 0);
  // Cleared after the ped is made, so the record holds just what the profile does.
  worldfx::clear();
  onGame([&] { engine::applyCombatProfile(ped, bodyguards::combatProfile()); });
  std::vector<std::pair<uint64_t, uint64_t>> attributes;
  std::vector<std::pair<uint64_t, uint64_t>> floats;
  // In both calls word 2 is the setting's number and word 3 its value.
  for (const worldfx::Call& c : worldfx::calls()) {
    if (c.id == kSetAttribute) attributes.push_back({c.words[2], c.words[3]});
    if (c.id == kSetFloat) floats.push_back({c.words[2], c.words[3]});
  }
  const uint64_t on[] = {7, 43, 38, 42, 48, 50, 54, 23, 115, 75, 61, 127, 113};
  const uint64_t off[] = {8, 15, 16, 17, 19, 25, 64, 65, 76, 78, 80, 90, 96, 102, 122, 123, 124, 144, 145, 161, 13, 22};
  // Order matters here: the 13 attributes switched on come first, then the 22 switched off, which
  // makes 35 calls. A change to the profile has to be made in these lists at the same place.
  ASSERT_EQ(attributes.size(), 35u);
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(attributes[i], std::make_pair(on[i], uint64_t(1))) << i;
  for (size_t i = 0; i < 22; ++i) EXPECT_EQ(attributes[13 + i], std::make_pair(off[i], uint64_t(0))) << i;
  const std::pair<uint64_t, float> f[] = {{8, 0.0f},    {7, 0.0f},    {69, 0.0f},  {12, 0.0f},
                                          {44, 0.0f},   {48, -1.0f},  {50, -1.0f}, {55, 250.0f},
                                          {30, 100.0f}, {61, 1e5f},   {62, 1e5f}};
  ASSERT_EQ(floats.size(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(floats[i].first, f[i].first) << i;
    // Compared as the raw argument word, with no tolerance.
    EXPECT_EQ(floats[i].second, floatWord(f[i].second)) << i;
  }
  pedscombat::PedInfo info;
  ASSERT_TRUE(pedscombat::info({ped.a, ped.b}, &info));
  EXPECT_EQ(info.ability, 2);
  EXPECT_EQ(info.movement, 0);
  EXPECT_EQ(info.range, 3);
  EXPECT_EQ(info.lossResponse, 1);
}

TEST_F(Guards, StateFileTakesBackDropsShortPartsAndDeletesMarkedOnes) {
  const game::Entity a = make(entities::kPed, 3, 0), b = make(entities::kPed, 4, 0), dead = make(entities::kPed, 5, 0);
  setState(dead, [](entities::State& s) { s.dead = true; });
  // Four parts: a whole handle, one cut to 22 characters, a whole handle with the x mark, and the
  // handle of a dead ped. Only the first becomes a guard. The dead ped is neither taken back nor
  // deleted.
  const std::string value = game::entityFileText(a) + ",0000000000000001:00000" + "," + game::entityFileText(b) +
                            "x," + game::entityFileText(dead);
  writeState(value);
  onGame([] { bodyguards::tick(now); });
  ASSERT_EQ(bodyguards::guards().size(), 1u);
  EXPECT_EQ(bodyguards::guards()[0].ped, a);
  EXPECT_FALSE(exists(b));  // 34 characters: deleted
  EXPECT_TRUE(exists(dead));
  // The tick that loads the list also writes it again with the guards taken back, so the cut,
  // marked and dead entries are not met at the next load.
  EXPECT_EQ(readState(), game::entityFileText(a));
  EXPECT_TRUE(bodyguards::stateLoaded);
  EXPECT_EQ(guardstest::logCount("bodyguards: 1 taken back after a reload"), 1);
}

// Handles saved in one run of the game name other peds in the next: the
// guards are taken back (or a marked one deleted) only in the run that wrote
// them, a hot reload; an earlier run's list, or one with no run (an older
// file), leaves those peds alone and is emptied.
TEST_F(Guards, GuardsAreTakenBackOnlyInTheGameRunThatHiredThem) {
  struct Case {
    const char* what;
    bool thisRun, withRun;
    bool taken;
  };
  const Case cases[] = {
      {"a hot reload", true, true, true},
      {"a new run of the game", false, true, false},
      {"a file with no run", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs the squad, the world and state.ini fresh, since the tick marks the state as
    // loaded and leaves guards behind.
    SetUp();
    const game::Entity a = make(entities::kPed, 3, 0), marked = make(entities::kPed, 4, 0);
    util::Ini ini;
    util::iniSet(ini, "bodyguards", game::entityFileText(a) + "," + game::entityFileText(marked) + "x");
    // The file is built by hand because writeState always puts in the current run's id, while
    // these cases need another id or none.
    if (c.withRun) util::iniSet(ini, "bodyguards_session", c.thisRun ? util::sessionId() : std::string("1-2-3"));
    util::writeIni(ini, util::dataFolder() + L"state.ini", "# test\n");
    worldfx::clear();
    onGame([] { bodyguards::tick(now); });
    EXPECT_EQ(bodyguards::guards().size(), c.taken ? 1u : 0u);
    EXPECT_EQ(exists(marked), !c.taken) << "the marked ped";
    // A taken back ped gets its combat profile again. In the other cases no attribute may be set
    // at all, as the handles could now belong to unrelated peds.
    EXPECT_EQ(worldfx::count(kSetAttribute) > 0, c.taken) << "a combat profile given";
    EXPECT_EQ(readState(), c.taken ? game::entityFileText(a) : std::string());
  }
}

// The key is written even when there is nobody to dismiss, so an old list in the file can't bring
// guards back later.
TEST_F(Guards, DismissAllDeletesAndWritesAnEmptyKeyAlsoWithNoGuards) {
  onGame([] { bodyguards::dismissAll(); });
  EXPECT_TRUE(hasNotice("You have no bodyguards"));
  EXPECT_EQ(readStateLine(), "bodyguards=");
  const game::Entity a = make(entities::kPed, 3, 0);
  bodyguards::guards().push_back(guardFor(a));
  // The target list is filled too, to show that dismissing the squad also drops its targets.
  bodyguards::targets().push_back({a, now, true});
  onGame([] { bodyguards::dismissAll(); });
  EXPECT_FALSE(exists(a));
  EXPECT_TRUE(bodyguards::targets().empty());
  EXPECT_TRUE(hasNotice("Bodyguards dismissed"));
  EXPECT_EQ(readStateLine(), "bodyguards=");
}

// The player blocks the shot when between guard and foe and close to the line: 0.85 m to either
// side counts, 0.95 m does not. Standing behind the foe (x 12) or behind the guard (x -1) does not
// block.
TEST_F(Guards, LineOfFireStepsTwoMetresAwayFromThePlayersSide) {
  struct Case {
    float px, py;
    bool blocked;
  };
  // Guard at the origin, its foe 10 m along x; the player beside the line.
  const Case cases[] = {{5, 0.85f, true}, {5, -0.85f, true}, {5, 0.95f, false}, {12, 0.1f, false}, {-1, 0, false}};
  for (const Case& c : cases) {
    float sx = 0, sy = 0;
    const bool b = bodyguards::lineOfFireBlocked({0, 0, 0}, {10, 0, 0}, {c.px, c.py, 0}, false, &sx, &sy);
    EXPECT_EQ(b, c.blocked) << c.px << " " << c.py;
    if (!b) continue;
    // The step spot (relative to the player) lies 2.2 m off the guard, on the far side from the player.
    const float wx = sx + c.px, wy = sy + c.py;
    // For the player at (5, 0.85) the step is (-5, -3.05). Added to the player's place it gives
    // (0, -2.2): beside the guard, at a right angle to the line of fire.
    EXPECT_NEAR(std::fabs(wy), 2.2f, 1e-4f);
    EXPECT_NEAR(wx, 0.0f, 1e-4f);
    EXPECT_LT(wy * c.py, 0.0f);
  }
  float sx, sy;
  EXPECT_TRUE(bodyguards::lineOfFireBlocked({0, 0, 0}, {10, 0, 0}, {5, 3, 0}, true, &sx, &sy));  // hurt now
  // With the foe only 0.3 m from the guard the answer is no, even with the hurt flag set.
  EXPECT_FALSE(bodyguards::lineOfFireBlocked({0, 0, 0}, {0.3f, 0, 0}, {5, 3, 0}, true, &sx, &sy));
  // Here the player is 0.2 m from the line seen from above but 2.5 m higher, so height counts as
  // well.
  EXPECT_FALSE(bodyguards::lineOfFireBlocked({0, 0, 0}, {10, 0, 0}, {5, 0.2f, 2.5f}, false, &sx, &sy));
}

TEST_F(Guards, StepAsideIsNotRepeatedWithinTwoAndAHalfSeconds) {
  // The player stands between the guard at -2 and the foe at 8, right on the line of fire.
  const game::Entity g = make(entities::kPed, -2, 0), foe = make(entities::kPed, 8, 0);
  bodyguards::guards().push_back(guardFor(g));
  bodyguards::guards()[0].target = foe;
  bodyguards::guards()[0].taskAt = now;
  bodyguards::targets().push_back({foe, now, true});
  pedscombat::fight({foe.a, foe.b}, {0, 0});
  bodyguards::stateLoaded = true;
  onGame([] { bodyguards::fightPass(now); });
  EXPECT_TRUE(bodyguards::guards()[0].steppingAside);
  EXPECT_EQ(bodyguards::guards()[0].lastAsideAt, now);
  const double first = now;
  // Stepping ends at its 2 s; the next pass within 2.5 s of the last step does not step again.
  bodyguards::guards()[0].steppingAside = false;
  bodyguards::guards()[0].target = foe;
  // Two seconds after the first step is still inside the 2.5 s, so lastAsideAt must keep the first
  // time.
  now += 2.0;
  onGame([] { bodyguards::fightPass(now); });
  EXPECT_EQ(bodyguards::guards()[0].lastAsideAt, first);
  bodyguards::guards()[0].target = foe;
  bodyguards::guards()[0].regrouping = false;
  // Now 2.75 s have passed since the first step, and the guard may step again.
  now += 0.75;
  onGame([] { bodyguards::fightPass(now); });
  EXPECT_EQ(bodyguards::guards()[0].lastAsideAt, now);
}

TEST_F(Guards, TargetsAgeAfterEightSecondsOrBeyond105MetresUnlessOrdered) {
  const game::Entity near = make(entities::kPed, 5, 0), far = make(entities::kPed, 106, 0);
  engine::Vector3 p{};
  onGame([&] { p = engine::entityCoords(me()); });
  struct Case {
    game::Entity ped;
    double age;
    bool ordered, stale;
  };
  // Ages of 7.9 and 8.1 s sit on both sides of the 8 s limit. The far ped, 106 m off, is stale
  // after one second, yet an order keeps it even at 100 s.
  const Case cases[] = {{near, 7.9, false, false}, {near, 8.1, false, true}, {far, 1, false, true},
                        {far, 100, true, false},   {near, 100, true, false}};
  for (const Case& c : cases) {
    bool stale = false;
    onGame([&] { stale = bodyguards::isStaleTarget({c.ped, now - c.age, c.ordered}, now, p); });
    EXPECT_EQ(stale, c.stale) << c.age << " " << c.ordered;
  }
  // Gone or a guard: stale even when ordered.
  bodyguards::guards().push_back(guardFor(near));
  bool stale = false;
  onGame([&] { stale = bodyguards::isStaleTarget({near, now, true}, now, p); });
  EXPECT_TRUE(stale);
  // The scan keeps ordered entries in their order.
  bodyguards::guards().clear();
  const game::Entity g = make(entities::kPed, 2, 0);
  bodyguards::guards().push_back(guardFor(g));
  // The same ped is in the list twice: its unordered entry, 9 s old, is dropped, while its ordered
  // one stays behind the far ped's.
  bodyguards::targets() = {{far, now - 50, true}, {near, now - 9, false}, {near, now, true}};
  onGame([] { bodyguards::scanThreats(now); });
  ASSERT_EQ(bodyguards::targets().size(), 2u);
  EXPECT_EQ(bodyguards::targets()[0].ped, far);
  EXPECT_EQ(bodyguards::targets()[1].ped, near);
}

// onTurned returns true when the guard is put back on the player's side and false when it has to
// go.
TEST_F(Guards, ThreeTurnsWithinThirtySecondsSendAGuardAway) {
  const game::Entity g = make(entities::kPed, 3, 0);
  bodyguards::Guard guard = guardFor(g, "Cs Hitman");
  bool results[4];
  const double times[] = {0, 10, 29, 31};
  onGame([&] {
    results[0] = bodyguards::onTurned(guard, me(), now + times[0], "r");
    results[1] = bodyguards::onTurned(guard, me(), now + times[1], "r");
  });
  // Copied before the third turn, so the calls at 29 s and 31 s both start from the turns at 0 and
  // 10 s. At 29 s all three lie within 30 s; at 31 s the first has aged out.
  bodyguards::Guard copy = guard;
  onGame([&] {
    results[2] = bodyguards::onTurned(guard, me(), now + times[2], "r");
    // Without the first turn (more than 30 s back) the third is only the second.
    results[3] = bodyguards::onTurned(copy, me(), now + times[3], "r");
  });
  EXPECT_TRUE(results[0]);
  EXPECT_TRUE(results[1]);
  EXPECT_FALSE(results[2]);
  EXPECT_TRUE(results[3]);
  // Every turn is logged, the one that ends the guard's service too. The copy has the same name,
  // so its line counts as well.
  EXPECT_EQ(guardstest::logCount("bodyguards: Cs Hitman turned on you (r; our target -"), 4);
}

TEST_F(Guards, SpawnSquadOfTwoAtToughInFormationAndInTheVehicle) {
  // Toughness level 1 is what gives the 400 health checked below.
  bodyguards::toughness = 1;
  bodyguards::guardType = 0;
  bodyguards::stateLoaded = true;
  onGame([] { bodyguards::hireJob(2, 0); });
  ASSERT_EQ(bodyguards::guards().size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const game::Entity ped = bodyguards::guards()[k].ped;
    engine::Vector3 pos{}, spot{};
    onGame([&] {
      pos = engine::entityCoords(ped);
      spot = bodyguards::spotPosition(me(), k);
    });
    EXPECT_NEAR(pos.x, spot.x, 0.01f);
    EXPECT_NEAR(pos.y, spot.y, 0.01f);
    entities::State s{};
    setState(ped, [&](entities::State& x) { s = x; });
    EXPECT_EQ(s.health, 400);
    EXPECT_EQ(s.maxHealth, 400);
    EXPECT_TRUE(s.mission);
    pedscombat::PedInfo info;
    ASSERT_TRUE(pedscombat::info({ped.a, ped.b}, &info));
    EXPECT_EQ(info.accuracy, 100);
    EXPECT_EQ(info.shootRate, 400);
    // The same 13 on and 22 off as in the profile test, so the hire applied the whole profile
    // once.
    EXPECT_EQ(info.attributesOn, 13);
    EXPECT_EQ(info.attributesOff, 22);
    EXPECT_EQ(info.group, pedscombat::kPlayerGroup);
    EXPECT_TRUE(info.member);
    EXPECT_FALSE(info.teleport);
  }
  EXPECT_TRUE(hasNotice("2 bodyguards ready"));
  // In a vehicle with Ride With You: seats 0 and 1.
  onGame([] { bodyguards::dismissAll(); });
  const game::Entity v = make(entities::kVehicle, 2, 0);
  // Seat -1 is the driver's, taken by the player, which leaves seats 0 and 1 to the guards in
  // hiring order.
  seat(v, -1, me());
  onGame([] { bodyguards::hireJob(2, 0); });
  ASSERT_EQ(bodyguards::guards().size(), 2u);
  for (int k = 0; k < 2; ++k) {
    game::Entity in;
    onGame([&] { in = engine::pedInSeat(v, k); });
    EXPECT_EQ(in, bodyguards::guards()[k].ped) << k;
    EXPECT_EQ(bodyguards::guards()[k].ride, v);
  }
}

TEST_F(Guards, PoliceModelsAreNotHired) {
  // Both models of type 5 are marked, since the second hire would otherwise get the other model.
  pedscombat::setPolice(util::nameHash("cs_the_hitman"));
  pedscombat::setPolice(util::nameHash("cs_hitman"));
  onGame([] { bodyguards::hireJob(2, 5); });
  EXPECT_TRUE(bodyguards::guards().empty());
  EXPECT_TRUE(hasNotice("Hitman are police in this game: police can't be bodyguards"));
  // Type 6 fails for a different reason, having no model this build accepts, and so has its own
  // notice.
  onGame([] { bodyguards::hireJob(1, 6); });
  EXPECT_TRUE(hasNotice("This game build rejects the Valentina's Bodyguard models"));
}

TEST_F(Guards, AHostilePedIsTakenByTheFirstGuardWhileTheOtherKeepsFollowing) {
  bodyguards::stateLoaded = true;
  onGame([] { bodyguards::hireJob(2, 0); });
  ASSERT_EQ(bodyguards::guards().size(), 2u);
  const game::Entity foe = make(entities::kPed, 12, 4);
  pedscombat::fight({foe.a, foe.b}, {me().a, me().b});
  // Drops the calls made by the hire, so the count at the end covers this one tick.
  worldfx::clear();
  onGame([] { bodyguards::tick(now); });
  pedscombat::PedInfo a, b;
  ASSERT_TRUE(pedscombat::info({bodyguards::guards()[0].ped.a, bodyguards::guards()[0].ped.b}, &a));
  ASSERT_TRUE(pedscombat::info({bodyguards::guards()[1].ped.a, bodyguards::guards()[1].ped.b}, &b));
  EXPECT_EQ(a.task, 1);
  EXPECT_EQ(a.combatTarget.a, foe.a);
  EXPECT_EQ(b.task, 2);  // following
  EXPECT_EQ(bodyguards::guards()[0].target, foe);
  EXPECT_TRUE(bodyguards::guards()[1].target.zero());
  // One combat task in total: the foe is not given to the second guard, and the first is not
  // tasked twice.
  EXPECT_EQ(worldfx::count(kTaskCombat), 1);
}

TEST_F(Guards, ADeadGuardIsDownThenRemovedTenSecondsLater) {
  bodyguards::stateLoaded = true;
  onGame([] { bodyguards::hireJob(2, 0); });
  ASSERT_EQ(bodyguards::guards().size(), 2u);
  const game::Entity dead = bodyguards::guards()[0].ped;
  setState(dead, [](entities::State& s) { s.dead = true, s.health = 0; });
  // The first tick only reports the death. The record and the body stay, so isGuard still holds
  // for the dead ped.
  onGame([] { bodyguards::tick(now); });
  EXPECT_TRUE(hasNotice("Bodyguard down (1 left)"));
  EXPECT_TRUE(bodyguards::isGuard(dead));
  EXPECT_EQ(bodyguards::guards().size(), 2u);
  onGame([] {
    // The clock moves with each tick, to 10.25 s after the death was found, just over the 10 s
    // wait.
    for (int i = 0; i < 41; ++i) bodyguards::tick(now += 0.25);
  });
  EXPECT_FALSE(bodyguards::isGuard(dead));
  EXPECT_FALSE(exists(dead));
  EXPECT_EQ(bodyguards::guards().size(), 1u);
}

TEST_F(Guards, ATurningGuardIsPutBackThenSentAway) {
  bodyguards::stateLoaded = true;
  onGame([] { bodyguards::hireJob(1, 5); });
  ASSERT_EQ(bodyguards::guards().size(), 1u);
  const game::Entity g = bodyguards::guards()[0].ped;
  for (int turn = 0; turn < 3; ++turn) {
    // The player is the one hurt and the guard the one who did it. Three turns 0.25 s apart fall
    // well within the 30 s window.
    pedscombat::damage({me().a, me().b}, {g.a, g.b}, 5);
    now += 0.25;
    onGame([] { bodyguards::tick(now); });
  }
  EXPECT_TRUE(bodyguards::guards().empty());
  EXPECT_FALSE(exists(g));
  EXPECT_TRUE(hasNotice("Cs The Hitman kept turning on you: sent away"));
  // The first two turns log this; the third logs that the guard is sent away.
  EXPECT_EQ(guardstest::logCount("put back on your side"), 2);
}

TEST_F(Guards, KeepUpPutsAGuardLeftThirtyFiveMetresBehindBackBeside) {
  bodyguards::stateLoaded = true;
  onGame([] { bodyguards::hireJob(1, 0); });
  ASSERT_EQ(bodyguards::guards().size(), 1u);
  onGame([] {
    const game::Entity P = me();
    engine::Vector3 p = engine::entityCoords(P);
    // Only the player is moved, which leaves the guard 35 m behind.
    engine::setEntityCoords(P, {p.x, p.y + 35, p.z});
  });
  now += 5;
  onGame([] { bodyguards::tick(now); });
  float d = 0;
  onGame([&] {
    const engine::Vector3 a = engine::entityCoords(bodyguards::guards()[0].ped), b = engine::entityCoords(me());
    // Distance on the ground, without height. Formation spot 0 lies about 1.84 m from the player,
    // so the 3 m bound leaves some room around it.
    d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  });
  EXPECT_LT(d, 3.0f);
  EXPECT_EQ(bodyguards::guards()[0].keptUpAt, now);
}

}  // namespace
