// A saved outfit put on a ped in place: its look and what it took off, keyed
// pieces for this body or another, pieces already on, clothing on a ped
// without a base body, kit pieces the game learns from an NPC model, the
// refusals, and the player become a model first.
#include <gtest/gtest.h>

#include <functional>

#include "core/format.h"
#include "core/hash.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "wardrobe/dressing.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfit.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
constexpr uint64_t kModel = 0x1111;  // body 0; look 0: shirt, pants, shoes; look 1: jacket, pants b, cap
constexpr uint32_t kKitItem = 0x0003458D, kKitPack = 0x6FA34840;
constexpr uint32_t kStoryPiece = 0x04FE4273;  // an extra piece no NPC kit lists

// Dressing leaves ped records, kit pins and notes of failed loads behind, so these are cleared
// before a test counts or looks at them.
struct DressOutfit : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetStoryWardrobe();
  }
  void TearDown() override {
    // Becoming a model changes the player and the story records.
    ::world::setPlayer({0, 0});
    // The player, the custody, the entities and the story state live outside the fixture, so
    // without this the next test in the process would start with what this one left.
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    Fixture::TearDown();
  }
};

// The body variant stands in the key twice, in the extra word and as a number of its own, and both
// come from the same argument.
metaped::Piece keyOf(const char* item, int variant) {
  return {tgclothing::itemKey(h(item)), tgclothing::keyExtra(variant), variant};
}
// The pack is the upper half of the key and the item the lower: pack 6FA34840 and item 0003458D
// give 6FA348400003458D. The variant sits from bit 4 of the extra word, so variant 0 gives
// FF0F0401 and variant 1 gives FF0F0411. The pack is widened before the shift, as shifting 32 bits
// by 32 is undefined.
metaped::Piece extraKey(uint32_t item, uint32_t pack, int variant) {
  return {(uint64_t)pack << 32 | item, 0xFF0F0401u | (uint32_t)variant << 4, variant};
}

TEST_F(DressOutfit, OnAPedInPlace) {
  struct Case {
    const char* what;
    // Runs on the fresh ped before the outfit is made; null where the ped's own look and the plain
    // settings will do.
    std::function<void(const game::Entity&)> prepare;
    std::function<wardrobe::Outfit()> outfit;
    const char* notice;  // after "Them is wearing Outfit"
    // Item names that have to be worn, and not worn, after dressing; a piece in neither list isn't
    // checked.
    std::vector<const char*> on, off;
    // Parts of log lines that have to appear exactly once more than before the case.
    std::vector<std::string> logs;
    const char* reason = "";  // the loader's reason left behind
    uint32_t alsoOn = 0;      // an item outside the names above that ends worn
  };
  // The values go by position. A case that stops after its log lines expects an empty loader
  // reason and no further item.
  const Case cases[] = {
      {"a look alone keeps all the look brought", nullptr,
       [] {
         // The outfit lists no pieces, yet "0 off": what the look itself brought isn't treated as
         // clothing to clear away.
         wardrobe::Outfit o;
         o.look = 1;
         return o;
       },
       "", {"tg_jackets_a", "tg_pants_b", "tg_hats_a"}, {"tg_shirts_a"}, {"look 1, 0 off, 0 of 0 pieces on"}},
      {"a look less a piece taken off it", nullptr,
       [] { return wardrobe::parseOutfit(util::format("look:1,-%08X", (unsigned)h("tg_hats_a"))); },
       "", {"tg_jackets_a", "tg_pants_b"}, {"tg_hats_a"}, {"look 1, 1 off"}},
      {"a piece keyed for the other body is keyed again", nullptr,
       [] {
         // Keyed for variant 1 while the ped's body is 0, so the shirt goes on only if its key is
         // made again for this body. Without a look the outfit is its pieces alone: the ped's
         // shirt, pants and shoes come off, "3 off".
         wardrobe::Outfit o;
         o.keyed = {keyOf("tg_shirts_b", 1)};
         return o;
       },
       "", {"tg_shirts_b"}, {"tg_shirts_a", "tg_pants_a", "tg_shoes_a"}, {"3 off, 1 of 1 pieces on (0 already on)"}},
      {"a piece worn already", nullptr,
       [] {
         // The shirt is on the ped already and is counted apart: "1 of 1" is the hat alone, and "2
         // off" are the pants and shoes.
         wardrobe::Outfit o;
         o.keyed = {keyOf("tg_shirts_a", 0), keyOf("tg_hats_a", 0)};
         return o;
       },
       "", {"tg_shirts_a", "tg_hats_a"}, {"tg_pants_a", "tg_shoes_a"}, {"2 off, 1 of 1 pieces on (1 already on)"}},
      {"no version for this body", [](const game::Entity&) {
         // The number after the colon is the body: the shirt has no version for body 0, the ped's.
         // It has to be reported as not fitting, not as failing to load, while the hat still goes
         // on.
         setting("clothing-no-version", util::format("%08X:0", (unsigned)h("tg_shirts_b")));
       },
       [] {
         wardrobe::Outfit o;
         o.keyed = {keyOf("tg_shirts_b", 1), keyOf("tg_hats_a", 0)};
         return o;
       },
       ": 1 piece on, 1 don't fit this body, 0 didn't load", {"tg_hats_a"}, {"tg_shirts_b"},
       {"0 didn't load, 1 don't fit this body"}},
      {"no base body: clothing stays unless replaced, hair too",
       [](const game::Entity& ped) {
         // No basetops or basebottoms here, so taking the shirt off would leave nothing under it.
         // It stays though the outfit lacks it; the old pants make way for the new ones and the
         // hat goes, which makes "2 off".
         tgclothing::setPieces(w(ped), {{h("tg_shirts_a"), h("shirts")},
                                        {h("tg_pants_a"), h("pants")},
                                        {h("tg_hats_a"), h("hats")},
                                        {h("tg_hair_a"), h("hair")}});
       },
       [] {
         wardrobe::Outfit o;
         o.keyed = {keyOf("tg_pants_b", 0)};
         return o;
       },
       "", {"tg_shirts_a", "tg_pants_b", "tg_hair_a"}, {"tg_pants_a", "tg_hats_a"}, {"2 off, 1 of 1 pieces on"}},
      {"a kit piece registers once its model's look loads",
       [](const game::Entity&) {
         setting("clothing-extra", util::format("%08X:%08X:tanktops:1", kKitItem, kKitPack));
         // Ties the item to the model whose kit defines it, so the game doesn't know the piece
         // until that model's look is loaded.
         setting("clothing-kit", util::format("%08X:%016llX", kKitItem, 0x2D34ABA2A214D70Cull));
       },
       [] {
         wardrobe::Outfit o;
         o.keyed = {extraKey(kKitItem, kKitPack, 0)};
         return o;
       },
       "", {}, {}, {"wardrobe: kit for 0003458D: registered with model 2D34ABA2A214D70C's kit in "}, "", kKitItem},
      {"a piece saved under a pack its row no longer has: the item's row of any pack",
       [](const game::Entity&) {
         setting("clothing-extra", util::format("%08X:%08X:tanktops:1", kKitItem, kKitPack));
         setting("clothing-kit", util::format("%08X:%016llX", kKitItem, 0x2D34ABA2A214D70Cull));
       },
       [] {
         wardrobe::Outfit o;
         // No row has this item under pack 5EC0DE00, so the kit is found only if the search falls
         // back to the item alone.
         metaped::Piece p = extraKey(kKitItem, 0x5EC0DE00, 0);
         p.keyExtra = 0;  // no body variant stored
         o.keyed = {p};
         return o;
       },
       "", {}, {}, {"wardrobe: kit for 0003458D: registered with model 2D34ABA2A214D70C's kit in "}, "", kKitItem},
      {"an item no kit lists fails at once", nullptr,
       [] {
         // With no kit to register there is nothing to wait for: the piece counts as not loaded,
         // and the loader's reason says why.
         wardrobe::Outfit o;
         o.keyed = {extraKey(kStoryPiece, wardrobe::kDefaultPack, 0)};
         return o;
       },
       ": 0 pieces on, 0 don't fit this body, 1 didn't load", {}, {},
       {"wardrobe: kit for 04FE4273: the game doesn't know it for gender 0 and no kit to register is listed",
        "1 didn't load, 0 don't fit this body"},
       "no NPC kit the game has defines it for this body"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A name of its own for each case: notices and log lines of earlier cases are still there, and
    // "dressed Ped 3" can't be taken for another case's line.
    const std::string name = util::format("Ped %d", ++n);
    // Counted before dressing because cases share log lines: both kit cases expect the same
    // "registered with model" text, so only the difference tells.
    std::vector<int> before;
    for (const std::string& line : c.logs) before.push_back(logCount(line));
    const game::Entity ped = pedOf(kModel);
    if (c.prepare) c.prepare(ped);
    const wardrobe::Outfit outfit = c.outfit();
    std::string reason;
    onGameLong([&] {
      // Cleared first, so that a reason found afterwards comes from this dressing, and copied in
      // the same call before other work can change it.
      wardrobe::loaderReason().clear();
      wardrobe::dressPedInOutfit(ped, name, outfit, "Outfit");
      reason = wardrobe::loaderReason();
    });
    EXPECT_TRUE(worldtest::hasNotice(name + " is wearing Outfit" + c.notice));
    for (const char* item : c.on) EXPECT_TRUE(wears(ped, h(item))) << item;
    for (const char* item : c.off) EXPECT_FALSE(wears(ped, h(item))) << item;
    for (size_t i = 0; i < c.logs.size(); ++i) EXPECT_EQ(logCount(c.logs[i]) - before[i], 1) << c.logs[i];
    EXPECT_EQ(logCount("wardrobe: dressed " + name + " in Outfit: look "), 1);
    const wardrobe::PedRecord* r = wardrobe::findPedRecord(ped);
    ASSERT_NE(r, nullptr);
    // Holds for outfits without a look too: the record then has the same "no look" value as the
    // outfit.
    EXPECT_EQ(r->putOnLook, outfit.look);
    EXPECT_EQ(reason, c.reason);
    if (c.alsoOn) {
      EXPECT_TRUE(wears(ped, c.alsoOn));
    }
    // SetUp runs once for the whole table, so each case cleans up after itself. Otherwise a kit
    // registered by one case could leave the next with nothing to register, and its log line
    // wouldn't come.
    wardrobe::clearPedRecords();
    wardrobe::resetDressing();
    wardrobe::resetStoryWardrobe();
    tgclothing::reset();
  }
}

// What the ped keeps as put on: the pieces that went on, not those that
// failed; a kit piece keeps its model pinned.
TEST_F(DressOutfit, RecordAndPins) {
  setting("clothing-extra", util::format("%08X:%08X:tanktops:1", kKitItem, kKitPack));
  setting("clothing-kit", util::format("%08X:%016llX", kKitItem, 0x2D34ABA2A214D70Cull));
  const game::Entity ped = pedOf(kModel);
  wardrobe::Outfit o;
  // Three pieces with two outcomes: the kit piece and the hat go on, and the story piece fails as
  // no kit lists it. It has to be missing from the record's added items, which keep the outfit's
  // order.
  o.keyed = {extraKey(kKitItem, kKitPack, 0), keyOf("tg_hats_a", 0), extraKey(kStoryPiece, wardrobe::kDefaultPack, 0)};
  onGameLong([&] { wardrobe::dressPedInOutfit(ped, "Them", o, "Outfit"); });
  EXPECT_TRUE(worldtest::hasNotice("Them is wearing Outfit: 2 pieces on, 0 don't fit this body, 1 didn't load"));
  const wardrobe::PedRecord* r = wardrobe::findPedRecord(ped);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->added, (std::vector<uint32_t>{kKitItem, h("tg_hats_a")}));
  // One pin, for the kit piece's model, listing the item that needs it; the hat and the failed
  // piece pin nothing.
  ASSERT_EQ(wardrobe::kitPins().size(), 1u);
  EXPECT_EQ(wardrobe::kitPins()[0].model, 0x2D34ABA2A214D70Cull);
  EXPECT_EQ(wardrobe::kitPins()[0].items, std::vector<uint32_t>{kKitItem});
}

// Exact pieces: a ped dressed 1:1 as it wore them.
TEST_F(DressOutfit, ExactlyAsSaved) {
  // Two peds of the same model, so the keys read from the first fit the second's body as they are.
  const game::Entity model = pedOf(kModel), ped = pedOf(kModel);
  wardrobe::Outfit o;
  onGameLong([&] {
    wardrobe::Outfit look;
    look.look = 1;
    wardrobe::dressPedInOutfit(model, "Model", look, "its look");
    o.exact = wardrobe::wornPieces(model);
  });
  // An empty list would make an outfit with nothing in it, which is refused, and the checks below
  // would fail for the wrong reason.
  ASSERT_FALSE(o.exact.empty());
  onGameLong([&] { wardrobe::dressPedInOutfit(ped, "Them", o, "Outfit"); });
  EXPECT_TRUE(worldtest::hasNotice("Them is wearing Outfit, exactly as saved"));
  for (const char* item : {"tg_jackets_a", "tg_pants_b", "tg_hats_a"}) EXPECT_TRUE(wears(ped, h(item))) << item;
  // The ped began in look 0, so its shirt has to go for the result to be exact.
  EXPECT_FALSE(wears(ped, h("tg_shirts_a")));
}

// The player becomes the model first, then wears the outfit.
TEST_F(DressOutfit, BecomeAModelInAnOutfit) {
  bool became = false;
  onGameLong([&] { became = wardrobe::becomeModelInOutfit(kModel, wardrobe::parseOutfit("look:1"), "Outfit"); });
  EXPECT_TRUE(became);
  uint64_t model = 0;
  game::Entity me;
  // The player is asked for again after the change, as the ped from before may no longer be the
  // one played.
  worldtest::onGame([&] {
    me = game::playerPed();
    model = game::entityModel(me);
  });
  EXPECT_EQ(model, kModel);
  EXPECT_EQ(logCount("wardrobe: became "), 1);
  EXPECT_EQ(logCount(" for Outfit"), 1);
  EXPECT_TRUE(wears(me, h("tg_jackets_a")));
  bool dressed = false;
  // The name in the notice depends on the model, so only the part after it is looked for.
  for (const std::string& n : worldtest::notices())
    dressed = dressed || n.find(" is wearing Outfit") != std::string::npos;
  EXPECT_TRUE(dressed);
}

TEST_F(DressOutfit, Refusals) {
  const game::Entity ped = pedOf(kModel);
  onGameLong([&] {
    // Three refusals in turn: no ped, an outfit with nothing in it, and a look number the model
    // doesn't have.
    wardrobe::dressPedInOutfit(game::Entity{}, "Gone", wardrobe::parseOutfit("look:1"), "Outfit");
    wardrobe::dressPedInOutfit(ped, "Them", wardrobe::Outfit{}, "Outfit");
    wardrobe::dressPedInOutfit(ped, "Them", wardrobe::parseOutfit("look:7"), "Outfit 7");
  });
  EXPECT_TRUE(worldtest::hasNotice("Gone is gone"));
  EXPECT_TRUE(worldtest::hasNotice("Them: Outfit has nothing in it"));
  bool lookNotice = false;
  // rfind from position 0 means "starts with": the reason after the colon is left open.
  for (const std::string& n : worldtest::notices()) lookNotice = lookNotice || n.rfind("Them: look 7 didn't go on: ", 0) == 0;
  EXPECT_TRUE(lookNotice);
  EXPECT_EQ(logCount("wardrobe: dressing Them in Outfit 7: its look 7: "), 1);
  EXPECT_EQ(logCount("wardrobe: dressed "), 0) << "nothing was dressed";
  // The failed look stops the dressing before any piece is touched, so the ped keeps the shirt of
  // look 0.
  EXPECT_TRUE(wears(ped, h("tg_shirts_a"))) << "no piece changed";
  // Starts true, so the false checked below has to come from the call.
  bool became = true;
  onGameLong([&] { became = wardrobe::becomeModelInOutfit(0xDEAD, wardrobe::parseOutfit("look:0"), "Outfit"); });
  EXPECT_FALSE(became);
  uint64_t now = 0;
  // The refusal has to come before the player is changed.
  worldtest::onGame([&] { now = game::entityModel(worldtest::me()); });
  EXPECT_NE(now, 0xDEADull);
  bool refused = false;
  for (const std::string& n : worldtest::notices())
    refused = refused || n.find(" is not a ped model in this game build") != std::string::npos;
  EXPECT_TRUE(refused);
}

}  // namespace
