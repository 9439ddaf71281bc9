// Clothing names and lookups: the extra-pieces index over own items, aliases
// and packs, extra-piece keys, piece names and notes, and body fits over the
// stand-in's clothing loader.
#include <gtest/gtest.h>

#include <set>

#include "core/clock.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "peds/looks.h"
#include "peds/metaped.h"
#include "testgame/clothing.h"
#include "wardrobe/bodylayers.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pieces.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }

// The lookup caches outlive a test. Tests here change which versions the loader knows and count
// log lines that are written once per body, so each must start with nothing worked out.
struct Lookups : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::resetLookupCaches();
  }
};

// A plain TEST without the fixture: it reads the built-in tables and needs no game. It checks the
// order and ranges that the lookups rely on, then a few rows by value.
TEST(ExtraPieces, TablesKeepTheirLayout) {
  // Sorted alias and kit tables, every alias pair an extra piece, names in range.
  for (size_t i = 1; i < wardrobe::aliasRowCount(); ++i) {
    // Ordered by item, then by pack, with equal pairs allowed. The kit table is ordered by item
    // alone, so the rows of one item stand together.
    const auto &a = wardrobe::aliasRow(i - 1), &b = wardrobe::aliasRow(i);
    ASSERT_TRUE(a.item < b.item || (a.item == b.item && a.pack <= b.pack)) << i;
  }
  for (size_t i = 1; i < wardrobe::kitRowCount(); ++i) ASSERT_LE(wardrobe::kitRow(i - 1).item, wardrobe::kitRow(i).item);
  // The item and pack of each extra row, gathered so that the alias rows can be checked against
  // them: an alias whose piece isn't in this set would lead nowhere.
  std::set<std::pair<uint32_t, uint32_t>> pairs;
  for (size_t i = 0; i < wardrobe::extraRowCount(); ++i) {
    const auto& r = wardrobe::extraRow(i);
    pairs.insert({r.item, r.pack});
    // Name and note are indexes into the shared string table, so they have to stay below its
    // count.
    ASSERT_LT(r.name, wardrobe::nameStringCount());
    ASSERT_LT(r.note, wardrobe::nameStringCount());
    ASSERT_TRUE(r.kind >= 1 && r.kind <= 4);
  }
  for (size_t i = 0; i < wardrobe::aliasRowCount(); ++i)
    ASSERT_TRUE(pairs.count({wardrobe::aliasRow(i).item, wardrobe::aliasRow(i).pack})) << i;
  EXPECT_STREQ(wardrobe::nameString(0), "");
  EXPECT_STREQ(wardrobe::nameString(0xFFFF), "");
  // The rows the tables are known by.
  EXPECT_EQ(wardrobe::extraPieceName(wardrobe::extraRow(0)), "Jason Story Piece 1 (from a story outfit set)");
  // Tests use row numbers directly, such as 1334 and 1378. A row put in ahead of them shifts the
  // numbers, and these checks show it first.
  EXPECT_EQ(wardrobe::extraPieceName(wardrobe::extraRow(45)), "Kit Piece 1 (pack 80D6DE59)");
  EXPECT_EQ(wardrobe::extraPieceName(wardrobe::extraRow(1334)), "Branded Phone Case (Brewski)");
  EXPECT_EQ(wardrobe::extraRow(1378).item, 0x00EAF759u);
  EXPECT_EQ(wardrobe::aliasRow(0).item, 0x0003458Du);
  EXPECT_EQ(wardrobe::aliasRow(1).pack, 0xB8CCC339u);
  EXPECT_EQ(wardrobe::kitRow(0).model, 0x2D34ABA2A214D70Cull);
}

// A piece is found by its own item hash or by an alias, and the pack decides between pieces that
// share one. Rows are compared by index so that a failure names the row.
TEST(ExtraPieces, FindOverOwnItemsAliasesAndPacks) {
  const size_t n = wardrobe::extraRowCount();
  // Gives the row's index, or -1 when nothing is found. The type is signed so that -1 can't be
  // taken for a row.
  auto row = [](uint32_t item, uint32_t pack) -> long {
    const wardrobe::ExtraRow* r = wardrobe::findExtraPiece(item, pack);
    return r ? (long)wardrobe::extraRowIndex(*r) : -1;
  };
  // The alias that names two packs' pieces: pack 0 takes the first, a pack its own.
  EXPECT_EQ(row(0x74FD6A36, 0), 1379);
  // Both rows answer to the alias 0x74FD6A36. Pack 0 accepts whichever comes first, 1379; a named
  // pack has to match, and an unknown one finds nothing instead of falling back to the first.
  EXPECT_EQ(row(0x74FD6A36, 0xB8CCC339), 1380);
  EXPECT_EQ(row(0x0003458D, 0xB8CCC339), 1380);
  EXPECT_EQ(row(0x74FD6A36, 0x12345678), -1);
  // An item hash that is also another piece's alias: its own row wins.
  EXPECT_EQ(row(wardrobe::extraRow(1381).item, 0), 1381);
  // The same hash with another pack: row 1381's own item no longer matches, so the search goes on
  // to the aliases and ends at row 1378.
  EXPECT_EQ(row(wardrobe::extraRow(1381).item, 0x5C65B9F9), 1378) << "through the alias of row 1378";
  // Phone cases are never found.
  EXPECT_EQ(row(0x88C2A130, 0), -1);
  // The kinds are 1 for a catalogue piece, 2 for an extra piece and 0 for neither. A phone case
  // gives 0 although it has a row, and an alias alone is enough for 2.
  EXPECT_EQ(wardrobe::pieceKind(0x88C2A130), 0);
  EXPECT_EQ(wardrobe::pieceKind(h("tg_shirts_a")), 1);
  EXPECT_EQ(wardrobe::pieceKind(0x04FE4273), 2);
  EXPECT_EQ(wardrobe::pieceKind(0x74FD6A36), 2);
  EXPECT_EQ(wardrobe::pieceKind(0x0BADF00D), 0);
  // Every non-case row is found by its own item and pack.
  for (size_t i = 0; i < n; ++i) {
    const auto& r = wardrobe::extraRow(i);
    if (r.kind == 3) continue;
    // This also shows that no two of these rows share an item and a pack: the later one would come
    // back with the earlier one's index.
    ASSERT_EQ(row(r.item, r.pack), (long)i) << i;
  }
  // Aliases and kit models in table order.
  EXPECT_EQ(wardrobe::pieceAliases(0x0003458D, 0x6FA34840), std::vector<uint32_t>{0x74FD6A36});
  // Here pack 0 is not a wildcard as it is in the search above. The aliases belong to an exact
  // pair of item and pack.
  EXPECT_TRUE(wardrobe::pieceAliases(0x0003458D, 0).empty());
  EXPECT_EQ(wardrobe::kitModels(0x0003458D), std::vector<uint64_t>{0x2D34ABA2A214D70Cull});
  EXPECT_TRUE(wardrobe::kitModels(0x0BADF00D).empty());
}

// Covers the chain of names, from the catalogue to the extra pieces to the bare hash, then the
// notes on body and unlocking that are added to them.
TEST(PieceNames, NamesAndNotes) {
  EXPECT_EQ(wardrobe::pieceName(h("tg_shirts_a")), "Test Shirt (Black)");
  EXPECT_EQ(wardrobe::pieceName(h("tg_jackets_a")), "Test Jacket");
  EXPECT_EQ(wardrobe::pieceName(0x00EAF759), "Casual Tank Top 1 (style 1)");
  EXPECT_EQ(wardrobe::pieceName(0x0BADF00D), "");
  // pieceName gives nothing for an unknown hash, so a caller can tell; pieceTitle fills in the
  // hash so that a row has something to show.
  EXPECT_EQ(wardrobe::pieceTitle(0x0BADF00D), "Item 0BADF00D");
  // The log name also takes the category, which lets an unnamed hair piece be told from another
  // unknown item.
  EXPECT_EQ(wardrobe::pieceLogName(0x0BADF00D, h("proxyhair")), "hair piece 0BADF00D");
  EXPECT_EQ(wardrobe::pieceLogName(0x0BADF00D, h("althair")), "hair piece 0BADF00D");
  EXPECT_EQ(wardrobe::pieceLogName(h("tg_shirts_a"), h("shirts")), "Test Shirt (Black)");
  // A row without a name: after its listed category, the colour note still appended.
  wardrobe::CatalogRow outfit{0x00C0FFEE, 29, 0, 12, 0, 0, 29}, other{0x00C0FFEE, 3, 0, 0, 0, 0, 3};
  // Category 29 has a word of its own, Outfit, while category 3 falls back to Item. The 12 in the
  // first row brings the colour note, and the 0 in the second brings none.
  EXPECT_EQ(wardrobe::catalogPieceName(outfit), "Outfit 00C0FFEE (Black)");
  EXPECT_EQ(wardrobe::catalogPieceName(other), "Item 00C0FFEE");
  EXPECT_EQ(wardrobe::extraPieceLabel(0, true), "Jason Story Piece 1 (from a story outfit set) (Men's)");
  EXPECT_EQ(wardrobe::extraPieceLabel(1334, true), "Branded Phone Case (Brewski) (Women's)");
  // The whole name is lower-cased, the hex digits of the pack too, so text compared with it has to
  // be lower-cased first.
  EXPECT_EQ(wardrobe::extraPieceNames(45, true), "kit piece 1 (pack 80d6de59)");
  // The note appears when it is asked for and the piece is for one body. The shoes fit both, so
  // they get none even with true.
  EXPECT_EQ(wardrobe::genderNote(*wardrobe::catalogueEntry(h("tg_dress_a")), true), " (Women's)");
  EXPECT_EQ(wardrobe::genderNote(*wardrobe::catalogueEntry(h("tg_dress_a")), false), "");
  EXPECT_EQ(wardrobe::genderNote(*wardrobe::catalogueEntry(h("tg_shoes_a")), true), "");
  EXPECT_EQ(wardrobe::pieceCategoryName(0x00EAF759), "Extra Pieces");
  EXPECT_EQ(wardrobe::pieceCategoryName(0x0BADF00D), "");

  // The flags are bits, and each sentence starts with a space so that it can follow other text.
  // 0x10 replaces the sentence of 0x01, as 0x11 shows. 0x1E is 0x10 + 0x08 + 0x04 + 0x02 and gives
  // four sentences in a fixed order; 0x0C gives the last two.
  struct Note {
    uint8_t flags;
    const char* text;
  } notes[] = {
      {0, ""},
      {0x01, " Locked in the game until an award unlocks it."},
      {0x11, " The game never unlocks it (probably cut)."},
      {0x1E, " The game never unlocks it (probably cut). Given by an award. Not sold in any shop. Part of a story outfit."},
      {0x0C, " Not sold in any shop. Part of a story outfit."},
  };
  for (const Note& c : notes) {
    wardrobe::CatalogRow row{1, 0, 1, 0, 0, c.flags, 0};
    EXPECT_EQ(wardrobe::unlockNote(row), c.text) << (int)c.flags;
  }
  EXPECT_TRUE(wardrobe::isClothingPiece(h("tg_shirts_a")));
  EXPECT_FALSE(wardrobe::isClothingPiece(h("tg_tattoo_a"))) << "a body feature";
  EXPECT_FALSE(wardrobe::isClothingPiece(0x00EAF759)) << "not in the catalogue";
}

// A key is the pack in the high 32 bits and the piece's own item in the low ones. An alias is
// resolved first: 0x74FD6A36 in pack B8CCC339 gives B8CCC339 0003458D. The extra word differs by
// body, 0411 for variant 1 and 0401 for variant 0.
TEST_F(Lookups, ExtraPieceKeys) {
  const game::Entity men = pedOf(0xFBF1DAE41545B75Dull), women = pedOf(0x6B13B6B43F959856ull);
  struct Case {
    game::Entity ped;
    uint32_t item, pack;
    bool found;
    uint64_t key;
    uint32_t extra;
    int variant;
  } cases[] = {
      {men, 0x04FE4273, 0, true, 0x44E21C9004FE4273ull, 0xFF0F0411, 1},
      {women, 0x04FE4273, 0, true, 0x44E21C9004FE4273ull, 0xFF0F0401, 0},
      {women, 0x74FD6A36, 0xB8CCC339, true, 0xB8CCC3390003458Dull, 0xFF0F0401, 0},
      {game::Entity{}, 0x04FE4273, 0, true, 0x44E21C9004FE4273ull, 0xFF0F0411, 1},  // variant from the men's row
      {game::Entity{}, 0x88C2A130, 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new piece for each row, so values from the row before can't pass for this one's.
    metaped::Piece p;
    bool found = false;
    menufx::onGame([&] { found = wardrobe::extraPieceKey(c.ped, c.item, c.pack, &p); });
    EXPECT_EQ(found, c.found) << std::hex << c.item;
    if (!found) continue;
    EXPECT_EQ(p.key, c.key) << std::hex << c.item;
    EXPECT_EQ(p.keyExtra, c.extra) << std::hex << c.item;
    EXPECT_EQ(p.variant, c.variant);
  }
  // A row of the default pack: a women's row with an unreadable variant takes 0.
  const wardrobe::ExtraRow& kase = wardrobe::extraRow(1334);
  EXPECT_EQ(kase.pack, 0u);
  const wardrobe::ExtraRow* w = nullptr;
  // Takes the first women's row of pack 0 from 1381 on. That start is past phone case row 1334,
  // which is also a women's row of pack 0 but can't be keyed.
  for (size_t i = 1381; i < wardrobe::extraRowCount() && !w; ++i)
    if (wardrobe::extraRow(i).pack == 0 && wardrobe::extraRow(i).gender == 2) w = &wardrobe::extraRow(i);
  ASSERT_NE(w, nullptr);
  metaped::Piece p;
  // Without a ped the variant can't be read, so the row's gender decides: 0 for a women's row,
  // where the men's row in the table above gave 1.
  menufx::onGame([&] { ASSERT_TRUE(wardrobe::extraPieceKey(game::Entity{}, w->item, 0, &p)); });
  // Pack 0 in a row doesn't end up as 0 in the key: the default pack's own hash, 44E21C90, takes
  // its place.
  EXPECT_EQ(p.key >> 32, 0x44E21C90ull);
  EXPECT_EQ(p.keyExtra, 0xFF0F0401u);
}

// The key of a piece: an extra piece outside the catalogue is keyed from its
// row (pack word 0); a catalogue piece and anything else by the game's lookup.
TEST_F(Lookups, PieceKeys) {
  const game::Entity men = pedOf(0xFBF1DAE41545B75Dull), women = pedOf(0x6B13B6B43F959856ull);
  const uint32_t shirt = h("tg_shirts_a");
  // These two checks hold up the table below: the item must be missing from the catalogue and
  // present among the extra pieces, or its key would come from the game's lookup.
  ASSERT_EQ(wardrobe::catalogueEntry(0x04FE4273), nullptr);
  ASSERT_NE(wardrobe::findExtraPiece(0x04FE4273, 0), nullptr);
  // The game's own answer for the shirt is taken first and used as the expected value, so the test
  // asks for agreement with the lookup and not for fixed numbers.
  metaped::Piece game;
  bool gameFound = false;
  menufx::onGame([&] { gameFound = metaped::itemKey(women, shirt, &game, nullptr, 0); });
  ASSERT_TRUE(gameFound);
  struct Case {
    game::Entity ped;
    uint32_t item;
    bool found;
    uint64_t key;
    uint32_t extra;
    int variant;
  } cases[] = {
      {men, 0x04FE4273, true, 0x44E21C9004FE4273ull, 0xFF0F0411, 1},
      {women, 0x04FE4273, true, 0x44E21C9004FE4273ull, 0xFF0F0401, 0},
      {women, shirt, true, game.key, game.keyExtra, game.variant},
      {women, 0x88C2A130, false, 0, 0, -1},  // neither in the catalogue nor an extra piece, unknown to the game
  };
  for (const Case& c : cases) {
    metaped::Piece p;
    bool found = false;
    menufx::onGame([&] { found = wardrobe::pieceKey(c.ped, c.item, &p); });
    EXPECT_EQ(found, c.found) << std::hex << c.item;
    // The phone case row ends here, so its zero key and its variant of -1 are not compared with
    // anything.
    if (!found) continue;
    EXPECT_EQ(p.key, c.key) << std::hex << c.item;
    EXPECT_EQ(p.keyExtra, c.extra) << std::hex << c.item;
    EXPECT_EQ(p.variant, c.variant) << std::hex << c.item;
  }
}

// Checks single pieces against both bodies, then the log of how many have a version, then the
// counts per category against a count made here by hand.
TEST_F(Lookups, BodyFitsAndCounts) {
  const wardrobe::CatalogRow &dress = *wardrobe::catalogueEntry(h("tg_dress_a")),
                             &shirtB = *wardrobe::catalogueEntry(h("tg_shirts_b")),
                             &shoes = *wardrobe::catalogueEntry(h("tg_shoes_a")),
                             &tattoo = *wardrobe::catalogueEntry(h("tg_tattoo_a"));
  menufx::onGame([&] {
    // Variants 0 and 1 are the women's and the men's body; -1 and 2 stand for a variant that
    // couldn't be read and one that is neither.
    for (int v : {-1, 0, 1, 2}) {
      EXPECT_FALSE(wardrobe::fitsBody(dress, true, v)) << "a women's piece on men, variant " << v;
      // For a piece of one gender the flag alone decides. The dress has no version for body 1 and
      // still fits here with variant 1.
      EXPECT_TRUE(wardrobe::fitsBody(dress, false, v));
      EXPECT_TRUE(wardrobe::fitsBody(shirtB, true, v));
      EXPECT_FALSE(wardrobe::fitsBody(shirtB, false, v));
      EXPECT_TRUE(wardrobe::fitsBody(shoes, v != 0, v));
      // A piece for both bodies is checked against the loader's versions, but just for bodies 0
      // and 1. With another variant there is nothing to check against, so the tattoo fits.
      EXPECT_EQ(wardrobe::fitsBody(tattoo, true, v), v == -1 || v == 2) << "no version for bodies 0 and 1";
    }
  });
  // The loop asked about each body several times, yet there is one line: the versions are worked
  // out once per body and then reused.
  EXPECT_EQ(logCount("catalog pieces have a version for body 0"), 1);
  EXPECT_EQ(logCount("catalog pieces have a version for body 1"), 1);
  const int withVersion = (int)wardrobe::catalogueSize() - 1;
  EXPECT_EQ(logCount(std::to_string(withVersion) + " of " + std::to_string(wardrobe::catalogueSize()) +
                     " catalog pieces have a version for body 0"), 1);
  EXPECT_EQ(logCount(std::to_string(withVersion - 1) + " of " + std::to_string(wardrobe::catalogueSize()) +
                     " catalog pieces have a version for body 1"), 1) << "not the dress either";
  // Counts per listed category from the table: men's, then women's, then every
  // piece; the stand-in has no version of the tattoo for either body.
  std::array<int32_t, 43> men{}, women{}, every{};
  for (size_t i = 0; i < wardrobe::catalogueSize(); ++i) {
    const auto& r = wardrobe::catalogueRow(i);
    // Counted before the tattoo is skipped: the count of every piece doesn't ask whether a version
    // exists, while the two body counts do.
    ++every[r.category];
    if (r.item == h("tg_tattoo_a")) continue;
    if (r.gender != 2) ++men[r.category];
    if (r.gender != 1) ++women[r.category];
  }
  menufx::onGame([&] {
    EXPECT_EQ(wardrobe::categoryCounts(true, 1), men);
    EXPECT_EQ(wardrobe::categoryCounts(false, 0), women);
    // The switch is turned on and off again between calls for the same body. Counts kept without
    // regard to it would give the women's numbers here or every piece at the end.
    wardrobe::showEveryPiece() = true;
    EXPECT_EQ(wardrobe::categoryCounts(false, 0), every);
    wardrobe::showEveryPiece() = false;
    EXPECT_EQ(wardrobe::categoryCounts(false, 0), women);
  });
}

// The fallback names of pieces and body layers go through the translation table.
TEST_F(Lookups, FallbackNamesAreTranslated) {
  // The table is keyed by the English format string. A translation is used as a format in its
  // place, so it has to keep the same placeholders in the same order.
  i18n::setTable("de-DE", {{i18n::textKey("Item %08X"), "Teil %08X"},
                           {i18n::textKey("Layer %08X"), "Schicht %08X"},
                           {i18n::textKey("%s layer %08X"), "%s-Schicht %08X"}});
  EXPECT_EQ(wardrobe::pieceTitle(0x0BADF00D), "Teil 0BADF00D");
  EXPECT_EQ(wardrobe::bodyLayerName(0x0BADF00D, 0x12345678), "Schicht 0BADF00D") << "a category without a name";
  // The category alteyes is shown as eyes. That word has no entry in this table, so it stays
  // English inside the translated text.
  EXPECT_EQ(wardrobe::bodyLayerName(0x0BADF00D, h("alteyes")), "eyes-Schicht 0BADF00D");
  // The table is shared by the whole program, so it goes back to English here; an empty table
  // leaves the source texts as they are.
  i18n::setTable("en-US", {});
  EXPECT_EQ(wardrobe::pieceTitle(0x0BADF00D), "Item 0BADF00D");
  EXPECT_EQ(wardrobe::bodyLayerName(0x0BADF00D, h("alteyes")), "eyes layer 0BADF00D");
}

// While the clothing loader is away every piece for both bodies fits and the
// counts are not kept: with the loader back the same body counts again.
TEST_F(Lookups, CountsAreNotKeptWhileTheLoaderIsAway) {
  const size_t tattoos = wardrobe::catalogueEntry(h("tg_tattoo_a"))->category;
  // Makes the loader's check fail, so it counts as unavailable. The state is reset after each
  // change because the result of that check is remembered.
  setting("clothing-changed-byte", "item-removal");
  metaped::resetState();
  int32_t away = -1, back = -1;
  menufx::onGame([&] {
    EXPECT_FALSE(metaped::loaderAvailable());
    away = wardrobe::categoryCounts(false, 0)[tattoos];
  });
  setting("clothing-changed-byte", "none");
  metaped::resetState();
  menufx::onGame([&] {
    EXPECT_TRUE(metaped::loaderAvailable());
    // Same body and same arguments as before. Had the first counts been kept, this would still be
    // 1.
    back = wardrobe::categoryCounts(false, 0)[tattoos];
  });
  EXPECT_EQ(away, 1) << "no loader to ask: it fits";
  EXPECT_EQ(back, 0) << "the stand-in has no version of the tattoo for body 0";
}

// A piece for both bodies that the game has for body 0 only: it fits body 0,
// not body 1, and can't go on Jason (body 1) while it goes on Lucia's model.
TEST_F(Lookups, ABothBodiesPieceWithOneVersion) {
  const uint32_t watch = h("tg_watches_a");
  const wardrobe::CatalogRow& row = *wardrobe::catalogueEntry(watch);
  ASSERT_EQ(row.gender, 0);
  // The setting reads as item and body: no version of the watch for body 1. It has to come before
  // the first fitsBody, which works out the versions and keeps them.
  setting("clothing-no-version", util::format("%08X:1", (unsigned)watch));
  wardrobe::clearPedRecords();
  wardrobe::resetDressing();
  struct Case {
    bool men;
    int variant;
    // With variant 0 or 1 the variant decides and the men flag doesn't matter: men with variant 0
    // fits, women with variant 1 doesn't. Variants 2 and -1 can't rule the piece out.
    bool fits;
  } cases[] = {{false, 0, true}, {true, 0, true}, {true, 1, false}, {false, 1, false}, {true, 2, true}, {true, -1, true}};
  menufx::onGame([&] {
    for (const Case& c : cases) EXPECT_EQ(wardrobe::fitsBody(row, c.men, c.variant), c.fits) << c.men << " " << c.variant;
  });
  const int n = (int)wardrobe::catalogueSize();
  EXPECT_EQ(logCount(util::format("wardrobe: %d of %d catalog pieces have a version for body 0", n - 1, n)), 1);
  EXPECT_EQ(logCount(util::format("wardrobe: %d of %d catalog pieces have a version for body 1", n - 3, n)), 1)
      << "the tattoo, the dress and the watch";
  const game::Entity jason = worldtest::me(), women = pedOf(0x6B13B6B43F959856ull);
  // Both start as the opposite of what is expected, so a call that never ran fails the test.
  bool onJason = true, onWomen = false;
  onGameLong([&] {
    onJason = wardrobe::putOnPiece(jason, "Jason", watch, "Test Watch", false, 0);
    onWomen = wardrobe::putOnPiece(women, "Her", watch, "Test Watch", false, 0);
  });
  EXPECT_FALSE(onJason);
  EXPECT_TRUE(worldtest::hasNotice("Jason: Test Watch can't go on: the game has no such piece for this body"));
  EXPECT_TRUE(onWomen) << "her look 0 has the watch or it goes on";
}

// An extra piece an NPC kit carries: the game knows it for a body only once
// the files of the kit model's look 0 are in; another model's look 0 doesn't.
TEST_F(Lookups, AnNpcLookZeroRegistersItsKitPieces) {
  // The item has rows in more than one pack, and 0x6FA34840 picks the one meant here. Its kit
  // model comes from the kit table, so the test follows the table if that model changes.
  const uint32_t item = 0x0003458D, pack = 0x6FA34840;
  const std::vector<uint64_t> models = wardrobe::kitModels(item);
  ASSERT_FALSE(models.empty());
  const uint64_t kit = models.front();
  setting("clothing-extra", util::format("%08X:%08X:tanktops:1", item, pack));
  setting("clothing-kit", util::format("%08X:%016llX", item, (unsigned long long)kit));
  const game::Entity ped = pedOf(0x1111);
  int before[2] = {-2, -2}, other = -2, after[2] = {-2, -2}, asked[2] = {-2, -2};
  double took = -1;
  metaped::Piece key;
  bool keyed = false;
  onGameLong([&] {
    for (uint32_t v : {0u, 1u}) before[v] = metaped::hasItemForBody(item, v);
    // The counter-check comes first: another model's look 0 is requested and given 30 frames, and
    // the piece must still be unknown. After the kit model's request it could no longer be shown.
    asked[0] = looks::requestDefaultLook(0x1111);
    for (int i = 0; i < 30; ++i) hookapi::scriptWait(0);
    other = metaped::hasItemForBody(item, 0);
    asked[1] = looks::requestDefaultLook(kit);
    const double t0 = util::now();
    while (metaped::hasItemForBody(item, 0) != 1 && util::now() - t0 < 2.0) hookapi::scriptWait(0);
    // The wait gives up after 2 s, so a time below that means the piece arrived and the loop
    // didn't just run out.
    took = util::now() - t0;
    for (uint32_t v : {0u, 1u}) after[v] = metaped::hasItemForBody(item, v);
    // No pack is passed in, so the pack in the key has to come from the game.
    keyed = metaped::itemKey(ped, item, &key);
  });
  EXPECT_EQ(before[0], 0);
  EXPECT_EQ(before[1], 0);
  EXPECT_EQ(asked[0], 1);
  EXPECT_EQ(other, 0) << "another model's look 0 carries no kit";
  EXPECT_EQ(asked[1], 1);
  EXPECT_LT(took, 2.0);
  EXPECT_EQ(after[0], 1);
  EXPECT_EQ(after[1], 1);
  ASSERT_TRUE(keyed);
  // The cast widens the pack before the shift, as moving a 32-bit value by 32 is undefined. The
  // key is 6FA34840 0003458D.
  EXPECT_EQ(key.key, (uint64_t)pack << 32 | item) << "the game's key, in the piece's pack";
}

}  // namespace
