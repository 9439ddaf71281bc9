// Model looks over the stand-in's look routines: counts and lists, the
// put-on with files landing late, and each way it ends without the look.
#include <windows.h>

#include <gtest/gtest.h>

#include "peds/looks.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"

using namespace pedstest;

namespace {
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
struct Looks : Fixture {};

TEST_F(Looks, CountsAndLists) {
  struct Case {
    uint64_t model;
  };
  // One of these models, 0x1112, has no looks of its own, so the loop also covers a count of 0
  // with an empty list.
  for (uint64_t model : {0x1111ull, 0x1112ull, 0x1113ull, 0xFBF1DAE41545B75Dull}) {
    const game::Entity ped = pedOf(model);
    // The stand-in's keys up to the first repeat of the first one.
    std::vector<uint32_t> expected;
    for (uint32_t k : tgclothing::lookKeys(model)) {
      // The key list may run past its end by starting over, so the repeat of the first key closes
      // it: keys A, B, A count as two looks, A and B.
      if (!expected.empty() && k == expected[0]) break;
      expected.push_back(k);
    }
    // Starts at -2 because -1 is itself an answer, the one given after a fault, so a call that
    // never wrote count can't pass for it.
    int count = -2;
    std::vector<uint32_t> keys;
    bool listed = false;
    std::string why;
    worldtest::onGame([&] {
      count = looks::countOwn(ped, &why);
      listed = looks::listOwn(ped, &keys, &why);
    });
    EXPECT_EQ(count, (int)expected.size()) << std::hex << model << " " << why;
    EXPECT_TRUE(listed);
    EXPECT_EQ(keys, expected);
  }
  // Another model's looks read for a ped; a model the game doesn't list.
  const game::Entity ped = pedOf(0x1111);
  int other = 0, none = 0, request = 0;
  std::string why;
  worldtest::onGame([&] {
    other = looks::countFor(ped, 0xFBF1DAE41545B75Dull);
    none = looks::countFor(ped, 0x9999, &why);
    request = looks::requestDefaultLook(0x9999);
  });
  // This compares with the full key list, while the loop above cut it at the first repeat. Both
  // hold for this model because its list never returns to its first key.
  EXPECT_EQ(other, (int)tgclothing::lookKeys(0xFBF1DAE41545B75Dull).size());
  EXPECT_EQ(none, 0);
  EXPECT_EQ(why, "that model isn't loaded in the game's model list");
  EXPECT_EQ(request, 0);
}

TEST_F(Looks, PuttingALookOn) {
  struct Case {
    uint64_t model;
    int look;
    int status;
    const char* reason;
  };
  // Model 0x1111 has two looks, so -1 and 2 fall just outside either end of the range 0 to 1.
  // Model 0x1112 gets status 3 rather than 4 for look 0: having no looks is told apart from a
  // number out of range.
  const Case cases[] = {
      {0x1111, 1, 0, ""},
      {0x1112, 0, 3, "this model has no looks of its own"},
      {0x1111, -1, 4, "this model has looks 0 to 1"},
      {0x1111, 2, 4, "this model has looks 0 to 1"},
  };
  for (const Case& c : cases) {
    const game::Entity ped = pedOf(c.model);
    int status = -1;
    std::string why;
    onGameLong([&] { status = looks::putOnOwn(ped, c.look, &why); });
    EXPECT_EQ(status, c.status) << c.look;
    EXPECT_EQ(why, c.reason);
    if (c.status == 0) {
      // The literal 1 is the look of the single case that expects status 0. Items are compared by
      // position, so the order of the pieces counts too.
      const std::vector<tgclothing::Piece> now = tgclothing::worn(w(ped)), want = tgclothing::lookPieces(c.model, 1);
      ASSERT_EQ(now.size(), want.size());
      for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].item, want[i].item);
      EXPECT_EQ(logCount("looks: ped "), 1);
    }
  }
  // Another model's look on this ped.
  const game::Entity ped = pedOf(0x1111);
  int status = -1;
  onGameLong([&] { status = looks::putOn(ped, 0xFBF1DAE41545B75Dull, 2); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tgclothing::worn(w(ped)).back().item, tgclothing::lookPieces(0xFBF1DAE41545B75Dull, 2).back().item);
}

TEST_F(Looks, WaysItEndsWithoutTheLook) {
  struct Case {
    const char* name;
    std::function<void(const game::Entity&)> arrange;
    int status;
    const char* reason;
    double atLeast, atMost;  // seconds
  };
  // The first two cases put the files 100000 frames away, so the wait is still on when frame 150
  // changes or removes the ped. At least 0.5 s shows that it did wait, at most 5 s that it noticed
  // the change instead of running out its 10 s. The far case does run them out. The frame
  // callbacks capture ped by value because they run after arrange has returned.
  const Case cases[] = {
      {"model change",
       [](const game::Entity& ped) {
         setting("clothing-files-frames", "100000");
         atFrame(150, [ped] { entities::with(w(ped), [](entities::State& s) { s.model = 0x1113; }); });
       },
       2, "it changed model", 0.5, 5},
      {"gone",
       [](const game::Entity& ped) {
         setting("clothing-files-frames", "100000");
         atFrame(150, [ped] { entities::remove(w(ped)); });
       },
       2, "the ped is gone", 0.5, 5},
      {"refused", [](const game::Entity&) { setting("clothing-refuse", "3"); }, 5, "the game wouldn't load it", 1.5, 4},
      {"far", [](const game::Entity& ped) { tgclothing::setFar(w(ped), true); }, 6,
       "the game didn't take it (the ped may be too far away to change)", 9.9, 13},
  };
  for (const Case& c : cases) {
    tgclothing::reset();
    const game::Entity ped = pedOf(0x1111);
    c.arrange(ped);
    int status = -1;
    std::string why;
    const ULONGLONG t0 = GetTickCount64();
    // The put-on waits over many frames, hence onGameLong here where the plain counts use onGame.
    onGameLong([&] { status = looks::putOnOwn(ped, 0, &why); });
    const double took = (double)(GetTickCount64() - t0) / 1000.0;
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(why, c.reason) << c.name;
    EXPECT_GE(took, c.atLeast) << c.name;
    EXPECT_LE(took, c.atMost) << c.name;
  }
  // Three refusals of the same files are summed up in one log line, matching the 3 given to
  // clothing-refuse.
  EXPECT_EQ(logCount("looks: the game turned away the files of look 0 (7A000300) of model 4098 3 times: the game "
                     "wouldn't load it"),
            1);
  // The text stops after "10." so that the fraction of a second may vary from run to run.
  EXPECT_EQ(logCount("not put on after 10."), 1);
}

TEST_F(Looks, AFaultSwitchesLooksOff) {
  const game::Entity ped = pedOf(0x1111);
  setting("clothing-fault", "look-reader");
  int count = 0, status = 0, request = 0;
  std::string first, second, third;
  // The order matters: countOwn meets the fault, and the two calls after it must be turned away by
  // the switch alone. Each function has its own answer for that, -1 for the count and the request,
  // 7 for the put-on, while the reason is the same text.
  worldtest::onGame([&] {
    count = looks::countOwn(ped, &first);
    status = looks::putOnOwn(ped, 0, &second);
    request = looks::requestDefaultLook(0x1111, &third);
  });
  EXPECT_EQ(count, -1);
  EXPECT_EQ(first, "switched off after a fault this session (Torvalen.log)");
  EXPECT_EQ(status, 7);
  EXPECT_EQ(second, first);
  EXPECT_EQ(request, -1);
  EXPECT_EQ(third, first);
  EXPECT_EQ(tgclothing::calls("look reader"), 1) << "no game call after the fault";
  EXPECT_EQ(logCount("looks: reading look 0 of model 4098 faulted"), 1);
  EXPECT_FALSE(looks::available());
}
}  // namespace
