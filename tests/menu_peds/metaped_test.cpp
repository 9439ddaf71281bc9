// The clothing system (MetaPed): its category tables and strip plans, what a
// ped wears read from the stand-in's look records, the build and signature
// checks, a fault switching it off, and the strip, dress and removal over
// the stand-in's routines.
#include <gtest/gtest.h>

#include "core/hash.h"
#include "core/hookapi.h"
#include "menu_fixture.h"
#include "peds/metaped.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/clothing_layout.h"
#include "testgame/entities.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }
// Keeps the order of the names, since the tests compare these lists element by element with what
// the functions return.
std::vector<uint32_t> hs(std::initializer_list<const char*> names) {
  std::vector<uint32_t> out;
  for (const char* n : names) out.push_back(h(n));
  return out;
}
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }

TEST(MetapedTables, NamesAndMemberships) {
  EXPECT_EQ(h("undies"), 0x768BC00Au);
  EXPECT_EQ(h("hair"), 0x864B03AEu);
  // A hash that is in no table comes back as its eight hex digits instead of an empty name.
  EXPECT_EQ(metaped::categoryName(0x12345678), "12345678");
  EXPECT_EQ(metaped::categoryNames(hs({"basetops", "hair"})), "basetops hair");
  EXPECT_EQ(metaped::categoryNames({}), "");
  struct Case {
    const char* name;
    bool clothing, body, hair, base, wearable;
  };
  // The flags overlap. proxyheads is both body layer and body base, eyes is a body layer alone,
  // and bracelets can be worn without counting as clothing. An "alt" name doesn't inherit from its
  // plain one: althats is wearable, altbracelets belongs to no group although bracelets is
  // wearable.
  const Case cases[] = {
      {"proxyarmorleg", true, false, false, false, true}, {"costume", true, false, false, false, true},
      {"bracelets", false, false, false, false, true},    {"althats", false, false, false, false, true},
      {"proxyheads", false, true, false, true, false},    {"eyes", false, true, false, false, false},
      {"makeupeyeliner", false, true, false, false, false}, {"altbeard", false, false, true, false, true},
      {"altbracelets", false, false, false, false, false}, {"altcostume", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(metaped::isClothingCategory(h(c.name)), c.clothing) << c.name;
    EXPECT_EQ(metaped::isBodyLayerCategory(h(c.name)), c.body) << c.name;
    EXPECT_EQ(metaped::isHairCategory(h(c.name)), c.hair) << c.name;
    EXPECT_EQ(metaped::isBodyBaseCategory(h(c.name)), c.base) << c.name;
    EXPECT_EQ(metaped::isWearableCategory(h(c.name)), c.wearable) << c.name;
    // The way back from hash to name is checked for categories that are in at least one group; the
    // last two rows are in none and are left out.
    if (c.clothing || c.body || c.hair || c.wearable) {
      EXPECT_EQ(metaped::categoryName(h(c.name)), c.name);
    }
  }
  // A base body takes an upper and a lower part of the same family. bodyuppers with bodylowers
  // will do, even with hats between them, but basetops with bodylowers is a mixed pair and doesn't
  // count.
  EXPECT_TRUE(metaped::hasBaseBody(hs({"bodylowers", "hats", "bodyuppers"})));
  EXPECT_FALSE(metaped::hasBaseBody(hs({"basetops", "bodylowers"})));
}

TEST(MetapedTables, StripPlans) {
  // hats and shirts count, the body layer basetops doesn't, which leaves 2.
  EXPECT_EQ(metaped::countToStrip(hs({"hats", "shirts", "basetops"})), 2);
  struct Case {
    std::vector<uint32_t> in;
    bool assume;
    std::vector<uint32_t> remove, leftOn;
    bool listed, assumed;
  };
  // Row one lists a base body, so shirts and hats both go, shirts once although it is worn twice,
  // and hair is neither removed nor reported as left on. Without a base body, shirts and pants
  // stay in leftOn and the hat alone goes, unless the caller assumes a body, as in row three. Row
  // four has nothing to take off, yet bodyAssumed is still set. In the last row the unknown hash
  // is passed over in both lists.
  const Case cases[] = {
      {hs({"basetops", "basebottoms", "shirts", "hats", "shirts", "hair"}), false, hs({"shirts", "hats"}), {}, true,
       false},
      {hs({"shirts", "hats", "pants"}), false, hs({"hats"}), hs({"shirts", "pants"}), false, false},
      {hs({"shirts", "hats", "pants"}), true, hs({"shirts", "hats", "pants"}), {}, false, true},
      {hs({"heads", "hair", "eyes"}), true, {}, {}, false, true},
      {{0x12345678, h("watches")}, false, hs({"watches"}), {}, false, false},
  };
  for (const Case& c : cases) {
    const metaped::StripResult r = metaped::planStrip(c.in, c.assume);
    EXPECT_EQ(r.remove, c.remove) << metaped::categoryNames(c.in);
    EXPECT_EQ(r.leftOn, c.leftOn) << metaped::categoryNames(c.in);
    EXPECT_EQ(r.bodyListed, c.listed);
    EXPECT_EQ(r.bodyAssumed, c.assumed);
    // planStrip decides without touching a ped, so done stays false and bodyIntact keeps its true
    // until metaped::strip carries the plan out. The input is handed back unchanged in categories,
    // duplicates and unknown hashes included.
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.bodyIntact);
    EXPECT_EQ(r.categories, c.in);
  }
}

TEST(MetapedTables, ComponentsDifferAsCollections) {
  // Category 1 appears twice on purpose. The same three pairs in another order are equal, while
  // one changed item (0x101 for 0x100) or one missing pair is a difference, so both the contents
  // and how often they occur matter.
  const std::vector<metaped::Component> a = {{1, 0x100}, {2, 0x200}, {1, 0x50}};
  EXPECT_FALSE(metaped::componentsDiffer(a, {{2, 0x200}, {1, 0x50}, {1, 0x100}}));
  EXPECT_TRUE(metaped::componentsDiffer(a, {{2, 0x200}, {1, 0x50}, {1, 0x101}}));
  EXPECT_TRUE(metaped::componentsDiffer(a, {{2, 0x200}, {1, 0x50}}));
  // Categories come back in component order with the repeat kept; nothing is sorted or merged
  // here.
  EXPECT_EQ(metaped::categoriesOf(a), (std::vector<uint32_t>{1, 2, 1}));
}

struct Metaped : Fixture {};

TEST_F(Metaped, WhatAPedWearsIsTheStandInsTruth) {
  const game::Entity ped = pedOf(0x1111);
  // The two peds have different bodies: the created one reads as variant 0, the player's as
  // variant 1. Running both shows that the variant and the key's extra part follow the body, while
  // the key slot is 12 for either.
  for (const game::Entity& who : {ped, worldtest::me()}) {
    std::vector<metaped::Worn> worn;
    std::string why;
    bool ok = false;
    int variant = -2;
    worldtest::onGame([&] {
      ok = metaped::readWorn(who, &worn, &why);
      variant = metaped::bodyVariant(who);
    });
    ASSERT_TRUE(ok) << why;
    const std::vector<tgclothing::Piece> truth = tgclothing::worn(w(who));
    // This has to be an assert, because the loop below indexes both lists by the same i.
    ASSERT_EQ(worn.size(), truth.size());
    const int expected = who == ped ? 0 : 1;
    EXPECT_EQ(variant, expected);
    for (size_t i = 0; i < truth.size(); ++i) {
      EXPECT_EQ(worn[i].item, truth[i].item) << i;
      EXPECT_EQ(worn[i].category, truth[i].category) << i;
      EXPECT_EQ(worn[i].key, tgclothing::itemKey(truth[i].item)) << i;
      EXPECT_EQ(worn[i].keyExtra, tgclothing::keyExtra(expected)) << i;
      EXPECT_EQ(worn[i].variant, expected) << i;
      EXPECT_EQ(worn[i].keySlot, 12) << i;
    }
  }
  // Keys for a body: Lucia's dress has no version for body 1.
  const uint32_t dress = tgclothing::joaat("tg_dress_a");
  // One piece serves both lookups on purpose. The first fills it for the ped, the second fails for
  // the player and must clear it again, which the checks for key 0 and variant -1 confirm. A
  // caller therefore can't go on with a key left from an earlier lookup.
  metaped::Piece piece;
  std::string why;
  // Both flags start as the opposite of what is expected, so a call that returned nothing useful
  // would show.
  bool forPed = false, forMe = true;
  int calls = 0;
  worldtest::onGame([&] {
    forPed = metaped::itemKey(ped, dress, &piece, nullptr);
    forMe = metaped::itemKey(worldtest::me(), dress, &piece, &why);
    // Taken after the two itemKey calls, so the total at the end counts the three questions below
    // alone. Body 2 is answered with -1 without asking the game, body 0 costs one lookup, and the
    // empty piece costs none.
    calls = tgclothing::calls("key lookup");
    EXPECT_EQ(metaped::hasItemForBody(dress, 2), -1);
    EXPECT_EQ(metaped::hasItemForBody(dress, 0), 1);
    EXPECT_EQ(metaped::isPieceLoaded(metaped::Piece{}), -1);
  });
  EXPECT_TRUE(forPed);
  EXPECT_FALSE(forMe);
  EXPECT_EQ(why, "the game has no such piece for this body");
  EXPECT_EQ(piece.key, 0u);
  EXPECT_EQ(piece.variant, -1);
  EXPECT_EQ(tgclothing::calls("key lookup"), calls + 1) << "variant 2 asks nothing";
}

TEST_F(Metaped, ListsUpTo512AndPedsWithoutALook) {
  const game::Entity ped = pedOf(0x1111);
  struct Case {
    int components;  // -1: look id 0, -2: the ped deleted
    bool ok;
    const char* reason;
  };
  // 512 components is the longest list that is read; 513 is refused as a whole rather than cut
  // short. The rows run in order on a single ped, so the one that deletes it has to stay last.
  const Case cases[] = {{512, true, ""},
                        {513, false, "its component list is unreadable"},
                        {-1, false, "this ped has no MetaPed look"},
                        {-2, false, "no ped"}};
  for (const Case& c : cases) {
    if (c.components >= 0) tgclothing::setComponentCount(w(ped), c.components);
    if (c.components == -1) tgclothing::setLookId(w(ped), 0);
    if (c.components == -2) entities::remove(w(ped));
    std::vector<metaped::Worn> worn;
    std::vector<uint32_t> cats;
    std::string why, why2;
    bool ok = false, ok2 = false;
    // Both readers share the same limits and reasons, so each case puts the two side by side.
    worldtest::onGame([&] {
      ok = metaped::readWorn(ped, &worn, &why);
      ok2 = metaped::readCategories(ped, &cats, &why2);
    });
    EXPECT_EQ(ok, c.ok) << c.components;
    EXPECT_EQ(ok2, c.ok) << c.components;
    EXPECT_EQ(why, c.reason);
    EXPECT_EQ(why2, c.reason);
    if (c.ok) {
      EXPECT_EQ(worn.size(), (size_t)c.components);
    }
    if (!c.ok) {
      // A failed read leaves the output lists empty, so a caller never sees part of a look.
      EXPECT_TRUE(worn.empty() && cats.empty());
    }
    std::string core;
    // Trouble with one ped's data fails that read and nothing more. This differs from a fault or a
    // bad signature, which switch the whole component off.
    EXPECT_TRUE(metaped::available(&core)) << "the component stays on: " << core;
  }
}

TEST_F(Metaped, SignaturesAndTheLayersDetour) {
  struct Case {
    const char* key;
    const char* value;
    bool available;
    const char* line;
  };
  // In the first row a jump sits over the first 10 bytes of the remove routine, which is accepted
  // because the bytes after it still match. In the second a single byte differs, the last one, 01
  // where 00 was expected, and that is enough to refuse. The third line is cut after its first
  // bytes, as the search needs just a part of the log line.
  const Case cases[] = {
      {"clothing-remove-detoured", "1", true,
       "metaped: remove at game+0x27AB720 is detoured by the layer (jmp + nops over its first 10 bytes); the rest "
       "matches, accepted"},
      {"clothing-changed-byte", "meta", false,
       "metaped: meta at game+0xFE83B0: expected 89 C8 25 00 00 3E 00 3D 00 00 06 00 , found 89 C8 25 00 00 3E 00 3D "
       "00 00 06 01 "},
      {"clothing-changed-byte", "remove", false, "metaped: remove at game+0x27AB720: expected 41 56"},
  };
  for (const Case& c : cases) {
    tgclothing::reset();
    // The component keeps its switched-off state between calls, so it is reset before each case's
    // setting is made; otherwise the refusal in one row would decide the next.
    metaped::resetState();
    setting(c.key, c.value);
    // Log lines add up over the cases, so each case compares with the counts it found at its
    // start.
    const int before = logCount(c.line), switchedOff = logCount("metaped: signature check failed, switched off");
    std::string why;
    // Begins as the opposite of the expected answer, so available() has to deliver it.
    bool ok = !c.available;
    std::vector<uint32_t> cats;
    const game::Entity ped = pedOf(0x1111);
    worldtest::onGame([&] {
      ok = metaped::available(&why);
      // With the detoured start the removal still works through the layer's jump.
      if (ok) {
        EXPECT_TRUE(metaped::removeCategories(ped, {util::joaat("shirts")}));
      }
      // A second use of the component after available(). The log line still appears just once per
      // case, so the outcome of the signature check isn't logged again for each call.
      metaped::readCategories(ped, &cats);
    });
    EXPECT_EQ(ok, c.available) << c.key << " " << c.value;
    EXPECT_EQ(logCount(c.line), before + 1) << c.line;
    EXPECT_EQ(logCount("metaped: signature check failed, switched off"), switchedOff + (c.available ? 0 : 1));
    if (!c.available) {
      EXPECT_EQ(why, "the game's MetaPed routines aren't where 1.0.2.1 has them");
    }
    if (c.available) {
      EXPECT_EQ(tgclothing::calls("remove"), 1);
    }
  }
}

TEST_F(Metaped, AFaultInResolveSwitchesItOffUntilAReload) {
  const game::Entity ped = pedOf(0x1111);
  setting("clothing-fault", "resolve");
  std::string first, second, avail;
  std::vector<uint32_t> cats;
  worldtest::onGame([&] {
    // The first call meets the fault and names it, the second reports that the system is off. With
    // one resolve call counted for both, the second was turned away before it reached the game.
    metaped::readCategories(ped, &cats, &first);
    metaped::readCategories(ped, &cats, &second);
    metaped::available(&avail);
  });
  EXPECT_EQ(first, "fault reading the ped (switched off)");
  EXPECT_EQ(second, "switched off after a fault this session (Torvalen.log)");
  EXPECT_EQ(avail, second);
  EXPECT_EQ(tgclothing::calls("resolve"), 1) << "nothing is called after the fault";
  setting("clothing-fault", "none");
  bool ok = false;
  // Taking the fault away doesn't help by itself: the component remembers that it was switched
  // off, and the read succeeds again after resetState.
  worldtest::onGame([&] { ok = metaped::readCategories(ped, &cats); });
  EXPECT_FALSE(ok);
  metaped::resetState();  // the menu loaded again
  worldtest::onGame([&] { ok = metaped::readCategories(ped, &cats); });
  EXPECT_TRUE(ok);
}

TEST_F(Metaped, DressRemoveAndApplyChangeTheLook) {
  const game::Entity ped = pedOf(0x1111);
  const std::vector<uint32_t> items = {tgclothing::joaat("tg_shirts_b"), tgclothing::joaat("tg_pants_b")};
  bool ok = false;
  std::string why;
  // dress is given two items and no body pieces; those it has to carry over from what the ped
  // wears.
  worldtest::onGame([&] { ok = metaped::dress(ped, items, &why); });
  ASSERT_TRUE(ok) << why;
  // Some frames run before the look is read back, so the build has time to reach the ped.
  for (int i = 0; i < 5; ++i) menufx::frame();
  // The build dresses the ped's own body: its base, head and hair stay.
  std::vector<tgclothing::Piece> now = tgclothing::worn(w(ped));
  // Four pieces of the ped's own, the hair last at index 3, followed by the two items in the order
  // given: 4 + 2 = 6.
  ASSERT_EQ(now.size(), 6u);
  EXPECT_EQ(now[3].item, tgclothing::joaat("tg_hair_a"));
  EXPECT_EQ(now[4].item, items[0]);
  // One build call by record and one by id for the single dress above.
  EXPECT_EQ(tgclothing::calls("build record"), 1);
  EXPECT_EQ(tgclothing::calls("build id"), 1);
  // Remove one item; apply a piece by its key.
  metaped::Piece hat;
  // The count stays at 6 because the pants go and the hat arrives, 6 - 1 + 1, with the new piece
  // at the end. An empty Piece is refused.
  worldtest::onGame([&] {
    EXPECT_TRUE(metaped::removeItem(ped, items[1]));
    EXPECT_TRUE(metaped::itemKey(ped, tgclothing::joaat("tg_hats_a"), &hat));
    EXPECT_TRUE(metaped::applyPiece(ped, hat));
    EXPECT_FALSE(metaped::applyPiece(ped, metaped::Piece{}));
  });
  now = tgclothing::worn(w(ped));
  ASSERT_EQ(now.size(), 6u);
  EXPECT_EQ(now[5].item, tgclothing::joaat("tg_hats_a"));
  // A rebuild from what it wears; an inventory that isn't tied.
  worldtest::onGame([&] { ok = metaped::rebuild(ped, &why); });
  EXPECT_TRUE(ok) << why;
  setting("clothing-untied", "1");
  // With untied set, dress and rebuild each fail with a reason of their own. These are plain
  // failures, not faults, so the component is still available afterwards.
  worldtest::onGame([&] { ok = metaped::dress(ped, items, &why); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(why, "the look inventory wasn't tied to the ped");
  worldtest::onGame([&] { ok = metaped::rebuild(ped, &why); });
  EXPECT_EQ(why, "the collection wasn't tied to the ped");
  EXPECT_EQ(logCount("metaped: rebuild: the collection wasn't tied to the ped"), 1);
  EXPECT_TRUE(metaped::available());
  // A fault during the fill switches it off.
  setting("clothing-untied", "0");
  // Untied is back at 0 by now, so the fault while items are added is the one thing left to go
  // wrong. The reason calls that stage fill, the log calls it step 3.
  setting("clothing-fault", "add-item");
  worldtest::onGame([&] { ok = metaped::dress(ped, items, &why); });
  EXPECT_EQ(why, "the game's dressing faulted at fill (switched off for this session)");
  EXPECT_EQ(logCount("metaped: dress faulted at step 3; switched off"), 1);
  EXPECT_FALSE(metaped::available());
  // With nothing to remove the call succeeds before the switch matters, so callers needn't treat
  // an empty list as a special case.
  EXPECT_TRUE(metaped::removeCategories(ped, {})) << "an empty list even when off";
}

struct Strip : Fixture {};

TEST_F(Strip, CategoriesThatComeBackAreTakenOffOnce) {
  struct Case {
    std::vector<std::pair<int, int>> comeBack;  // (removal, look read after it)
    int removals;
    bool backAtEnd;
  };
  // The pair {1, 2} brings the clothes back at the second read after the first removal; they are
  // removed once more and stay off. In the second row they return after the second removal too,
  // and there is no third. In the last row they return at the fourth read, too late for another
  // removal, so one is counted and they end up back on.
  const Case cases[] = {{{{1, 2}}, 2, false}, {{{1, 1}, {2, 2}}, 2, true}, {{{1, 4}}, 1, true}};
  for (const Case& c : cases) {
    tgclothing::reset();
    const game::Entity ped = pedOf(0x1111);
    tgclothing::setComeBack(c.comeBack);
    metaped::StripResult r;
    onGameLong([&] { r = metaped::strip(ped, false); });
    // done means that the strip ran to its end, not that the clothes stayed off. That is told by
    // back and off, which between them hold all three categories in each of these cases.
    EXPECT_TRUE(r.done) << r.reason;
    EXPECT_TRUE(r.bodyListed);
    EXPECT_TRUE(r.bodyIntact);
    EXPECT_EQ(r.remove, hs({"shirts", "pants", "shoes"}));
    EXPECT_EQ(tgclothing::removals(), c.removals);
    EXPECT_EQ(r.back.size(), c.backAtEnd ? 3u : 0u);
    EXPECT_EQ(r.off.size(), c.backAtEnd ? 0u : 3u);
  }
  // The 2 samples belong to the first row and the 1 sample to the second. The later returns in
  // rows two and three add no such line, as nothing is removed again there.
  EXPECT_EQ(logCount("metaped: 3 categories back after 2 samples, removing them again"), 1);
  EXPECT_EQ(logCount("metaped: 3 categories back after 1 samples, removing them again"), 1);
}

TEST_F(Strip, NothingToTakeOffAGoneAPedAndAnAssumedBody) {
  // Only body layers and hair: nothing planned, no game call.
  const game::Entity bare = pedOf(0x1111);
  // Takes the clothes off by hand first, so that strip finds just the layers it must not touch.
  // The removal count is read after this call, which keeps it out of the comparison.
  worldtest::onGame([&] { metaped::removeCategories(bare, hs({"shirts", "pants", "shoes"})); });
  const int removals = tgclothing::removals();
  metaped::StripResult r;
  onGameLong([&] { r = metaped::strip(bare, false); });
  EXPECT_TRUE(r.done);
  EXPECT_TRUE(r.remove.empty());
  EXPECT_EQ(tgclothing::removals(), removals);

  const game::Entity ped = pedOf(0x1111);
  // The ped is removed at frame 100, while the strip is still sampling. The plan had been made by
  // then, so remove still lists three categories although done is false.
  atFrame(100, [&] { entities::remove(w(ped)); });
  onGameLong([&] { r = metaped::strip(ped, false); });
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.reason, "the ped is gone");
  EXPECT_EQ(r.remove.size(), 3u);

  // No base body listed: accessories only, unless one is assumed.
  const game::Entity plain = pedOf(0x1111);
  // Emptying the component list takes the base body away, and the shirt and hat are then put on
  // alone. Here no body is listed although clothes are worn.
  tgclothing::setComponentCount(w(plain), 0);
  worldtest::onGame([&] {
    metaped::Piece p;
    for (const char* item : {"tg_shirts_a", "tg_hats_a"})
      if (metaped::itemKey(plain, tgclothing::joaat(item), &p)) metaped::applyPiece(plain, p);
  });
  // Both passes use the same ped, so the order false, true matters. The first takes the hat and
  // leaves the shirt, which needs a base body under it; the second assumes one and finds just the
  // shirt left to remove.
  for (bool assume : {false, true}) {
    onGameLong([&] { r = metaped::strip(plain, assume); });
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.bodyAssumed, assume);
    EXPECT_EQ(r.remove, assume ? hs({"shirts"}) : hs({"hats"}));
    if (!assume) {
      EXPECT_EQ(r.leftOn, hs({"shirts"}));
    }
  }
  // Logged for the second pass, which takes the last piece off; after the first, the shirt was
  // still on.
  EXPECT_EQ(logCount("metaped: stripped without body layers listed; now 0 components: "), 1);
}
}  // namespace
