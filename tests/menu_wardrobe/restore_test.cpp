// Restoring a story character from a restore point on the stand-in: which
// point is used, no point at all, both characters in order, one job at a
// time, a long fade, and the refusal while the player is down.
#include <gtest/gtest.h>

#include "body/failsafe.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/story.h"
#include "core/world.h"
#include "harness.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }

// load comes last so that it reads the files as set here, not what an earlier test left behind.
// TearDown has to undo more than SetUp does, because a restore also changes the player and the
// story records.
struct Restore : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetUndress();
    wardrobe::resetStoryWardrobe();
    failsafe::resetState();
    dataFile(L"restore_point.ini", "");
    dataFile(L"outfits.ini", "");
    failsafe::load();
  }
  void TearDown() override {
    // Jobs still queued run here, before the resets below. One that ran after them would change
    // the state again for the next test.
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
    // ALongFadeWaitsThenGoesOn leaves this at 1, and every later restore would then wait out the
    // whole fade.
    setting("screen-faded", "0");
    failsafe::resetState();
    dataFile(L"restore_point.ini", "");
    // A rebuilt character leaves the story records and the player changed.
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
};

// A point of the player's look now, as taken at a session's start.
failsafe::RestorePoint pointOfMe() {
  failsafe::RestorePoint p;
  worldtest::onGame([&] {
    p.pieces = wardrobe::wornPieces(game::playerPed());
    p.modelKey = game::entityModel(game::playerPed());
  });
  p.time = 1700000000;
  // The signature comes from the same pieces and model as the point itself, so the point agrees
  // with its own signature.
  p.signature = failsafe::lookSignature(p.pieces, p.modelKey);
  return p;
}
// c is 1 for Jason and 0 for Lucia. The result comes back through a captured local, so the
// game-thread call must finish before this returns.
bool restoreNow(int c, bool fromGolden, bool automatic = false) {
  bool ok = false;
  onGameLong([&] { ok = failsafe::restoreCharacter(c, fromGolden, automatic); });
  return ok;
}

// The request asks for the first good point while the test fills just the latest one. The restore
// must still succeed, with no piece differing from that point.
TEST_F(Restore, TheFirstGoodPointAskedWithOnlyTheLatest) {
  failsafe::latest(1) = pointOfMe();
  ASSERT_FALSE(failsafe::latest(1).empty());
  // Switched on first, so that the restore has something to turn off and log.
  wardrobe::stayUndressed() = true;
  EXPECT_TRUE(restoreNow(1, true));
  EXPECT_EQ(logCount("failsafe: restoring Jason from the first good point ("), 1);
  EXPECT_EQ(logCount("failsafe: Jason built afresh from their story record: ok"), 1);
  EXPECT_EQ(logCount("failsafe: Jason restored: head, body ok; 0 pieces differ from the point"), 1);
  EXPECT_EQ(logCount("wardrobe: stay undressed off: you restored your character"), 1);
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(wardrobe::storyOutfitHolds(), 0) << "the hold given back";
  EXPECT_FALSE(failsafe::restoreBusy());
}

// A missing point is no failure for a single character: the call still returns true and the notice
// names their own look.
TEST_F(Restore, NoPointGivesTheirOwnLook) {
  EXPECT_TRUE(restoreNow(1, false));
  EXPECT_EQ(logCount("failsafe: restoring Jason from no restore point (their own look only) (-)"), 1);
  EXPECT_TRUE(worldtest::hasNotice(
      "Jason's head and body are back (their own look). Save the game now so it stays in your save"));
}

// setPieces replaces the whole outfit, so the head is removed by writing back every worn piece
// outside the heads category. The null passed to repairCharacter stands for no point, and the last
// count shows that putting pieces back by key was not tried.
TEST_F(Restore, AHeadlessCharacterGetsLookZero) {
  const game::Entity me = worldtest::me();
  worldtest::onGame([&] {
    std::vector<tgclothing::Piece> pieces;
    for (const tgclothing::Piece& p : tgclothing::worn({me.a, me.b}))
      if (p.category != h("heads")) pieces.push_back(p);
    tgclothing::setPieces({me.a, me.b}, pieces);
  });
  onGameLong([&] { failsafe::repairCharacter(1, me, nullptr); });
  EXPECT_EQ(logCount("failsafe: Jason has no head: repairing"), 1);
  EXPECT_EQ(logCount("failsafe: Jason in their own model's look 0: done"), 1) << "no point: straight to look 0";
  EXPECT_EQ(logCount("head and body pieces put back by key"), 0);
}

// pointOfMe reads whoever is the player, so Jason's point is taken before the change to Lucia and
// hers after it.
TEST_F(Restore, BothAsLuciaDoesJasonFirst) {
  failsafe::latest(1) = pointOfMe();
  ASSERT_TRUE(custody::change("lucia", 1));
  worldtest::onGame([] {});
  int c = -1;
  worldtest::onGame([&] { c = game::storyCharacter(); });
  ASSERT_EQ(c, 0) << "playing Lucia";
  failsafe::latest(0) = pointOfMe();
  int restored = -1;
  // Marked just before the restore, so that lines logged earlier can't enter the order.
  const uint64_t mark = harness::mark();
  onGameLong([&] { restored = failsafe::restoreBoth(false); });
  std::vector<std::string> order;
  // "restoring " is 10 characters long and both names have 5, so "restoring Lucia from" yields
  // "Lucia".
  for (const std::string& l : harness::linesSince(mark))
    if (l.find("failsafe: restoring ") != std::string::npos) order.push_back(l.substr(l.find("restoring ") + 10, 5));
  EXPECT_EQ(order, (std::vector<std::string>{"Jason", "Lucia"})) << "the other character first, the lead last";
  worldtest::onGame([&] { c = game::storyCharacter(); });
  EXPECT_EQ(c, 0) << "ends as the lead";
  // restored starts at -1, so this fails if the call never set it.
  EXPECT_GE(restored, 0);
}

// Unlike a single restore, which falls back to the character's own look, the request for both
// stops with a notice before it restores anyone.
TEST_F(Restore, BothWithNoPoints) {
  onGameLong([] { failsafe::restoreBothLatest(); });
  EXPECT_TRUE(worldtest::hasNotice(
      "Restore Character: no restore point kept yet. Play Jason or Lucia for a few seconds first"));
  EXPECT_EQ(logCount("failsafe: restoring "), 0);
}

TEST_F(Restore, ASecondRequestOnlyToasts) {
  int runs = 0;
  // Both requests come in one game-thread turn, before the queue is run. The first marks the
  // restore as busy and the second adds no job, so the queue stays at 1.
  worldtest::onGame([&] {
    failsafe::startRestoreJob("Restoring your character", [&] { ++runs; });
    failsafe::startRestoreJob("Restoring your character", [&] { ++runs; });
  });
  EXPECT_EQ(jobs::queued(), 1u);
  EXPECT_TRUE(failsafe::restoreBusy());
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(failsafe::restoreBusy()) << "cleared when the job ends";
  worldtest::onGame([&] { failsafe::startRestoreJob("Restoring your character", [&] { ++runs; }); });
  EXPECT_EQ(jobs::queued(), 1u) << "taken again once the first ended";
}

// The fade never ends by itself here, so the restore uses up its full wait of 100 x 100 ms, about
// 10 seconds. The bound of 9000 ms leaves a second of slack for timer rounding.
TEST_F(Restore, ALongFadeWaitsThenGoesOn) {
  setting("screen-faded", "1");
  const ULONGLONG start = GetTickCount64();
  restoreNow(1, false);
  const ULONGLONG took = GetTickCount64() - start;
  EXPECT_GE(took, 9000u) << "100 waits of 100 ms";
  EXPECT_EQ(logCount("failsafe: restoring Jason from "), 1) << "went on after the waits";
}

TEST_F(Restore, RefusedWhileDown) {
  // With a usable point in place, the refusal can only come from the player being down.
  failsafe::latest(1) = pointOfMe();
  worldtest::setState(worldtest::me(), [](entities::State& s) { s.dead = true, s.health = 0; });
  wardrobe::stayUndressed() = true;
  EXPECT_FALSE(restoreNow(1, false));
  EXPECT_TRUE(worldtest::hasNotice(
      "Restore Character: not while you're down. Try again once you're back on your feet"));
  EXPECT_EQ(logCount("failsafe: restoring "), 0);
  EXPECT_TRUE(wardrobe::stayUndressed()) << "nothing changed";
  EXPECT_FALSE(failsafe::restoreBusy());
}

}  // namespace
