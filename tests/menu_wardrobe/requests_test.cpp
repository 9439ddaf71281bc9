// Dressing requests: whom a change is for, the refusals before anything is
// queued, the names of the jobs, and quick picks of extra pieces.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/format.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "wardrobe/dressing.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/pieces.h"
#include "wardrobe/requests.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
constexpr uint64_t kModel = 0x1111;  // look 0: shirt, pants, shoes
using Names = std::vector<std::string>;

struct Requests : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetUndress();
    wardrobe::resetRequests();
    wardrobe::resetStoryWardrobe();
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
    wardrobe::pagesMode() = true;
  }
  void TearDown() override {
    drainJobs();
    Fixture::TearDown();
  }
};

void onGame(std::function<void()> fn) { worldtest::onGame(std::move(fn)); }

// Refusals: nothing is queued.
TEST_F(Requests, RefusedBeforeAnyJob) {
  struct Case {
    const char* what;
    std::function<void()> ask;
    const char* notice;
  };
  const Case cases[] = {
      {"Jason's body off", [] { wardrobe::toggleStoryPiece(wardrobe::kJasonBody, "Body", false); },
       "That's the body: it stays"},
      {"Lucia's body on", [] { wardrobe::toggleStoryPiece(wardrobe::kLuciaBody, "Body", true); },
       "That's the body: it stays"},
      {"the body on the target", [] { wardrobe::putOnTarget(wardrobe::kJasonBody, "Body"); },
       "That's the body: it stays"},
      {"a hairstyle off", [] { wardrobe::toggleStoryPiece(h("tg_hair_b"), "Test Hairstyle", false); },
       "Test Hairstyle stays on: the game keeps hairstyles. Put another one on instead"},
      {"a gone ped from spawn by hash", [] { wardrobe::wearItem(game::Entity{}, h("tg_hats_a")); }, "No one to dress"},
      {"a gone ped to undress", [] { wardrobe::takeOffItem(game::Entity{}, h("tg_hats_a")); }, "No one to dress"},
  };
  for (const Case& c : cases) {
    onGame(c.ask);
    EXPECT_TRUE(worldtest::hasNotice(c.notice)) << c.what;
    EXPECT_EQ(jobs::queued(), 0u) << c.what;
  }
  // A chosen ped that is gone.
  wardrobe::clothingTargetRecord().mode = 1;
  onGame([] { wardrobe::putOnTarget(h("tg_hats_a"), "Test Cap"); });
  EXPECT_TRUE(worldtest::hasNotice("No ped to dress: select one first"));
  EXPECT_EQ(jobs::queued(), 0u);
}

// The story character's changes go through its wardrobe job; earrings come off.
TEST_F(Requests, StoryChangesAreWardrobeJobs) {
  setting("inv-wardrobes", "0");
  wardrobe::stayUndressed() = true;
  onGame([] { wardrobe::toggleStoryPiece(h("tg_earrings_a"), "Test Earrings", false); });
  EXPECT_EQ(jobs::waitingNames(), Names{"Taking off Test Earrings"});
  EXPECT_TRUE(wardrobe::stayUndressed()) << "taking off leaves Stay Undressed on";
  onGame([] { wardrobe::toggleStoryItem(h("tg_shades_a")); });
  EXPECT_EQ(jobs::waitingNames(), (Names{"Taking off Test Earrings", "Wearing Test Shades"}));
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(logCount("wardrobe: stay undressed off: you put something on"), 1);
  drainJobs();
  // Without a wardrobe in the game the jobs stop at their first step.
  // (which lookup fails first depends on the inventory an earlier test left)
  const std::vector<std::string> notices = worldtest::notices();
  EXPECT_TRUE(std::any_of(notices.begin(), notices.end(),
                          [](const std::string& n) { return n.rfind("Wardrobe unavailable: ", 0) == 0; }))
      << ::testing::PrintToString(worldtest::notices());
}

// Spawn by Hash on the player as Jason: a catalogue piece through the
// wardrobe, an extra piece straight onto the live ped; on another ped a job
// named for it.
TEST_F(Requests, WearItemPicksTheWay) {
  const game::Entity me = worldtest::me();
  const wardrobe::ExtraRow& extra = wardrobe::extraRow(1378);  // Casual Tank Top 1, its own pack
  onGame([&] {
    wardrobe::wearItem(me, h("tg_hats_a"));
    wardrobe::wearItem(me, extra.item);
  });
  EXPECT_EQ(jobs::waitingNames(), (Names{"Wearing Test Cap", "Dressing Jason"}));
  setting("clothing-extra", util::format("%08X:%08X:tanktops:1", extra.item, extra.pack));
  drainJobs();
  EXPECT_TRUE(wears(me, extra.item)) << "put on with the row's pack";
  const game::Entity ped = pedOf(kModel);
  std::string label;
  onGame([&] {
    label = wardrobe::pedLabel(ped);
    wardrobe::wearItem(ped, h("tg_hats_a"));
    wardrobe::dressPed(ped, 0x0BADF00D);
  });
  EXPECT_EQ(jobs::waitingNames(), (Names{"Dressing " + label, "Dressing " + label}));
  drainJobs();
  EXPECT_TRUE(wears(ped, h("tg_hats_a")));
  EXPECT_EQ(logCount("wardrobe: 0BADF00D on " + label + ": no key: "), 1) << "named by its hash";
}

// Taking a piece off another ped points the Clothing pages at it.
TEST_F(Requests, TakeOffItemOnAnotherPed) {
  const game::Entity ped = pedOf(kModel);
  std::string label;
  onGame([&] {
    label = wardrobe::pedLabel(ped);
    wardrobe::takeOffItem(ped, h("tg_hats_a"));
  });
  EXPECT_TRUE(worldtest::hasNotice(label + " isn't wearing Test Cap"));
  EXPECT_EQ(jobs::queued(), 0u);
  EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 1);
  EXPECT_EQ(wardrobe::clothingTargetRecord().ped, ped);
  onGame([&] { wardrobe::takeOffItem(ped, h("tg_shirts_a")); });
  EXPECT_EQ(jobs::waitingNames(), Names{"Undressing " + label});
  drainJobs();
  EXPECT_FALSE(wears(ped, h("tg_shirts_a")));
}

// A chosen ped's put-on clears its Stay Undressed and the page's toggle, and
// keeps no restore point; the player's target keeps one and stops the player's.
TEST_F(Requests, TargetPutOn) {
  const game::Entity ped = pedOf(kModel);
  onGame([&] {
    wardrobe::setClothingTarget(ped);
    wardrobe::pedRecord(ped).stayUndressed = true;
  });
  wardrobe::clothingTargetRecord().stayUndressed = true;
  wardrobe::stayUndressed() = true;
  onGame([] { wardrobe::putOnTarget(h("tg_hats_a"), "Test Cap"); });
  EXPECT_FALSE(wardrobe::findPedRecord(ped)->stayUndressed);
  EXPECT_FALSE(wardrobe::clothingTargetRecord().stayUndressed);
  EXPECT_TRUE(wardrobe::stayUndressed()) << "the player's is not this ped's";
  drainJobs();
  EXPECT_TRUE(wears(ped, h("tg_hats_a")));
  wardrobe::clothingTargetRecord().mode = 0;
  onGame([] { wardrobe::putOnTarget(h("tg_shades_a"), "Test Shades"); });
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(jobs::waitingNames(), Names{"Dressing Jason"});
}

// Two quick picks of extra pieces that load slowly: the first gives up (or,
// not started, is skipped); the pending pick again is refused; a full queue
// drops the pending pick.
TEST_F(Requests, QuickExtraPicks) {
  const game::Entity ped = pedOf(kModel);
  wardrobe::pagesMode() = false;
  onGame([&] { wardrobe::setClothingTarget(ped); });
  std::string label;
  onGame([&] { label = wardrobe::pedLabel(ped); });
  const wardrobe::ExtraRow& a = wardrobe::extraRow(1378);
  const wardrobe::ExtraRow& b = wardrobe::extraRow(1383);
  setting("clothing-files-frames", "100000");
  onGame([&] {
    wardrobe::putOnExtraPiece(a.item, a.pack, "First");
    wardrobe::putOnExtraPiece(b.item, b.pack, "Second");
    wardrobe::putOnExtraPiece(b.item, b.pack, "Second");
  });
  EXPECT_TRUE(worldtest::hasNotice(label + ": still putting Second on"));
  EXPECT_EQ(jobs::queued(), 2u);
  drainJobs();
  EXPECT_EQ(logCount("wardrobe: First on " + label + ": skipped for a newer pick"), 1);
  EXPECT_FALSE(wardrobe::extraPickPending());
  // Started, then overtaken while it loads: a newer pick once it is under way,
  // at its first wait, however many frames that takes.
  bool newer = false;
  menufx::besideTheJob([&] {
    if (!newer && wardrobe::pickInProgress() != 0) newer = true, ++wardrobe::newestPick();
  });
  onGame([&] { wardrobe::putOnExtraPiece(a.item, a.pack, "First"); });
  onGameLong([] { jobs::runNext(); });
  menufx::besideTheJob(nullptr);
  EXPECT_TRUE(newer);
  EXPECT_EQ(logCount("wardrobe: First on " + label + ": given up after "), 1);
  EXPECT_FALSE(wardrobe::extraPickPending()) << "its job ended";
  // A full queue: nothing pending after the refusal, so the same pick goes in later.
  onGame([] {
    for (size_t i = 0; i < jobs::kMaxWaiting; ++i) jobs::enqueue("job", [] {});
  });
  onGame([&] { wardrobe::putOnExtraPiece(a.item, a.pack, "First"); });
  EXPECT_FALSE(wardrobe::extraPickPending());
  drainJobs();
  onGame([&] { wardrobe::putOnExtraPiece(a.item, a.pack, "First"); });
  EXPECT_EQ(jobs::waitingNames(), Names{"Dressing " + label});
}

// Story pages: the character must be here; the pick keeps a point and stops Stay Undressed.
TEST_F(Requests, ExtraPickForTheStoryCharacter) {
  const wardrobe::ExtraRow& a = wardrobe::extraRow(1378);
  wardrobe::stayUndressed() = true;
  onGame([&] { wardrobe::putOnExtraPiece(a.item, a.pack, "First"); });
  EXPECT_FALSE(wardrobe::stayUndressed());
  EXPECT_EQ(jobs::waitingNames(), Names{"Dressing Jason"});
  wardrobe::characterOverride() = 2;  // Lucia isn't in the world
  onGame([&] { wardrobe::putOnExtraPiece(a.item, a.pack, "Other"); });
  wardrobe::characterOverride() = 0;
  EXPECT_TRUE(worldtest::hasNotice("Lucia isn't here"));
  EXPECT_EQ(jobs::queued(), 1u);
}
}  // namespace
