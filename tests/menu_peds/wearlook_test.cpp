// Wear Their Look in-process over the stand-in: the body classes, Match Body
// and the notices of wearing a look, the look index, the changes kept over a
// look, game picks, clothes built into the look, and whether a look is still on.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/hookapi.h"
#include "peds/looks.h"
#include "peds/metaped.h"
#include "player/weatherfix.h"
#include "wearlook_fixture.h"

using namespace wearlooktest;

namespace {
// Each test starts from fresh(), as Jason without a look, so many wear one straight away and then
// read kJason's state.
struct WearLook : Fixture {};

// A class of 0 means the body is unknown. 'f' and 'm' are the two usual bodies, their capitals the
// bigger ones. A name in the table of bigger bodies must be found before the "_m_" or "_f_" in it
// is looked at: a_m_x_aa_tourist_casual_xxl_low_00 would otherwise come out as 'm'.
TEST_F(WearLook, BodyClassesAndWhoTheyFit) {
  struct Case {
    const char* name;  // null: a key no catalogue holds
    char cls;
    // The character the body suits: 0 Lucia, 1 Jason, -1 neither, which leaves Match Body nobody
    // to switch to.
    int fit;
  } cases[] = {
      {"a_c_deer", 0, -1},                             // an animal
      {nullptr, 0, -1},                                // not in the catalogue
      {"g_f_m_guardia_00", 'f', 0},                    // "_f_"
      {"a_m_y_bystander_00", 'm', 1},                  // "_m_"
      {"cs_hitman", 0, -1},                            // the name doesn't say
      {"a_m_x_aa_tourist_casual_xxl_low_00", 'M', 1},  // the table before "_m_"
      {"a_f_x_aa_fitness_sport_xxl_mid_00", 'F', 0},
      {"tg_wl_sailor_00", 'm', 1},
      {"tg_wl_dancer_00", 'f', 0},
      {"ag_beuz_m_01", 'b', 1},
      {"cs_tg_kid_00", 'k', -1},
      {"cs_tg_toddler_00", 'i', -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "unknown");
    // Starts at 1, a class no row expects, so a call that leaves it unset fails even where 0 is
    // right.
    char cls = 1;
    worldtest::onGame([&] { cls = wearlook::bodyClass(c.name ? key(c.name) : 0x9999); });
    EXPECT_EQ(cls, c.cls);
    EXPECT_EQ(wearlook::fitFor(cls), c.fit);
  }
}

// The order inside wear matters here: the switch comes first, then the look goes on whoever is the
// player by then. The look is therefore recorded for Jason, and Lucia's record stays off although
// she was the one who chose it.
TEST_F(WearLook, MatchBodySwitchesLuciaToJasonForAMansLook) {
  // As Jason the sailor's body would fit already and no switch would take place.
  becomeLucia();
  const uint64_t sailor = key("tg_wl_sailor_00");
  std::string reason;
  EXPECT_EQ(wear(sailor, 0, &reason), 1) << reason;
  EXPECT_EQ(character(), wearlook::kJason);
  EXPECT_TRUE(wearlook::wornLook(wearlook::kJason).on);
  EXPECT_FALSE(wearlook::wornLook(wearlook::kLucia).on);
  const std::string t = title(sailor);
  EXPECT_TRUE(worldtest::hasNotice("Switched to Jason: " + t + "'s look is made for Jason's body"));
  EXPECT_TRUE(worldtest::hasNotice("Jason now looks like " + t +
                                   " (look 0). Still Jason to the game: missions, phone, shops and money work. "
                                   "Revert: Model Changer > Wear Their Look"));
  EXPECT_EQ(logCount("wear look: Jason in " + t + "'s look 0 ("), 1);
  // The file holds it.
  wearlook::resetState();
  // The state in memory was just dropped, so the model and the on mark found now can only come
  // from the file.
  wearlook::load();
  EXPECT_EQ(wearlook::wornLook(wearlook::kJason).model, sailor);
  EXPECT_TRUE(wearlook::wornLook(wearlook::kJason).on);
  EXPECT_TRUE(wearlook::wayBack(wearlook::kJason).guard);
}

// Three ways to stay Lucia and still get a note: Match Body is off; it is on but a child's body
// suits neither character; or the body suits Lucia already (fit 0) and only its size differs. The
// look goes on in all three, so wear returns 1.
TEST_F(WearLook, BodyNotesWithoutASwitch) {
  struct Case {
    const char* model;
    bool matchBody;
    const char* note;  // %s: title, then Lucia
  } cases[] = {
      {"tg_wl_sailor_00", false, "Match Body is off: %s's look is made for Jason's body, so on Lucia it can look stretched"},
      {"cs_tg_kid_00", true, "%s's look is made for a child's body: on Lucia it can look stretched"},
      {"a_f_x_aa_fitness_sport_xxl_mid_00", true, "%s's look is made for a bigger body: on Lucia some of it can look off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // The row before left Lucia in a look and may have turned Match Body off; neither may reach
    // this row.
    fresh();
    becomeLucia();
    // Clears what the switch to Lucia may have posted, so the checks below see the notices of wear
    // alone.
    ui::clearNotices();
    *wearlook::matchBodyOption() = c.matchBody;
    const uint64_t model = key(c.model);
    std::string reason;
    EXPECT_EQ(wear(model, 0, &reason), 1) << reason;
    EXPECT_EQ(character(), wearlook::kLucia);
    const std::string t = title(model);
    EXPECT_TRUE(worldtest::hasNotice(util::format(c.note, t.c_str())));
    EXPECT_FALSE(worldtest::hasNotice("Switched to Jason: " + t + "'s look is made for Jason's body"));
  }
}

// An index outside the model's looks is moved to the nearest one: of two looks, 9 becomes 1 and -3
// becomes 0. Whether changes carry over is decided by the index after that move, so -3 counts as
// look 0, a different look from the 1 worn before.
TEST_F(WearLook, TheLookIndexIsClampedAndChangesCarryOverOnlyToTheSameLook) {
  const uint64_t sailor = key("tg_wl_sailor_00");
  std::string reason;
  ASSERT_EQ(wear(sailor, 9, &reason), 1) << reason;  // two looks: the last
  EXPECT_EQ(wearlook::wornLook(wearlook::kJason).look, 1);
  EXPECT_TRUE(worldtest::hasNotice("Jason now looks like " + title(sailor) +
                                   " (look 1). Still Jason to the game: missions, phone, shops and money work. "
                                   "Revert: Model Changer > Wear Their Look"));
  wearlook::LookChanges& ch = wearlook::lookChanges(wearlook::kJason);
  // Set by hand, as if the player had taken the shades off. ch refers to the live state, so the
  // checks below see what each later wear does to it.
  ch.keptOff = {item("tg_shades_a")};
  ASSERT_EQ(wear(sailor, 1, &reason), 1) << reason;
  EXPECT_EQ(ch.keptOff, std::vector<uint32_t>{item("tg_shades_a")});
  EXPECT_FALSE(wornItems(me()).count(item("tg_shades_a")));  // still taken off the look
  ASSERT_EQ(wear(sailor, -3, &reason), 1) << reason;  // another look: look 0
  EXPECT_EQ(wearlook::wornLook(wearlook::kJason).look, 0);
  EXPECT_TRUE(ch.keptOff.empty());
}

// Three results of wear are told apart: 1 is worn, 0 is not worn with the cause in reason, and -1
// is a failure after a switch of character, told by a notice instead.
TEST_F(WearLook, RefusalsAndAFailedBuild) {
  std::string reason;
  EXPECT_EQ(wear(0x1112, 0, &reason), 0);  // a model without looks of its own
  EXPECT_EQ(reason, "it has no look of its own in the game's outfit data");
  EXPECT_EQ(wear(0x9999, 0, &reason), 0);  // a model the game's list doesn't have
  EXPECT_EQ(reason, "it has no look of its own in the game's outfit data");

  const uint64_t sailor = key("tg_wl_sailor_00"), dancer = key("tg_wl_dancer_00");
  ASSERT_EQ(wear(sailor, 0, &reason), 1) << reason;
  // A change over look 0 gives the failed build something to lose: look 1 is another look, for
  // which the changes are cleared, so they have to be brought back along with the old index.
  wearlook::lookChanges(wearlook::kJason).keptOff = {item("tg_shoes_a")};
  setting("clothing-fault", "dressing");
  EXPECT_EQ(wear(sailor, 1, &reason), 0);
  EXPECT_EQ(reason, "the game didn't put the look on");
  // The look before and its changes are back.
  EXPECT_EQ(wearlook::wornLook(wearlook::kJason).model, sailor);
  EXPECT_EQ(wearlook::wornLook(wearlook::kJason).look, 0);
  EXPECT_EQ(wearlook::lookChanges(wearlook::kJason).keptOff, std::vector<uint32_t>{item("tg_shoes_a")});
  EXPECT_EQ(logCount("wear look: Jason in " + title(sailor) + "'s look 1: faulted ("), 1);
  // After a Match Body switch the failure has its own notice (the look
  // routines on again for the count, the dressing faulting again).
  looks::resetState();
  // The dancer's body suits Lucia, so the switch is made before the dressing faults. It isn't
  // undone: the player stays Lucia, her look is recorded as off, and -1 tells the caller that the
  // notice has been given.
  EXPECT_EQ(wear(dancer, 0, &reason), -1);
  EXPECT_EQ(character(), wearlook::kLucia);
  EXPECT_TRUE(worldtest::hasNotice("You're Lucia now, but the game didn't put " + title(dancer) +
                                   "'s look on: try again"));
  EXPECT_FALSE(wearlook::wornLook(wearlook::kLucia).on);
}

// A build first compares what the ped wears with what it should wear, and takes the difference as
// the player's picks unless it looks like the game's doing. One extra piece is a pick; seven at
// once are a whole outfit; in a mission even one piece isn't a pick. Whatever isn't kept is gone
// from the ped once the look is back.
TEST_F(WearLook, GamePicksWhileTheLookWasOffAreKeptWithIt) {
  struct Case {
    const char* why;
    std::vector<const char*> picked;
    bool mission;
    bool kept;
    const char* log;
  } cases[] = {
      {"one watch", {"tg_watches_a"}, false, true, "picked in the game (weapon wheel or wardrobe): on watches:"},
      {"a mission", {"tg_watches_a"}, true, false, ": a mission, not taken as picked"},
      {"seven pieces",
       {"tg_watches_a", "tg_earrings_a", "tg_masks_a", "tg_wraps_a", "tg_helmets_a", "tg_althats_a", "tg_shades_a"},
       false,
       false,
       ": a whole outfit, not taken as picked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fresh();
    if (c.mission) setting("mission-at", std::to_string(::world::frame() + 2));
    const uint64_t sailor = key("tg_wl_sailor_00");
    std::string reason;
    ASSERT_EQ(wear(sailor, 0, &reason), 1) << reason;
    // The game dresses Jason in his own outfit, and he picks pieces over it.
    redress();
    // The clothes are set as a whole list, so the outfit he has on is read first and the picks are
    // added to it; the picks alone would undress him.
    std::vector<tgclothing::Piece> pieces = tgclothing::worn(::world::player());
    for (const char* name : c.picked) pieces.push_back(piece(name));
    tgclothing::setPieces(::world::player(), pieces);
    bool built = false;
    onGameLong([&] { built = wearlook::build(wearlook::kJason, me(), true); });
    ASSERT_TRUE(built);
    const std::vector<metaped::Worn>& on = wearlook::lookChanges(wearlook::kJason).keptOn;
    const bool watch = std::any_of(on.begin(), on.end(), [](const metaped::Worn& p) { return p.item == item("tg_watches_a"); });
    // The watch is among the picks of every row, so it can stand for them: first in the changes
    // kept, then on the ped itself.
    EXPECT_EQ(watch, c.kept);
    EXPECT_EQ(wornItems(me()).count(item("tg_watches_a")) != 0, c.kept);
    EXPECT_EQ(logCount(c.log), 1);
    // Jobs this row queued run out here, before the next row resets the state under them.
    drain();
  }
}

// What the game puts on as a mission starts and again as it ends is never
// the player's picks: the set seen in the mission is the mission's outfit.
TEST_F(WearLook, TheRedressAtAMissionsStartAndEndIsNotPicked) {
  const uint64_t sailor = key("tg_wl_sailor_00");
  std::string reason;
  ASSERT_EQ(wear(sailor, 0, &reason), 1) << reason;
  // The mission's outfit: Jason's own without one piece, a helmet on.
  ASSERT_EQ(missionAfterFrames("mission-at"), 1);
  redress();
  const std::vector<tgclothing::Piece> own = tgclothing::worn(::world::player());
  const std::vector<tgclothing::Piece> look = tgclothing::lookPieces(sailor, 0);
  std::vector<tgclothing::Piece> missionOutfit;
  // The piece of his own that the mission's outfit lacks. When he is dressed in his own clothes
  // again after the mission, this piece is new against the mission's outfit and could pass for a
  // pick; without such a piece the second half of the test would show nothing.
  uint32_t dropped = 0;
  for (const tgclothing::Piece& p : own) {
    const bool inLook = std::any_of(look.begin(), look.end(), [&](const tgclothing::Piece& l) { return l.item == p.item; });
    // Takes the first piece that is clothing and not part of the look, since a piece the look has
    // too would be on him anyway. Once one is found, all the others go into the mission's outfit.
    if (!dropped && !inLook && metaped::isClothingCategory(p.category))
      dropped = p.item;
    else
      missionOutfit.push_back(p);
  }
  // Stops here if his own outfit has no such piece, as the checks after the mission would then
  // pass without testing anything.
  ASSERT_NE(dropped, 0u);
  missionOutfit.push_back(piece("tg_helmets_a"));
  tgclothing::setPieces(::world::player(), missionOutfit);
  bool built = false;
  // This build runs during the mission and so sees the mission's outfit on him; the build after
  // the mission has that to go by.
  onGameLong([&] { built = wearlook::build(wearlook::kJason, me(), true); });
  ASSERT_TRUE(built);
  EXPECT_EQ(logCount(": a mission, not taken as picked"), 1);
  // The mission ends and the game dresses him in his own outfit again.
  ASSERT_EQ(missionAfterFrames("mission-end-at"), 0);
  redress();
  onGameLong([&] { built = wearlook::build(wearlook::kJason, me(), true); });
  ASSERT_TRUE(built);
  // Neither the helmet from the mission nor the dropped piece that came back may have been kept.
  EXPECT_TRUE(wearlook::lookChanges(wearlook::kJason).keptOn.empty());
  EXPECT_EQ(logCount("picked in the game"), 0);
  EXPECT_EQ(logCount(": a mission's end, not taken as picked"), 1);
  // A pick made after that counts again.
  redress();
  std::vector<tgclothing::Piece> pieces = tgclothing::worn(::world::player());
  pieces.push_back(piece("tg_watches_a"));
  tgclothing::setPieces(::world::player(), pieces);
  // The build before this one has used up the allowance for the mission's end, so the watch is
  // judged as an ordinary pick.
  onGameLong([&] { built = wearlook::build(wearlook::kJason, me(), true); });
  ASSERT_TRUE(built);
  EXPECT_EQ(logCount("picked in the game (weapon wheel or wardrobe): on watches:"), 1);
}

// A shirt can't just be laid over a look: with one among the changes the look is built again as a
// whole, shirt included. A watch is an accessory and goes on over the finished look. That is why a
// failed rebuild costs the shirt but not the watch.
TEST_F(WearLook, AKeptOnShirtIsBuiltIntoTheLookUnlessTheBuildDropsAPiece) {
  const uint64_t sailor = key("tg_wl_sailor_00");
  std::string reason;
  ASSERT_EQ(wear(sailor, 0, &reason), 1) << reason;
  wearlook::LookChanges& ch = wearlook::lookChanges(wearlook::kJason);
  metaped::Worn shirt, watch;
  shirt.item = item("tg_shirts_a");
  shirt.category = util::joaat("shirts");
  watch.item = item("tg_watches_a");
  watch.category = util::joaat("watches");
  ch.keptOn = {shirt, watch};
  ASSERT_EQ(wear(sailor, 0, &reason), 1) << reason;
  EXPECT_EQ(logCount("wear look: Jason: the look built again as a whole"), 1);
  EXPECT_TRUE(wornItems(me()).count(shirt.item));
  // A rebuild that works leaves the changes as they were, so the next wear builds the shirt in
  // again.
  EXPECT_EQ(ch.keptOn.size(), 2u);

  // A rebuild that drops a piece: the shirt goes from the changes, the watch stays.
  setting("clothing-rebuild-drops", util::format("%08X", (unsigned)item("tg_pants_b")));
  ASSERT_EQ(wear(sailor, 0, &reason), 1) << reason;
  EXPECT_EQ(logCount("the look wouldn't build with your clothes (the build dropped pieces of the look)"), 1);
  EXPECT_TRUE(worldtest::hasNotice("Wear Their Look: these clothes can't be built into this look. The look is back as "
                                   "it was (accessories and hair are kept)"));
  // The shirt has to leave the changes too, or each later build would try it and fail again.
  ASSERT_EQ(ch.keptOn.size(), 1u);
  EXPECT_EQ(ch.keptOn[0].item, watch.item);
  const std::set<uint32_t> now = wornItems(me());
  EXPECT_TRUE(now.count(watch.item));
  EXPECT_TRUE(now.count(item("tg_pants_b")));  // the look as the game makes it
  EXPECT_FALSE(now.count(shirt.item));
}

// Wear still returns 1 when the head is lost while the look lands, so that result alone doesn't
// prove the look is on; lookStillOn has to be asked.
TEST_F(WearLook, TheGamePuttingTheirOwnHeadBackWhileTheLookLandsIsLogged) {
  setting("clothing-own-head-back", "40");
  const uint64_t sailor = key("tg_wl_sailor_00");
  std::string reason;
  ASSERT_EQ(wear(sailor, 0, &reason), 1) << reason;
  EXPECT_EQ(logCount(util::format("wear look: Jason: the look's head %08X came and went again while it landed (the "
                                  "game put theirs back)",
                                  (unsigned)item("tg_heads_c"))),
            1);
  EXPECT_TRUE(wornItems(me()).count(item("tg_heads_a")));
  // The watch holds the head the look should have, not the one found on the ped, and by that
  // difference the loss is noticed.
  EXPECT_EQ(wearlook::lookWatch(wearlook::kJason).lookHead, item("tg_heads_c"));
  bool on = true;
  worldtest::onGame([&] { on = wearlook::lookStillOn(wearlook::kJason, me()); });
  EXPECT_FALSE(on);  // the look's head is gone: not on
}

// The rules in the order the rows show them: a look never applied is off; with nothing to watch it
// is on; otherwise more than half of the watched pieces must be worn, so 3 of 5 is enough and 2 of
// 4 is not. The look's head outweighs the count: with it gone, 3 of 4 is still off. A head of 0
// means there is none to check.
TEST_F(WearLook, WhetherTheLookIsStillOn) {
  const game::Entity ped = worldtest::me();
  wearlook::LookWatch& lw = wearlook::lookWatch(wearlook::kJason);
  const uint64_t a = item("tg_heads_b"), b = item("tg_hair_c"), c = item("tg_basetops_b"), d = item("tg_basebottoms_b"),
                 e = item("tg_basetops_a");
  struct Case {
    const char* why;
    bool applied;
    std::vector<uint64_t> watched;
    uint64_t head;
    std::vector<const char*> worn;
    bool on;
  } cases[] = {
      {"never built", false, {a, b}, 0, {"tg_heads_b", "tg_hair_c"}, false},
      {"nothing watched", true, {}, 0, {"tg_heads_a"}, true},
      {"3 of 5 on", true, {a, b, c, d, e}, 0, {"tg_heads_b", "tg_hair_c", "tg_basetops_b"}, true},
      {"2 of 4 on", true, {a, b, c, d}, 0, {"tg_heads_b", "tg_hair_c", "tg_basetops_a"}, false},
      {"the head gone", true, {a, b, c, d}, a, {"tg_heads_a", "tg_hair_c", "tg_basetops_b", "tg_basebottoms_b"}, false},
      {"the head on", true, {a, b, c}, a, {"tg_heads_b", "tg_hair_c"}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    // The watch is filled in by hand and no look is built, so each row tests the decision alone.
    lw.applied = k.applied;
    lw.watched = k.watched;
    lw.lookHead = k.head;
    std::vector<tgclothing::Piece> pieces;
    for (const char* n : k.worn) pieces.push_back(piece(n));
    tgclothing::setPieces(::world::player(), pieces);
    // Starts as the opposite of the expected answer, so only the call can make the row pass.
    bool on = !k.on;
    worldtest::onGame([&] { on = wearlook::lookStillOn(wearlook::kJason, ped); });
    EXPECT_EQ(on, k.on);
  }
  // A ped that can't be read decides nothing.
  lw.applied = true;
  // lookHead is still the sailor's head from the last row, so a ped that could be read without
  // that head would give false. The true below comes from the failed reading.
  lw.watched = {a};
  bool on = false;
  worldtest::onGame([&] { on = wearlook::lookStillOn(wearlook::kJason, game::Entity{0x77, 0x77}); });
  EXPECT_TRUE(on);
}
}  // namespace
