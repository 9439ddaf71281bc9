// The Weapons pages over the stand-in's weapon table: the Weapons page's
// rows, Give Weapons by category, maker and variant, the row texts, the
// favourite kinds and the Search All source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/jobs.h"
#include "services/favorites.h"
#include "services/search.h"
#include "testgame/arsenal.h"
#include "ui/menu.h"
#include "wcat_fixture.h"
#include "weapons/weapons.h"

namespace {
using wcatfx::Fixture;
using wcatfx::onGame;
using wcatfx::set;

// The pages are registered after the base fixture has set up the test game, and on the game
// thread. The index returned for the Weapons page is kept, as the tests read that page directly.
struct Pages : Fixture {
  int32_t weaponsPage = -1;
  void SetUp() override {
    Fixture::SetUp();
    onGame([this] { weaponsPage = weapons::registerPages(); });
  }
  // Builds the page's rows on the game thread and returns the page itself, not a copy. Several
  // pages show whatever was chosen last, so the choice has to be made before this call.
  ui::Menu& built(const char* id) {
    const int32_t i = ui::findPage(id);
    EXPECT_GE(i, 0) << id;
    onGame([i] { ui::buildPage(i); });
    return ui::page(i);
  }
  std::vector<std::string> labels(const ui::Menu& m) {
    std::vector<std::string> out;
    for (const ui::Row& r : m.rows) out.push_back(r.label);
    return out;
  }
  // Gives the first row with that label, or null. The pointer leads into the page's own rows and
  // is no longer valid once they are rebuilt.
  const ui::Row* row(const ui::Menu& m, const std::string& label) {
    for (const ui::Row& r : m.rows)
      if (r.label == label) return &r;
    return nullptr;
  }
  // The text is worked out at the time of the call and may ask the game, hence the game thread.
  // The same row can give a different value later.
  std::string value(const ui::Row& r) {
    std::string v;
    onGame([&] { v = ui::Row::valueText(r); });
    return v;
  }
};
}  // namespace

TEST_F(Pages, TheWeaponsPageLinksWhatIsBuilt) {
  const ui::Menu& m = ui::page(weaponsPage);
  EXPECT_EQ(m.id, "weapons");
  // The full list is compared, so a row that is added, lost or moved fails here.
  EXPECT_EQ(labels(m), (std::vector<std::string>{"Loadouts", "Give Weapons", "Customize Weapons", "Ammo", "Bullets & Gun Modes", "Aim Assist",
                                                 "Drop Current Weapon", "Current Weapon"}));
  const int32_t aim = row(m, "Aim Assist")->targetPage;
  ASSERT_GE(aim, 0);
  EXPECT_EQ(ui::page(aim).title, "Aim Assist");
  EXPECT_STREQ(row(m, "Aim Assist")->since, "0.12.1");
  EXPECT_EQ(ui::page(row(m, "Loadouts")->targetPage).id, "loadouts");
}

// One row pointer is used throughout: the page isn't rebuilt between the checks, so each new name
// comes from reading the hands again.
TEST_F(Pages, CurrentWeaponNamesWhatIsInTheHands) {
  const ui::Row* current = row(ui::page(weaponsPage), "Current Weapon");
  ASSERT_NE(current, nullptr);
  set("player-weapon", "63701876");
  // This native puts the given weapon in the player's hands. The weapon is carried all the while,
  // so "Unarmed" shows that the row goes by what is held.
  onGame([] { game::invokeNative(0xAB6883F352096D4Dull, wcatfx::me(), 0x5595784Fu, 1, 0, 0, 0, 0); });
  EXPECT_EQ(value(*current), "Unarmed");
  onGame([] { game::invokeNative(0xAB6883F352096D4Dull, wcatfx::me(), 0x63701876u, 1, 0, 0, 0, 0); });
  EXPECT_EQ(value(*current), "Duke 1922");
  tgarsenal::reset();
  set("guards-player-weapon", "1B06D571");  // a weapon outside the catalogue
  // A weapon the catalogue doesn't know is shown by its hash and not as an empty value.
  EXPECT_EQ(value(*current), "0x1B06D571");
  set("guards-player-weapon", "0");
}

TEST_F(Pages, DropCurrentWeaponDropsIt) {
  set("player-weapon", "63701876");
  // Carrying the gun isn't enough for this row; it acts on the weapon in the hands, so the gun is
  // put there first.
  onGame([] { game::invokeNative(0xAB6883F352096D4Dull, wcatfx::me(), 0x63701876u, 1, 0, 0, 0, 0); });
  ui::Menu& m = ui::page(weaponsPage);
  for (ui::Row& r : m.rows)
    if (r.label == "Drop Current Weapon") onGame([&] { r.action(); });
  EXPECT_EQ(tgarsenal::counts().drops, 1);
  EXPECT_FALSE(tgarsenal::carries(0x63701876));
}

TEST_F(Pages, FourRefusedShowAsFoundAndTheirCategoryGoes) {
  // The refusals must be set before the page is built, because the catalogue asks the game about
  // its weapons at that time.
  for (const char* h : {"A13BCF8E", "5DDF8E20", "7F0243FE", "E33BF980"}) set("weapon-refuse", h);
  ui::Menu& give = built("give_weapons");
  // The category has no weapon left, so its link is left out and no empty page can be opened.
  EXPECT_EQ(row(give, "Story & NPC Versions"), nullptr);
  ASSERT_NE(row(give, "Hidden & Unused"), nullptr);
  EXPECT_EQ(row(give, "Hidden & Unused")->availability, 1) << "experimental";
  EXPECT_EQ(value(*row(give, "Pistols")), "8");
  EXPECT_EQ(row(give, "Pistols")->help, "8 weapons.");
  // The four refused weapons are missing from the first number but stay in the total: 130 - 4 =
  // 126.
  EXPECT_EQ(value(*row(give, "Weapons Found")), "126 / 130");
  // This 130 counts variants. It merely equals the weapon total in the row above, and the refused
  // weapons don't lower it.
  EXPECT_EQ(value(*row(give, "Unique Variants")), "130");
  EXPECT_EQ(value(*row(give, "Search Weapons")), "/");
  EXPECT_EQ(labels(give).front(), "Search Weapons");
  EXPECT_EQ(labels(give).back(), "Weapons Found");
}

TEST_F(Pages, ACategoryLinkOpensItsWeapons) {
  ui::Menu& give = built("give_weapons");
  const ui::Row* knives = row(give, "Knives & Blades");
  ASSERT_NE(knives, nullptr);
  ASSERT_TRUE(knives->enterAction || knives->action);
  // Running the link's actions stores which category was picked. One page, weapon_category, serves
  // all of them, so it has to be built after this step to get the right title and rows.
  onGame([&] {
    if (knives->action) knives->action();
    if (knives->enterAction) knives->enterAction();
  });
  ui::Menu& cat = built("weapon_category");
  EXPECT_EQ(cat.title, "Knives & Blades");
  ASSERT_EQ(cat.rows.size(), 12u);
  EXPECT_EQ(cat.rows[0].label, "Bushcraft Knife");
  EXPECT_EQ(cat.rows[0].help, "Into your hands with full ammo.");
}

TEST_F(Pages, RowTextsOfTheTable) {
  onGame([] { weapons::buildCatalogue(); });
  const weapons::Weapon* duke = nullptr;
  const weapons::Weapon* hidden = nullptr;
  const weapons::Weapon* flash = nullptr;
  for (const weapons::Weapon& w : weapons::catalogue().weapons) {
    if (w.hash == 0x63701876) duke = &w;
    if (w.hash == 0x117C38E9) hidden = &w;
    if (w.hash == 0x82ACE2D4) flash = &w;
  }
  // The pointers lead into the catalogue and are used below without further checks, so the test
  // stops here if one wasn't found.
  ASSERT_TRUE(duke && hidden && flash);
  EXPECT_EQ(weapons::rowHelp(*duke),
            "Heavy Pistol, .45 Cal, Semi-Auto, Duke. Timeless American classic with extra stopping power, "
            "manufactured by Duke.");
  EXPECT_EQ(weapons::rowHelp(*flash), "Non-lethal explosive that briefly blinds enemies.");
  EXPECT_EQ(weapons::rowHelp(*hidden), "In the game's files with no name and no shop: it may do little or nothing in your hands.");
  // A page of its own keeps the test to a single row, apart from the rows of the registered pages.
  ui::Menu& page = ui::page(ui::addPage("Test", "wcat_test"));
  onGame([&] { weapons::addWeaponRow(page, *duke); });
  ASSERT_EQ(page.rows.size(), 1u);
  EXPECT_EQ(value(page.rows[0]), "Heavy Pistol");
  ASSERT_TRUE(page.rows[0].thing);
  // The kind and key are what the favourites use to find the weapon again: the key is the hash in
  // hex, which the "weapon" kind turns back into a row.
  EXPECT_EQ(page.rows[0].thing->kind, "weapon");
  EXPECT_EQ(page.rows[0].thing->key, "63701876");
}

TEST_F(Pages, TheMetalDetectorRowGivesNothing) {
  onGame([] { weapons::buildCatalogue(); });
  ui::Menu& page = ui::page(ui::addPage("Test", "wcat_test"));
  onGame([&] { weapons::addWeaponRow(page, *weapons::find(weapons::kMetalDetector)); });
  ASSERT_EQ(page.rows.size(), 1u);
  // An information row has no action, so choosing it can't start a give.
  EXPECT_EQ(page.rows[0].type, ui::RowType::Info);
  EXPECT_EQ(page.rows[0].availability, 1);
  EXPECT_FALSE(page.rows[0].action);
  EXPECT_FALSE(jobs::busy());
}

TEST_F(Pages, VariantRowsAndTheirPages) {
  int count = -1;
  int32_t page = -1;
  // Fills the shared variants page for this weapon and returns its index; the number of variants
  // comes back through the second argument.
  onGame([&] { page = weapons::variantsOf(0x63701876, &count); });
  EXPECT_EQ(count, 9);
  EXPECT_EQ(page, ui::findPage("weapon_variants_of"));
  ui::Menu& of = built("weapon_variants_of");
  EXPECT_EQ(of.title, "Duke 1922");
  ASSERT_EQ(of.rows.size(), 9u);
  EXPECT_EQ(of.rows[0].label, "The Silver 1922");
  EXPECT_EQ(of.rows[0].help, "A unique variant exclusive to Big Shots. Gives the Duke 1922 and fits its part.");
  EXPECT_EQ(value(of.rows[0]), "Shop Exclusive");
  EXPECT_EQ(of.rows[0].thing->kind, "weapon_variant");
  EXPECT_EQ(of.rows[0].thing->key, "0094BE96");
  EXPECT_EQ(of.rows[1].help,
            "Named for who carries it in the story: a person, a gang or an agency. Gives the Duke 1922 and fits its part.");
  EXPECT_EQ(value(of.rows[1]), "Named");
  // A weapon without variants: an empty page under its name.
  onGame([&] { weapons::variantsOf(0x29E48687, &count); });
  EXPECT_EQ(count, 1);  // the Baseball Bat has one
  // The page last held the nine rows of the Duke 1922. Built for a weapon without variants, it
  // must show the new title and none of the old rows.
  onGame([&] { weapons::variantsOf(0x304358ED, &count); });  // the Baton none
  EXPECT_EQ(count, 0);
  ui::Menu& none = built("weapon_variants_of");
  EXPECT_EQ(none.title, "Baton");
  EXPECT_TRUE(none.rows.empty());
  ui::Menu& all = built("weapon_variants");
  ASSERT_FALSE(all.rows.empty());
  EXPECT_EQ(all.rows[0].label, "Duke 1922");
  EXPECT_EQ(value(all.rows[0]), "9");
  // rfind with position 0 checks that the help starts with this text, so the rest of the list may
  // change freely.
  EXPECT_EQ(all.rows[0].help.rfind("The Silver 1922, Brainwasher 1922, ", 0), 0u);
}

TEST_F(Pages, MakersSortedAndAMakersPageHasItsVariants) {
  ui::Menu& makers = built("weapon_makers");
  ASSERT_FALSE(makers.rows.empty());
  EXPECT_EQ(makers.rows[0].label, "Armurerie de Belgique");
  const ui::Row* girardi = row(makers, "Girardi");
  ASSERT_NE(girardi, nullptr);
  // The number counts the maker's weapons without the variants: five weapons fill rows 0 to 4 of
  // the page, and the first variant is row 5.
  EXPECT_EQ(value(*girardi), "5");
  onGame([&] {
    if (girardi->action) girardi->action();
    if (girardi->enterAction) girardi->enterAction();
  });
  ui::Menu& maker = built("weapon_maker");
  EXPECT_EQ(maker.title, "Girardi");
  std::vector<std::string> l = labels(maker);
  // Rows 0 and 5 are read next, so at least six must exist.
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "Girardi ES9");
  EXPECT_EQ(l[5], "Sand Storm ES9");  // the variants follow the weapons
}

// The query is matched as one piece, ignoring case, with weapons listed before variants. "ES1"
// finds both ES18 rows but not the ES9. "es18 girardi" finds nothing, as its words aren't looked
// up one by one, and a query of blanks gives no rows instead of the whole catalogue.
TEST_F(Pages, SearchAllFindsWeaponsAndVariantsByOneSubstring) {
  const search::Source* source = nullptr;
  for (const search::Source& s : search::sources())
    if (s.name == "Weapons") source = &s;
  // The source is found by its name among all the registered ones, so a renamed or unregistered
  // source stops the test before the pointer is used.
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->inEverything);
  struct Case {
    const char* query;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"ES1", {"Girardi ES18", "The Guardian ES18"}},
      {"girardi es", {"Girardi ES9", "Girardi ES18"}},
      {"  ", {}},
      {"es18 girardi", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    ui::Menu page;
    onGame([&] { source->fill(page, c.query); });
    EXPECT_EQ(labels(page), c.labels);
  }
}

// A key is a hash in hex, in either case. Valid hex for no known weapon, text that isn't hex and
// an empty key are all turned down. The two kinds don't share keys: the Duke 1922's own hash is
// refused as a variant.
TEST_F(Pages, FavouriteKeysInEitherCase) {
  const favorites::Kind* weapon = favorites::findKind("weapon");
  const favorites::Kind* variant = favorites::findKind("weapon_variant");
  ASSERT_TRUE(weapon && variant);
  struct Case {
    const favorites::Kind* kind;
    const char* key;
    const char* label;  // null: not shown
  };
  const Case cases[] = {{weapon, "b46f4efe", "Girardi ES18"}, {weapon, "B46F4EFE", "Girardi ES18"},
                        {weapon, "0000BEEF", nullptr},        {weapon, "zz", nullptr},
                        {weapon, "", nullptr},                {variant, "ab657cd9", "The Guardian ES18"},
                        {variant, "63701876", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ui::Menu page;
    bool shown = false;
    onGame([&] { shown = c.kind->addRow(page, c.key); });
    // The return value and the rows have to agree: a refused key gives false and leaves the page
    // empty.
    EXPECT_EQ(shown, c.label != nullptr);
    if (c.label) {
      ASSERT_EQ(page.rows.size(), 1u);
      EXPECT_EQ(page.rows[0].label, c.label);
    } else {
      EXPECT_TRUE(page.rows.empty());
    }
  }
}
