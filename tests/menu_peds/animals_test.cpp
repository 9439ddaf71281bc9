// Playing as an animal: the classification, the target in front, attack
// and bite, keys with the menu closed, flight and the setting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/format.h"
#include "core/hash.h"
#include "core/world.h"
#include "peds/animals.h"
#include "peds/models.h"
#include "peds_fixture.h"
#include "testgame/entities.h"
#include "testgame/peds_extra.h"
#include "core/notices.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/pads.h"
#include "unlisted_fixture.h"
#include "world_fixture.h"
#include "world_natives.h"
#include "world_settings.h"

using namespace pedstest;

namespace {
// Ids of the two game calls counted below: the one that blocks other peds' events and the jump
// task.
constexpr uint64_t kBlockEvents = 0x9268240B607556B2ull, kTaskJump = 0xFB1F984EF51BF79Eull;

void catalogue() {
  const char* lines[] = {"Animals|a_c_deer",          "Animals|crb_parrot_blue", "Animals|a_c_chicken",
                         "Animals|a_c_turkey_wild",   "Animals|a_c_bear_rat",    "Animals|a_c_shark_tiger",
                         "Animals|crf_whale_blue",    "Animals|a_c_dog_husky",   "Animals|a_c_fly_blow",
                         "Gangs|g_m_m_guardia_00"};
  // No file of that name exists, so the catalogue holds exactly the lines above. They cover birds,
  // water animals, a dog, all three sizes and one human.
  models::loadKind(1, L"no_such_peds.txt", lines, sizeof lines / sizeof lines[0]);
}

// Gives each test a fresh player ped at y = 0 and a small known catalogue. One test below calls
// SetUp and TearDown itself inside a loop, so both have to work when run twice in a row.
struct Animals : Fixture {
  game::Entity me;
  void SetUp() override {
    Fixture::SetUp();
    catalogue();
    pedsextra::reset();
    animals::resetForTests();
    unlistedfx::bindAll();
    unlistedfx::clear();
    ui::resetKeys();
    // Code that calls the game runs through onGame here and in the tests below.
    worldtest::onGame([&] { me = game::playerPed(); });
    // Facing +y from y = 0, so that distances along y are exact.
    worldtest::setState(me, [](entities::State& s) {
      s.heading = 0;
      s.pos[1] = 0;
    });
  }
  // Forgets species, attacks, flights and keys before the base class takes its world down, as they
  // refer to the player ped of this test.
  void TearDown() override {
    ui::close();
    ui::resetKeys();
    animals::resetForTests();
    unlistedfx::forget();
    pedsextra::reset();
    Fixture::TearDown();
  }
  // The player becomes a ped of that model (a human or not).
  void be(const char* name, bool human = false) {
    // Changes the model of the same ped, so me stays valid. The animal code learns of it at its
    // next tick or when onBecome is called.
    worldtest::setState(me, [&](entities::State& s) {
      s.model = util::nameHash(name);
      s.human = human;
    });
  }
  void tickAt(double now) {
    worldtest::onGame([&] { animals::tick(now); });
  }
};

// For a model in the catalogue the listed name and category decide, even against the game: a deer
// the game calls human is an animal, and a chicken the game calls a bird is not one. The game's
// own answers count only for models the catalogue doesn't hold.
TEST_F(Animals, Classification) {
  struct Case {
    const char* name;  // nullptr: a model the catalogue doesn't hold
    bool human, gameBird;
    bool animal, bird, water, dog;
    int size;
  };
  const Case cases[] = {
      {"a_c_deer", true, false, true, false, false, false, 1},     // the name makes it an animal
      {"crb_parrot_blue", true, false, true, true, false, false, 1},
      {"a_c_chicken", false, true, true, false, false, false, 1},  // never a bird, whatever the game says
      {"a_c_turkey_wild", false, true, true, false, false, false, 1},
      {"a_c_bear_rat", false, false, true, false, false, false, 0},  // small beats large
      {"a_c_shark_tiger", false, false, true, false, false, false, 2},
      {"crf_whale_blue", false, false, true, false, true, false, 2},
      {"a_c_dog_husky", false, false, true, false, false, true, 1},
      {"a_c_fly_blow", false, false, true, true, false, false, 0},
      {"g_m_m_guardia_00", true, false, false, false, false, false, 1},
      {nullptr, false, false, true, false, false, false, 1},  // an animal only by the game's word
      {nullptr, false, true, true, true, false, false, 1},
      {nullptr, true, false, false, false, false, false, 1},
  };
  for (const Case& c : cases) {
    const game::Entity ped = worldtest::make(entities::kPed, 0, 5);
    worldtest::setState(ped, [&](entities::State& s) {
      // 0x9999 is the hash of no catalogue line, so this ped has no name to go by.
      s.model = c.name ? util::nameHash(c.name) : 0x9999;
      s.human = c.human;
    });
    pedsextra::with({ped.a, ped.b}, [&](pedsextra::Ped& p) { p.bird = c.gameBird; });
    animals::Species s;
    worldtest::onGame([&] { s = animals::classify(ped); });
    const std::string what = c.name ? c.name : "uncatalogued";
    EXPECT_EQ(s.isAnimal, c.animal) << what;
    EXPECT_EQ(s.isBird, c.bird) << what;
    EXPECT_EQ(s.isWater, c.water) << what;
    EXPECT_EQ(s.isDog, c.dog) << what;
    EXPECT_EQ(s.size, c.size) << what;
    // An uncatalogued model gives an empty name, not one made up from its hash.
    EXPECT_EQ(s.name, c.name ? c.name : "") << what;
  }
  // The weapon goes by words in the name and not by size: the rat is small but has bear in its
  // name. A name that fits no rule gets weapon_animal.
  EXPECT_EQ(animals::weaponFor("a_c_bear_rat"), util::joaat("weapon_bear"));
  EXPECT_EQ(animals::weaponFor("a_c_shark_tiger"), util::joaat("weapon_cougar"));  // the first rule that holds
  EXPECT_EQ(animals::weaponFor("a_c_deer"), util::joaat("weapon_animal"));
}

// Among living peds in front, the lowest weight wins, and a metre sideways weighs twice a metre
// ahead. The one behind at 2.9 m would beat the one ahead at 3 m if it counted, and so would the
// dead one at 1 m.
TEST_F(Animals, TheTargetInFront) {
  // The player faces +y (heading 0).
  const game::Entity front = worldtest::make(entities::kPed, 0, 3), behind = worldtest::make(entities::kPed, 0, -2.9f),
                     side = worldtest::make(entities::kPed, 1.4f, 0), dead = worldtest::make(entities::kPed, 0, 1);
  worldtest::setState(dead, [](entities::State& s) { s.dead = true; s.health = 0; });
  game::Entity t;
  worldtest::onGame([&] { t = animals::findTarget(me, 5.9f); });
  EXPECT_EQ(t, side);  // sideways at 1.4 m weighs 2.8, ahead at 3 m weighs 3
  worldtest::setState(side, [](entities::State& s) { s.pos[0] += 0.2f; });  // 1.6 m: 3.2
  worldtest::onGame([&] { t = animals::findTarget(me, 5.9f); });
  EXPECT_EQ(t, front);
  // Sideways beyond half the radius, and everyone else out of it: nobody.
  worldtest::onGame([&] { t = animals::findTarget(me, 2.8f); });
  EXPECT_TRUE(t.zero());
  (void)behind;
}

// A target up to and including the bite range is hurt at once; beyond it the animal pounces and
// nothing is hurt yet.
TEST_F(Animals, BiteAtTheRangePounceBeyond) {
  be("a_c_deer");
  float py = 0;
  worldtest::setState(me, [&](entities::State& s) { py = s.pos[1]; });
  // The distances must come out exact. From any other y the next float above the range could round
  // back to the range itself and turn the pounce into a bite.
  ASSERT_EQ(py, 0.0f);
  const float range = animals::biteRange(1), ty = range;
  struct Case {
    float y;
    bool bites;
    float speed;
  };
  // The first two rows are neighbouring floats on either side of the limit. The pounce over 5 m
  // goes at (5 - 1.44) / 0.6, about 5.93 m/s, while the shortest one goes at 3 m/s.
  const Case cases[] = {{ty, true, 0}, {std::nextafter(ty, 1e9f), false, 3.0f}, {py + 5.0f, false, (5.0f - 1.44f) / 0.6f}};
  for (const Case& c : cases) {
    // An attack still running from the last case would make the next one do nothing.
    animals::resetForTests();
    unlistedfx::clear();
    const game::Entity prey = worldtest::make(entities::kPed, 0, 1);
    worldtest::setState(prey, [&](entities::State& s) { s.pos[1] = c.y; });
    tickAt(worldtest::now);
    worldtest::onGame([&] { animals::attack(); });
    const animals::Peek p = animals::peek();
    EXPECT_EQ(p.biting, c.bites) << c.y - py;
    EXPECT_EQ(p.lunging, !c.bites) << c.y - py;
    EXPECT_EQ(unlistedfx::count(unlisted::kChargePed), c.bites ? 1 : 0);
    int health = 0;
    worldtest::setState(prey, [&](entities::State& s) { health = s.health; });
    // A ped starts with 200 health, and a bite takes the damage for size 1 off it in the same
    // call.
    EXPECT_EQ(health, c.bites ? 200 - animals::damageOf(1) : 200);
    if (!c.bites) EXPECT_NEAR(p.lungeSpeed, c.speed, 1e-4);
    // A second attack while it runs does nothing.
    unlistedfx::clear();
    worldtest::onGame([&] { animals::attack(); });
    EXPECT_EQ(unlistedfx::count(unlisted::kChargePed) + unlistedfx::count(unlisted::kPlayPain), 0);
    // The prey has to go, or it would still be in front for the next case and could be picked
    // instead of that case's ped.
    game::Entity gone = prey;
    worldtest::onGame([&] { game::deleteEntity(gone); });
  }
}

TEST_F(Animals, KeysActOnlyWithTheMenuClosed) {
  be("a_c_deer");
  for (bool open : {true, false}) {
    worldfx::clear();
    worldtest::onGame([&] {
      if (open) ui::open();
      else ui::close();
    });
    // Set straight in the key table. No input frame runs in these tests, so the flag stays until
    // it is cleared by hand below.
    ui::keyState().pressed[0x20] = true;  // Space: jump
    tickAt(worldtest::now += 1);
    ui::keyState().pressed[0x20] = false;
    EXPECT_EQ(worldfx::count(kTaskJump), open ? 0 : 1) << open;
    // Blocking doesn't depend on the menu: the ped must not react on its own while the player is
    // in the menu.
    EXPECT_EQ(worldfx::count(kBlockEvents), 1) << open;  // the blocking runs either way
  }
}

TEST_F(Animals, ControlsOffMeansNoBlockingButTheRowsStillAct) {
  be("a_c_deer");
  *animals::controlsOption() = false;
  // Loading can change the option, so it is switched off again after it.
  worldtest::onGame([] { animals::loadSettings(); });
  *animals::controlsOption() = false;
  ui::keyState().pressed[0x20] = true;
  tickAt(worldtest::now);
  ui::keyState().pressed[0x20] = false;
  // With the option off the tick neither blocks events nor looks at the keys, although Space is
  // pressed.
  EXPECT_EQ(worldfx::count(kBlockEvents), 0);
  EXPECT_EQ(worldfx::count(kTaskJump), 0);
  ui::Menu& page = ui::page(ui::addPage("Animal Controls", "animal_controls_test"));
  animals::buildControlsPage(page);
  // Finds the row by its label, so a renamed row shows up as a missing jump in the next check.
  for (ui::Row& r : page.rows)
    if (r.label == "Jump") worldtest::onGame([&] { ui::Row::activate(r); });
  // The option governs the keys alone; a row the player picks still does its action.
  EXPECT_EQ(worldfx::count(kTaskJump), 1);
  // Not an animal: the rows say so.
  be("g_m_m_guardia_00", true);
  for (ui::Row& r : page.rows)
    if (r.label == "Call") worldtest::onGame([&] { ui::Row::activate(r); });
  EXPECT_TRUE(worldtest::hasNotice("Become an animal in Model Changer first"));
}

// Experimental Options off (during play, or from the start with the setting
// on): keys do nothing, nothing is blocked and becoming an animal names no
// controls; the setting stays on, and on again the controls work.
TEST_F(Animals, ControlsDoNothingWhileExperimentalOptionsAreOff) {
  for (const bool duringPlay : {true, false}) {
    SCOPED_TRACE(duringPlay ? "switched off during play" : "off from the start");
    // Each pass needs a world of its own. The test framework has run SetUp already, so the first
    // pass runs it a second time.
    SetUp();
    be("a_c_deer");
    if (duringPlay) {
      tickAt(worldtest::now += 1);
      // Proves that the controls were working before the switch, so the zero counts below come
      // from the switch.
      ASSERT_EQ(worldfx::count(kBlockEvents), 1);
    }
    ui::experimentalOptions = false;
    worldfx::clear();
    ui::clearNotices();
    // Clearing the notices first matters, since the text looked for could be there from an earlier
    // step.
    onGameLong([&] { animals::onBecome(me); });
    EXPECT_FALSE(worldtest::hasNotice("Animal controls: R attack, Space jump, E call. Pad: B attack, A jump, X call"));
    ui::keyState().pressed[0x20] = true;
    tickAt(worldtest::now += 1.5);
    ui::keyState().pressed[0x20] = false;
    // A further tick without the key, to catch an action put off to a later frame.
    tickAt(worldtest::now += 1.5);
    EXPECT_EQ(worldfx::count(kTaskJump), 0);
    EXPECT_EQ(worldfx::count(kBlockEvents), 0);
    EXPECT_TRUE(*animals::controlsOption()) << "the setting stays on";

    ui::experimentalOptions = true;
    ui::keyState().pressed[0x20] = true;
    tickAt(worldtest::now += 1);
    ui::keyState().pressed[0x20] = false;
    // The same key works at the first tick after the switch, with no need to become the animal
    // again.
    EXPECT_EQ(worldfx::count(kTaskJump), 1);
    EXPECT_EQ(worldfx::count(kBlockEvents), 1);
    TearDown();
  }
}

TEST_F(Animals, FlightSpaceClimbsXLandsAndARefusedBird) {
  // Makes the test game ignore the order to fly, which the last part of this test needs. The first
  // part ends before the code checks whether the bird took off.
  worldfx::setting("bird-flight-ignored", "1");
  be("crb_parrot_blue");
  double t = worldtest::now;
  tickAt(t);
  worldtest::onGame([] { animals::toggleFlight(); });
  ASSERT_TRUE(animals::peek().flying);
  float pz = 0;
  worldtest::setState(me, [&](entities::State& s) { pz = s.pos[2]; });
  // Space while flying climbs: the flight target is 10 m up, not a landing.
  ui::keyState().down[0x20] = true;
  ui::keyState().pressed[0x20] = true;
  tickAt(t += 0.3);
  ui::keyState().down[0x20] = false;
  ui::keyState().pressed[0x20] = false;
  EXPECT_TRUE(animals::peek().flying);
  EXPECT_FALSE(animals::peek().landing);
  const std::vector<uint64_t> w = unlistedfx::lastWords(unlisted::kFlyToCoord);
  // The words are read by position, so the count is checked before indexing.
  ASSERT_EQ(w.size(), 7u);
  float z = 0;
  // The height is a float in the low four bytes of the fifth word.
  memcpy(&z, &w[4], 4);
  EXPECT_NEAR(z, pz + 10, 0.01);
  // X lands (the bird is not in the air here).
  ui::keyState().pressed[0x58] = true;
  // The bird never left the ground, so landing is over within this one tick.
  tickAt(t += 0.3);
  ui::keyState().pressed[0x58] = false;
  EXPECT_FALSE(animals::peek().flying);
  EXPECT_EQ(logCount("animal: crb_parrot_blue landed"), 1);
  // A take-off the game ignores.
  worldtest::onGame([] { animals::toggleFlight(); });
  // 1.8 s in all, enough for the take-off check to find the bird still down, give up and say so.
  for (int i = 0; i < 6; ++i) tickAt(t += 0.3);
  EXPECT_TRUE(worldtest::hasNotice("The game won't fly this bird: Player > Noclip moves it through the air instead"));
  EXPECT_FALSE(animals::peek().flying);
  // A chicken is no bird: Take Off says so and Jump jumps.
  be("a_c_chicken");
  worldfx::clear();
  // Lets the tick see the new model, so that the next calls treat the player as a chicken.
  tickAt(t += 1);
  worldtest::onGame([] {
    animals::toggleFlight();
    animals::jump();
  });
  EXPECT_TRUE(worldtest::hasNotice("Only birds fly"));
  EXPECT_EQ(worldfx::count(kTaskJump), 1);
}
}  // namespace

namespace {
TEST_F(Animals, OnBecomePutsItsWeaponInItsPawsAndSaysHow) {
  be("a_c_bear_rat");
  onGameLong([&] { animals::onBecome(me); });
  const uint32_t bear = util::joaat("weapon_bear");
  // The size is 0 although the name has bear in it: small wins for the size, while the weapon is
  // still the bear's.
  EXPECT_EQ(logCount("animal: became a_c_bear_rat (bird 0, water 0, size 0): weapon in paws "), 1);
  // The weapon is logged as its hash in eight hex digits, so the expected text is built the same
  // way.
  EXPECT_EQ(logCount(util::format("its animal weapon %08X ", bear)), 1);
  EXPECT_TRUE(worldtest::hasNotice("Animal controls: R attack, Space jump, E call. Pad: B attack, A jump, X call"));
  // A water animal on land is told so.
  be("crf_whale_blue");
  onGameLong([&] { animals::onBecome(me); });
  // The shown name is made from the model name: crf_whale_blue becomes Crf Whale Blue.
  EXPECT_TRUE(worldtest::hasNotice("Crf Whale Blue lives in the water: it can't get along on land. Become it in the "
                                   "water, or teleport it to the sea"));
}
}  // namespace

namespace {
TEST_F(Animals, ABirdTheGameFliesStaysUpAndLandsAfterEightSeconds) {
  be("crb_parrot_blue");
  // Here the game itself takes the ped for a bird and flies it, unlike in the refused flight
  // above.
  pedsextra::with({me.a, me.b}, [](pedsextra::Ped& p) { p.bird = true; });
  double t = worldtest::now;
  tickAt(t);
  worldtest::onGame([] { animals::toggleFlight(); });
  for (int i = 0; i < 6; ++i) tickAt(t += 0.3);  // past the take-off check
  EXPECT_TRUE(animals::peek().flying);
  EXPECT_FALSE(worldtest::hasNotice("The game won't fly this bird: Player > Noclip moves it through the air instead"));
  // 25 ticks of 0.3 s are 7.5 s, and with the 1.8 s before them the bird has been up for about 9.3
  // s.
  for (int i = 0; i < 25; ++i) tickAt(t += 0.3);  // 9 s up
  worldtest::onGame([] { animals::toggleFlight(); });
  // Holds only if the bird was still flying. Had it come down by itself, the toggle would have
  // started a new flight.
  ASSERT_TRUE(animals::peek().landing);
  tickAt(t += 0.3);
  EXPECT_FALSE(animals::peek().flying);
  EXPECT_EQ(logCount("animal: crb_parrot_blue landed"), 1);
}
}  // namespace

namespace {
// A dog barks with or without a target. Another animal warns a target, and with none it cries,
// which is a pain sound and no task.
TEST_F(Animals, CallsBarkWarnOrCry) {
  struct Case {
    const char* name;
    bool target;
    unlisted::Native native;
    const char* word;
  };
  const Case cases[] = {{"a_c_dog_husky", true, unlisted::kBark, "bark"},
                        {"a_c_dog_husky", false, unlisted::kBark, "bark"},
                        {"a_c_deer", true, unlisted::kWarn, "warn"},
                        {"a_c_deer", false, unlisted::kPlayPain, "cry"}};
  for (const Case& c : cases) {
    animals::resetForTests();
    unlistedfx::clear();
    be(c.name);
    game::Entity other{};
    if (c.target) other = worldtest::make(entities::kPed, 0, 6);
    tickAt(worldtest::now += 1);
    worldtest::onGame([] { animals::call(); });
    const std::vector<uint64_t> w = unlistedfx::lastWords(c.native);
    ASSERT_GE(w.size(), 4u) << c.name << " " << c.target;
    // Whom the call should be aimed at: the target if there is one, otherwise the player's own
    // ped.
    const game::Entity at = c.native == unlisted::kPlayPain ? me : c.target ? other : me;
    if (c.native != unlisted::kPlayPain) EXPECT_EQ((std::vector<uint64_t>{w[2], w[3]}), (std::vector<uint64_t>{at.a, at.b}));
    if (c.native == unlisted::kWarn) EXPECT_EQ(w[4], 1500u);
    if (c.native == unlisted::kPlayPain) EXPECT_EQ(w[2], 1u);
    // The log isn't cleared between cases, so the dog's second bark makes two such lines. The
    // deer's two calls use different words and give one each.
    EXPECT_EQ(logCount(util::format("animal: %s calls (%s)", c.name, c.word)), c.target || c.native != unlisted::kBark ? 1 : 2)
        << c.name;
    // A bark or warning runs on for a while and can be cut short, but a cry is over as soon as it
    // is played.
    EXPECT_EQ(animals::peek().calling, c.native != unlisted::kPlayPain);
    // An attack during a call ends the call first.
    if (animals::peek().calling) {
      worldtest::onGame([] { animals::attack(); });
      EXPECT_FALSE(animals::peek().calling);
    }
    if (c.target) {
      game::Entity gone = other;
      // Without this the next case, which wants no target, would find one at 6 m.
      worldtest::onGame([&] { game::deleteEntity(gone); });
    }
  }
}
}  // namespace

namespace {
pads::PadState g_pad{};
// Answers 1, a pad that is there, and gives whatever g_pad holds.
int fakePad(pads::PadState* out) {
  *out = g_pad;
  return 1;
}

// A button acts in the tick where it goes down and not while it stays down, so each press is set
// up by a tick with no button.
TEST_F(Animals, PadButtonsActOnlyWithTheMenuClosedAndOnlyWhenNewlyPressed) {
  pads::setSources(fakePad, nullptr);
  be("a_c_deer");
  for (bool open : {true, false}) {
    worldfx::clear();
    worldtest::onGame([&] {
      if (open) ui::open();
      else ui::close();
    });
    // In the second pass this tick also releases the A held under the open menu. Otherwise closing
    // the menu would leave it held, and the press below would not be new.
    g_pad = {};
    tickAt(worldtest::now += 1);
    g_pad.buttons = 0x1000;  // A: jump
    tickAt(worldtest::now += 1);
    tickAt(worldtest::now += 1);  // held: not again
    EXPECT_EQ(worldfx::count(kTaskJump), open ? 0 : 1) << open;
  }
  g_pad = {};
  tickAt(worldtest::now += 1);
  unlistedfx::clear();
  g_pad.buttons = 0x4000;  // X: call (nobody near: a cry)
  tickAt(worldtest::now += 1);
  EXPECT_EQ(unlistedfx::count(unlisted::kPlayPain), 1);
  g_pad = {};
  tickAt(worldtest::now += 1);
  g_pad.buttons = 0x2000;  // B: attack (nobody in front: the pain sound again)
  tickAt(worldtest::now += 1);
  // The attack without a target plays the same sound as the cry, so the count goes from 1 to 2.
  EXPECT_EQ(unlistedfx::count(unlisted::kPlayPain), 2);
  EXPECT_EQ(logCount("animal: a_c_deer attacks: nobody within 5.9 m in front"), 1);
  g_pad = {};
  // The sources are global, so the fake must not stay in place for tests that follow.
  pads::setSources(nullptr, nullptr);
}
}  // namespace

namespace {
TEST_F(Animals, APounceTakesThreePushesThenMissesShort) {
  constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
  be("a_c_deer");
  const game::Entity prey = worldtest::make(entities::kPed, 0, 1);
  // 5 m is beyond the deer's bite range, so the attack becomes a pounce.
  worldtest::setState(prey, [](entities::State& s) { s.pos[1] = 5.0f; });
  double t = worldtest::now;
  tickAt(t);
  worldtest::onGame([] { animals::attack(); });
  ASSERT_TRUE(animals::peek().lunging);
  const float speed = animals::peek().lungeSpeed;
  worldfx::clear();
  std::vector<std::vector<uint64_t>> pushes;
  // Four frames of 0.02 s, with the record emptied after each, so a push is collected once.
  for (int i = 0; i < 4; ++i) {
    tickAt(t += 0.02);
    for (const worldfx::Call& c : worldfx::calls())
      if (c.id == kSetVelocity) pushes.push_back(c.words);
    worldfx::clear();
  }
  ASSERT_EQ(pushes.size(), 3u);  // the fourth frame only measures
  float v[4];
  // Words 0 and 1 are the ped. Word 2 holds x and y as two floats and word 3 starts with z, so two
  // copies of 8 bytes fill v; its last element isn't used.
  memcpy(v, &pushes[0][2], 8);
  memcpy(v + 2, &pushes[0][3], 8);
  EXPECT_NEAR(v[0], 0, 1e-4);  // straight along +y, at the pounce's speed, 3 m/s up on the first push
  EXPECT_NEAR(v[1], speed, 1e-4);
  EXPECT_NEAR(v[2], 3.0f, 1e-4);
  // The pushes don't move the ped in this test, so when the time is up the prey is still 5 m away.
  // 2.6 m short of that means a reach of 2.4 m.
  tickAt(t += 1);  // past the lunge's 0.85 s, still 5 m off
  EXPECT_FALSE(animals::peek().lunging);
  EXPECT_EQ(logCount("animal: a_c_deer missed (2.6 m short)"), 1);
}
}  // namespace

namespace {
// An animal that walks with no key held is stopped in two steps: its tasks are cleared first, and
// if it still moves 0.6 s later they are cleared at once.
TEST_F(Animals, TheRunawayGuardClearsThenClearsAtOnce) {
  constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull, kClearTasks = 0xE9500D321E10C3EDull,
                     kClearAtOnce = 0x834CDF67555CB075ull;
  be("a_c_deer");
  // The ped now reads as moving at 2 m/s, and nothing in the test slows it down, so both steps of
  // the guard are reached.
  worldtest::onGame([&] { game::invokeNative(kSetVelocity, me, game::makeVector3(2, 0, 0)); });
  double t = worldtest::now;
  // With W held it is the player moving it.
  ui::keyState().down[0x57] = true;
  worldfx::clear();
  // Two ticks a second apart, well over 0.6 s of movement, and still no clearing, because W counts
  // as input in each of them.
  tickAt(t += 1);
  tickAt(t += 1);
  ui::keyState().down[0x57] = false;
  EXPECT_EQ(worldfx::count(kClearTasks) + worldfx::count(kClearAtOnce), 0);
  // The last tick with W held was 0.7 s ago, which is past the 0.6 s.
  tickAt(t += 0.7);  // no input for more than 0.6 s and still going
  EXPECT_EQ(worldfx::count(kClearTasks), 1);
  EXPECT_EQ(worldfx::count(kClearAtOnce), 0);
  tickAt(t += 0.3);
  EXPECT_EQ(worldfx::count(kClearAtOnce), 0);  // not 0.6 s since
  // 0.3 and 0.4 make 0.7 s since the first clearing, so the second step is due.
  tickAt(t += 0.4);
  EXPECT_EQ(worldfx::count(kClearAtOnce), 1);
  EXPECT_EQ(logCount("animal: a_c_deer moved on its own (2.0 m/s, no input): tasks cleared"), 1);
  EXPECT_EQ(logCount("animal: a_c_deer kept moving (2.0 m/s): tasks cleared at once"), 1);
  // The ped is still moving and another 0.7 s have passed, but both steps have been used, so the
  // log stays at one line.
  tickAt(t += 0.7);  // once per classification
  EXPECT_EQ(logCount("kept moving"), 1);
}
}  // namespace
