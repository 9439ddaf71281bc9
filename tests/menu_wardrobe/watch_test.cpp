// The failsafe's per-frame step on the stand-in: a broken character found
// and repaired 8 s later, at most twice in 10 minutes, Repair Automatically
// off, the hook that can't hold saves, and the session-start point.
#include <gtest/gtest.h>

#include <functional>

#include "body/failsafe.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/custody.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "peds_fixture.h"
#include "player/weatherfix.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/weatherfix.h"
#include "testgame/world_custody.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }

struct Watch : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetUndress();
    wardrobe::resetStoryWardrobe();
    failsafe::resetState();
    failsafe::resetWatch();
    dataFile(L"restore_point.ini", "");
    dataFile(L"outfits.ini", "");
  }
  void TearDown() override {
    drain();
    failsafe::resetState();
    failsafe::resetWatch();
    dataFile(L"restore_point.ini", "");
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
  static void drain() {
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
  }
};

void tickAt(double t) {
  worldtest::onGame([t] { failsafe::tick(t); });
}
// The player's ped without its head.
void breakHead() {
  worldtest::onGame([] {
    const game::Entity me = game::playerPed();
    std::vector<tgclothing::Piece> pieces;
    for (const tgclothing::Piece& p : tgclothing::worn({me.a, me.b}))
      if (p.category != h("heads")) pieces.push_back(p);
    tgclothing::setPieces({me.a, me.b}, pieces);
  });
}

TEST_F(Watch, ABreakIsRepairedEightSecondsLater) {
  // Points are tried as the session starts: none is kept while broken.
  breakHead();
  tickAt(1000);  // the ped first seen: nothing judged for 4 s
  tickAt(1002);
  EXPECT_EQ(logCount("failsafe: Jason has "), 0);
  tickAt(1004);
  EXPECT_EQ(logCount("failsafe: Jason has no head: repaired in 8 s unless it comes back"), 1);
  tickAt(1010);
  EXPECT_EQ(logCount("repairing them now"), 0) << "6 s";
  EXPECT_EQ(jobs::queued(), 0u);
  tickAt(1012);
  EXPECT_EQ(logCount("failsafe: Jason has had no head for 8 s: repairing them now (Repair Automatically)"), 1);
  EXPECT_EQ(jobs::waitingNames(), std::vector<std::string>{"Repairing your character"});
  EXPECT_TRUE(failsafe::restoreBusy());
  tickAt(1014);
  EXPECT_EQ(jobs::queued(), 1u) << "one repair at a time";
  drain();
  EXPECT_EQ(logCount("failsafe: restoring Jason from "), 1);
  EXPECT_FALSE(failsafe::restoreBusy());
}

TEST_F(Watch, AThirdBreakInTenMinutesIsNotRepaired) {
  double t = 1000;
  for (int n = 1; n <= 3; ++n) {
    breakHead();
    const double from = t;
    for (; t <= from + 16; t += 2) tickAt(t);
    drain();
  }
  EXPECT_EQ(logCount("repairing them now (Repair Automatically)"), 2);
  EXPECT_EQ(logCount("failsafe: Jason lost their head or body again after 2 repairs in 10 minutes: not repaired again "
                     "for now"),
            1);
  EXPECT_TRUE(worldtest::hasNotice("Jason keeps losing their head or body: Lumicade stopped repairing them for now. "
                                   "Player > Model Changer > Restore Character (Torvalen.log, \"failsafe\")"));
  for (; t <= 1100; t += 2) tickAt(t);
  EXPECT_EQ(logCount("lost their head or body again"), 1) << "one notice";
  EXPECT_EQ(jobs::queued(), 0u);
  // Once the window has passed the next check repairs again.
  for (t = 1700; t <= 1720; t += 2) tickAt(t);
  EXPECT_EQ(logCount("repairing them now (Repair Automatically)"), 3);
}

TEST_F(Watch, RepairAutomaticallyOffNeverRepairs) {
  failsafe::load();
  *failsafe::repairAutoOption() = false;
  breakHead();
  for (double t = 1000; t <= 1030; t += 2) tickAt(t);
  EXPECT_EQ(logCount("failsafe: Jason has no head (Repair Automatically is off)"), 1);
  EXPECT_EQ(logCount("repairing them now"), 0);
  EXPECT_EQ(jobs::queued(), 0u);
  // The in-process hook can't hook the stand-in's save natives: asked at
  // each check that needs the hold, said once (the menu driver's run holds them).
  EXPECT_EQ(logCount("failsafe: Torvalen couldn't hook the game's saves: they aren't held"), 1);
  EXPECT_FALSE(failsafe::savesHeld());
}

TEST_F(Watch, SessionStartPointNeedsTheLookSeenTwice) {
  tickAt(1000);
  tickAt(1004);  // first whole look seen
  EXPECT_FALSE(failsafe::savedThisSession(1));
  tickAt(1007);  // the same look 3 s later
  EXPECT_TRUE(failsafe::savedThisSession(1));
  EXPECT_EQ(failsafe::latest(1).reason, "session start");
  EXPECT_FALSE(failsafe::savesHeld()) << "a whole character in their own look";
}

TEST_F(Watch, ALookThatKeepsChangingIsNeverTaken) {
  tickAt(1000);
  const uint32_t hats[2] = {h("tg_hats_a"), h("tg_shades_a")};
  for (int i = 0; i < 6; ++i) {
    worldtest::onGame([&] {
      const game::Entity me = game::playerPed();
      std::vector<tgclothing::Piece> pieces;
      for (const tgclothing::Piece& p : tgclothing::worn({me.a, me.b}))
        if (p.item != hats[0] && p.item != hats[1]) pieces.push_back(p);
      pieces.push_back({hats[i % 2], h(i % 2 ? "shades" : "hats")});
      tgclothing::setPieces({me.a, me.b}, pieces);
    });
    tickAt(1004 + 3 * i);
  }
  EXPECT_FALSE(failsafe::savedThisSession(1));
}

}  // namespace

// The holding over stand-ins for the hook's two save calls.
namespace {
int32_t g_waiting = 0;
std::vector<uint32_t> g_holds;
int32_t fakeHold(uint32_t ms) {
  g_holds.push_back(ms);
  return g_waiting;
}
int32_t fakeRunning() { return 0; }
struct Holding : Watch {
  void SetUp() override {
    Watch::SetUp();
    g_waiting = 0;
    g_holds.clear();
    hookapi::setSaveCallsForTests(fakeHold, fakeRunning);
  }
  void TearDown() override {
    hookapi::setSaveCallsForTests(nullptr, nullptr);
    Watch::TearDown();
  }
};
}  // namespace

TEST_F(Holding, AfterAChangeUntilTheLookIsJudged) {
  g_waiting = 1;
  tickAt(1000);  // the ped just seen: checked after a change
  EXPECT_TRUE(failsafe::savesHeld());
  ASSERT_FALSE(g_holds.empty());
  EXPECT_EQ(g_holds.back(), 1500u);
  EXPECT_EQ(logCount("failsafe: a save of the game's waits (the lead you play is checked after a change, 0x1)"), 1);
  EXPECT_EQ(logCount("failsafe: the game's saves wait while"), 0) << "not announced for a change";
  tickAt(1002);
  EXPECT_TRUE(failsafe::savesHeld());
  tickAt(1004);  // judged whole: the waiting save goes on
  EXPECT_FALSE(failsafe::savesHeld());
  EXPECT_EQ(g_holds.back(), 0u);
  EXPECT_EQ(logCount("failsafe: the game's saves go ahead again (the waiting one now)"), 1);
  const size_t calls = g_holds.size();
  tickAt(1006);
  EXPECT_EQ(g_holds.size(), calls) << "nothing held, no call";
}

// The hook refuses the save hold's set-up once: the next frame that needs the
// hold asks again, and the hold is on once the hook takes it.
TEST_F(Holding, ARefusedSetUpIsAskedAgainAtTheNextHold) {
  g_waiting = -1;
  tickAt(1000);  // the ped just seen: a hold is needed
  ASSERT_EQ(g_holds.size(), 1u);
  EXPECT_FALSE(failsafe::savesHeld());
  EXPECT_EQ(logCount("failsafe: Torvalen couldn't hook the game's saves: they aren't held"), 1);
  tickAt(1001);
  EXPECT_EQ(g_holds.size(), 2u) << "asked again";
  EXPECT_EQ(logCount("failsafe: Torvalen couldn't hook the game's saves: they aren't held"), 1) << "said once";
  g_waiting = 1;
  tickAt(1002);
  EXPECT_EQ(g_holds.size(), 3u);
  EXPECT_EQ(g_holds.back(), 1500u);
  EXPECT_TRUE(failsafe::savesHeld());
  EXPECT_EQ(logCount("failsafe: a save of the game's waits (the lead you play is checked after a change, 0x1)"), 1);
}

TEST_F(Holding, ABrokenCharacterHoldsAndTellsAfterAMinute) {
  failsafe::load();
  *failsafe::repairAutoOption() = false;
  breakHead();
  tickAt(1000);
  tickAt(1004);
  EXPECT_EQ(logCount("failsafe: the game's saves wait while the lead you play has no head or body"), 1);
  g_waiting = 2;
  double t = 1006;
  tickAt(t);
  EXPECT_EQ(logCount("failsafe: a save of the game's waits (the lead you play has no head or body, 0x2)"), 1);
  for (t += 2; t <= 1066; t += 2) tickAt(t);
  EXPECT_FALSE(worldtest::hasNotice(
      "The game's autosave waits until your character has a head and body again (Model Changer > Restore Character)"));
  tickAt(1068);
  EXPECT_TRUE(worldtest::hasNotice(
      "The game's autosave waits until your character has a head and body again (Model Changer > Restore Character)"));
  EXPECT_TRUE(failsafe::savesHeld());
  EXPECT_EQ(logCount("failsafe: the game's saves wait while"), 1) << "announced once per hold";
}

// As a model the saves wait, unless Hold Saves While a Model is off.
TEST_F(Holding, AsAModelUnlessHoldSavesWhileAModelIsOff) {
  bool ok = false;
  onGameLong([&] { ok = game::changeModel(0x1111); });
  ASSERT_TRUE(ok);
  bool away = false;
  worldtest::onGame([&] { away = game::isAway(); });
  ASSERT_TRUE(away);
  failsafe::load();
  tickAt(1000);
  EXPECT_TRUE(failsafe::savesHeld());
  EXPECT_EQ(logCount("failsafe: the game's saves wait while you're not Jason or Lucia"), 1);
  *failsafe::holdSavesModelOption() = false;
  tickAt(1001);
  EXPECT_FALSE(failsafe::savesHeld());
  EXPECT_EQ(g_holds.back(), 0u);
  EXPECT_EQ(logCount("failsafe: the game's saves go ahead again"), 1);
  const size_t calls = g_holds.size();
  for (double t = 1002; t <= 1030; t += 2) tickAt(t);
  EXPECT_EQ(g_holds.size(), calls) << "nothing held while away";
}

// Each way back from a worn look: the saves stay held from the moment the look
// goes off until the way back has ended, and the waiting save goes on after.
TEST_F(Holding, ThroughEveryWayBackFromALook) {
  struct Case {
    const char* name;
    std::function<void()> start;  // on the game thread
  };
  const Case cases[] = {
      {"Revert to Yourself", [] { wearlook::revertToSelf(); }},
      {"Restore Original Character", [] { peds::queueRestore(); }},
      {"an outfit", [] { jobs::enqueue("outfit", [] { wearlook::revert(nullptr, 1); }); }},
  };
  double t = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dataFile(L"wear_look.ini", "");
    wearlook::resetState();
    worldtest::onGame([] { wearlook::load(); });
    wearlook::wornLook(wearlook::kJason).model = 0x1111;
    wearlook::wornLook(wearlook::kJason).look = 1;
    wearlook::wornLook(wearlook::kJason).on = true;
    g_waiting = 0;
    const int wayBacksBefore = logCount("way back: Jason is back exactly as ");
    for (const double end = t + 6; t <= end; t += 2) tickAt(t);
    ASSERT_TRUE(failsafe::savesHeld()) << "a look on";
    worldtest::onGame(c.start);
    ASSERT_TRUE(jobs::busy());
    g_waiting = 1;  // a save arrives as the look goes off, before the watch looks again
    tickAt(t -= 1);
    EXPECT_TRUE(failsafe::savesHeld());
    EXPECT_EQ(g_holds.back(), 1500u);
    // The failsafe's step beside the way back, its clock 2 s a frame: the
    // watch looks at every frame of it (the stand-in's too). A release while
    // the job runs lets the waiting save go.
    bool letGo = false;
    menufx::besideTheJob([&] {
      failsafe::tick(t += 2);
      if (g_holds.back() == 0 && jobs::busy()) letGo = true;
    });
    drain();
    menufx::besideTheJob(nullptr);
    EXPECT_EQ(logCount("way back: Jason is back exactly as "), wayBacksBefore + 1);
    EXPECT_FALSE(letGo) << "a save went to the game during the way back";
    // Once the new look is judged the waiting save goes on.
    for (const double end = t + 24; t <= end && failsafe::savesHeld(); t += 2) tickAt(t);
    EXPECT_FALSE(failsafe::savesHeld());
    EXPECT_EQ(g_holds.back(), 0u);
    t += 10;
  }
  dataFile(L"wear_look.ini", "");
  wearlook::resetState();
}

// A look on through a long mission: the notice after a minute tells what holds
// and sends nobody to a restore; the save goes ahead once the mission ends.
// Whether a mission runs, once the stand-in's next few frames have passed.
int missionAfterFrames() {
  int mission = -1;
  onGameLong([&] {
    hookapi::scriptWait(0);
    hookapi::scriptWait(0);
    hookapi::scriptWait(0);
    mission = weatherfix::missionRunning();
  });
  return mission;
}

TEST_F(Holding, ALookThroughALongMissionTellsWhatHolds) {
  dataFile(L"wear_look.ini", "");
  wearlook::resetState();
  worldtest::onGame([] { wearlook::load(); });
  wearlook::wornLook(wearlook::kJason).model = 0x1111;
  wearlook::wornLook(wearlook::kJason).on = true;
  setting("mission-at", std::to_string(::world::frame() + 2));
  ASSERT_EQ(missionAfterFrames(), 1);
  double t = 1000;
  for (; t <= 1006; t += 2) tickAt(t);
  g_waiting = 1;
  for (; t <= 1066; t += 2) tickAt(t);
  EXPECT_EQ(logCount("failsafe: a save of the game's waits (a look of Wear Their Look is on, 0x1)"), 1);
  EXPECT_EQ(logCount("failsafe: the save goes ahead"), 0) << "not during a mission";
  tickAt(t += 2);
  EXPECT_TRUE(worldtest::hasNotice("The game's autosave waits while you wear a look of Wear Their Look in a mission: "
                                   "it goes ahead once the mission ends"));
  EXPECT_FALSE(worldtest::hasNotice(
      "The game's autosave waits until your character has a head and body again (Model Changer > Restore Character)"));
  EXPECT_FALSE(failsafe::restoreBusy());
  EXPECT_TRUE(wearlook::wornLook(wearlook::kJason).on) << "the look stays on";
  setting("mission-end-at", std::to_string(::world::frame() + 2));
  ASSERT_EQ(missionAfterFrames(), 0);
  tickAt(t += 2);
  EXPECT_EQ(logCount("failsafe: the save goes ahead, with Jason and Lucia as themselves in it"), 1);
  tgweatherfix::reset();
  weatherfix::resetState();
  dataFile(L"wear_look.ini", "");
  wearlook::resetState();
}
