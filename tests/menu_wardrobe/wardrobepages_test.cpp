// The Wardrobe's pages built over the stand-in's wardrobe: the page tree, the
// root page for Jason and for another model, category links per body, the
// Category page's rows and filter, Wearing Now, and the Body Layers page and
// its jobs.
#include <gtest/gtest.h>

#include <algorithm>

#include "body/shapepages.h"
#include "core/custody.h"
#include "core/files.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/story.h"
#include "menu_fixture.h"
#include "services/remember.h"
#include "services/settings.h"
#include "peds_fixture.h"
#include "testgame/clothing.h"
#include "testgame/entities.h"
#include "testgame/world_custody.h"
#include "ui/menu.h"
#include "spawner/spawnbyhash.h"
#include "wardrobe/bodylayers.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/layerspage.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfit.h"
#include "wardrobe/pages.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/piecechange.h"
#include "wardrobe/pieces.h"
#include "wardrobe/requests.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
// Pieces and categories are named by string throughout and turned into the hash the wardrobe code
// compares, so a mistyped name gives another hash, not a build error.
uint32_t h(const char* name) { return util::joaat(name); }
::world::Entity w(const game::Entity& e) { return {e.a, e.b}; }
// A model that is neither Jason nor Lucia, used wherever a test needs another ped. In the look
// file it is written with sixteen digits, as 0000000000001111.
constexpr uint64_t kModel = 0x1111;
constexpr uint64_t kJason = custody::kJasonModel;

// Gives each test newly registered pages over reset wardrobe state. Both ends reset, because the
// pages, records and settings outlive a single test.
struct Pages : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    ui::resetPages();
    wardrobe::resetPages();
    bodyshape::resetPagesForTests();
    wardrobe::clearPedRecords();
    wardrobe::resetUndress();
    wardrobe::resetStoryWardrobe();
    wardrobe::resetBodyLayers();
    wardrobe::resetPieceChange();
    wardrobe::clothingTargetRecord() = wardrobe::ClothingTarget{};
    // Has to be emptied before registerPages below: making the pages reads the kept-off layers
    // from this file, so lines left in it would show up as layers in the next test.
    dataFile(L"body_layers.ini", "");
    // With "1" the pages read Jason's wardrobe. Tests switch to "0" for the case with no wardrobe,
    // and to "2" for Lucia.
    setting("inv-wardrobes", "1");
    worldtest::onGame([] { wardrobe::registerPages(); });
  }
  void TearDown() override {
    // Jobs still queued run to the end first, while the player and the entities they may point at
    // exist. Resetting the world before this would leave them working on entities that are gone.
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
    // The accessor returns a reference to state that outlasts the test. The Lucia part of
    // CategoryLinksPerBody sets it to 2, and without this the next test would build her pages.
    wardrobe::characterOverride() = 0;
    setting("inv-wardrobes", "0");
    dataFile(L"body_layers.ini", "");
    ::world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    ui::resetPages();
    wardrobe::resetPages();
    Fixture::TearDown();
  }
};

// The text of one row, copied out so that it stays valid after the next build clears the page's
// rows. The key is what favorites and bindings find the row by, and it can differ from the label.
struct Shown {
  std::string label, help, value, key;
};

// Wear by Hash asks the Spawn by Hash area for its page (made when no page
// of the menu made it first) and opens it on Clothing & Accessory.
TEST_F(Pages, WearByHashLinksToTheSpawnByHashPageThatAreaGives) {
  spawnByHash::resetForTests();
  // findPage gives a negative number for an unknown id. This proves the page is made by the link
  // built below and not left by an earlier test.
  ASSERT_LT(ui::findPage("spawn_by_hash"), 0) << "no page made it before";
  ui::Menu m;
  worldtest::onGame([&] { wardrobe::buildClothingPage(m); });
  // Points into m.rows, so the menu must not be rebuilt while the link is in use.
  const ui::Row* link = nullptr;
  for (const ui::Row& r : m.rows)
    if (r.label == "Wear by Hash") link = &r;
  ASSERT_NE(link, nullptr);
  ASSERT_GE(link->targetPage, 0);
  EXPECT_EQ(ui::page(link->targetPage).id, "spawn_by_hash");
  // Asking the area to register again has to give the same index, which shows that the link did
  // not make a second page with the same id.
  EXPECT_EQ(link->targetPage, spawnByHash::registerPages()) << "the area's own page";
  // The type is checked after the action because opening the link may be what selects it; a link
  // without an action is allowed as long as the index ends up at 4.
  if (link->action) worldtest::onGame([&] { link->action(); });
  EXPECT_EQ(spawnByHash::typeIndex(), 4) << "Clothing & Accessory";
  spawnByHash::resetForTests();
}
// Builds a registered page the way the menu would and returns copies of its rows. A missing page
// fails the ASSERT, but that leaves only the lambda: the caller goes on with an empty list, so
// tests that index into the result check its size first.
std::vector<Shown> build(const char* id, std::function<void(ui::Menu&)> prepare = nullptr) {
  std::vector<Shown> out;
  worldtest::onGame([&] {
    const int32_t p = ui::findPage(id);
    ASSERT_GE(p, 0) << id;
    ui::Menu& m = ui::page(p);
    // Only the rows are cleared. The filter stays on the page from one build to the next, which is
    // why the callers' prepare functions clear it themselves.
    m.rows.clear();
    // Runs before the builder, since the builder reads the category and filter set here. Setting
    // them afterwards would affect only the following build.
    if (prepare) prepare(m);
    m.builder(m);
    for (const ui::Row& r : m.rows) out.push_back({r.label, r.help, ui::Row::valueText(r), r.key});
  });
  return out;
}
std::vector<std::string> labels(const std::vector<Shown>& rows) {
  std::vector<std::string> out;
  for (const Shown& r : rows) out.push_back(r.label);
  return out;
}
// Returns the first row with the label, or null. The pointer is into the caller's list, so it
// lasts only as long as that list does.
const Shown* row(const std::vector<Shown>& rows, const std::string& label) {
  for (const Shown& r : rows)
    if (r.label == label) return &r;
  return nullptr;
}
// A row of a temporary list would be freed before it is read.
const Shown* row(std::vector<Shown>&&, const std::string&) = delete;
// Can take a temporary list although row refuses one: here the parameter has a name, and the
// pointer is compared with null before the list is freed.
bool has(const std::vector<Shown>& rows, const std::string& label) { return row(rows, label) != nullptr; }
// Writes a piece's key in the form of the body_layers.ini value: sixteen hex digits, eight hex
// digits, then a decimal variant. For example 0x12, 0x3 and 1 give "0000000000000012 00000003 1".
std::string keyText(uint64_t key, uint32_t extra, int variant) {
  return util::format("%016llX %08X %d", (unsigned long long)key, (unsigned)extra, variant);
}

// Works from the hash alone, so no fixture is needed. "proxy" and "alt" come off the front, a
// plain name stays as it is, and a hash with no known name comes back as its eight hex digits.
TEST(BaseCategoryName, PrefixesOff) {
  EXPECT_EQ(wardrobe::baseCategoryName(h("proxyheads")), "heads");
  EXPECT_EQ(wardrobe::baseCategoryName(h("altbasetops")), "basetops");
  EXPECT_EQ(wardrobe::baseCategoryName(h("hats")), "hats");
  EXPECT_EQ(wardrobe::baseCategoryName(0x12345678), "12345678");
}

TEST_F(Pages, TheTree) {
  const char* const ids[] = {"wardrobe",        "wardrobe_clothing",     "wardrobe_body",
                             "wardrobe_category", "wardrobe_wearing",    "wardrobe_outfits",
                             "wardrobe_outfits_save", "wardrobe_outfits_delete", "wardrobe_layers"};
  // Starting at -1 makes the one comparison do two jobs: a page that was not found also gives a
  // negative index and fails, and each later page must have a higher index than the one before.
  int32_t last = -1;
  for (const char* id : ids) {
    const int32_t p = ui::findPage(id);
    EXPECT_GT(p, last) << id << " in order";
    last = p;
  }
  EXPECT_FALSE(ui::page(ui::findPage("wardrobe_layers")).remember);
  EXPECT_TRUE(ui::page(ui::findPage("wardrobe_wearing")).remember);
  int32_t again = -1;
  // The fixture has registered the pages already, so this second call must return the existing
  // root page.
  worldtest::onGame([&] { again = wardrobe::registerPages(); });
  EXPECT_EQ(again, ui::findPage("wardrobe")) << "created once";
}

TEST_F(Pages, KeptOffLayersReadAtCreation) {
  // One line per kept-off layer: model and item joined by a dot, then the category hash, the two
  // parts of the key, the variant and a last number. The key "0 0 -1" stands for a layer without
  // one.
  dataFile(L"body_layers.ini", util::format("%016llX.0000000B = %08X 0 0 -1 0\n", (unsigned long long)kJason,
                                            (unsigned)h("brows")));
  // The fixture registered the pages while the file was empty. They have to be forgotten here, or
  // the next registration would find them made and not read the file.
  ui::resetPages();
  wardrobe::resetPages();
  bodyshape::resetPagesForTests();
  // Checks that the list is still empty with the file already written, so the entry found
  // afterwards can only come from registerPages.
  EXPECT_TRUE(wardrobe::keptBodyLayers().empty());
  worldtest::onGame([] { wardrobe::registerPages(); });
  ASSERT_EQ(wardrobe::keptBodyLayers().size(), 1u);
  EXPECT_EQ(wardrobe::keptBodyLayers()[0].item, 0x0Bu);
}

TEST_F(Pages, TheRootPageOnJason) {
  const std::vector<Shown> rows = build("wardrobe");
  // The whole list is compared, so a row added, dropped or moved on the root page must be changed
  // here as well.
  const std::vector<std::string> want = {
      "Character",   "Wearing Now", "Take Off Everything", "Stay Undressed",       "Put Clothes Back",
      "Clothing",    "Hair & Body", "Body Layers",         "Character Looks",      "Body Shape", "Outfits",
      "Restore Story Outfit", "Restore Character (Failsafe)", "Wardrobe Items Only", "Both Genders",
      "Items Owned", "Note",        "Catalog"};
  EXPECT_EQ(labels(rows), want);
  EXPECT_EQ(row(rows, "Items Owned")->value, "6") << "six pieces; the body item isn't counted";
  EXPECT_EQ(row(rows, "Catalog")->value, util::format("%d items", (int)wardrobe::catalogueSize()));
  // Without a wardrobe the status row leads and the count is "-".
  setting("inv-wardrobes", "0");
  const std::vector<Shown> none = build("wardrobe");
  ASSERT_FALSE(none.empty());
  EXPECT_EQ(none[0].label, "Wardrobe");
  EXPECT_EQ(none[0].value, "unavailable");
  EXPECT_EQ(row(none, "Items Owned")->value, "-");
}

// Playing as another model: the Clothing page for any ped, on the player.
TEST_F(Pages, TheRootPageAsAnotherModel) {
  bool changed = false;
  onGameLong([&] { changed = game::changeModel(kModel); });
  ASSERT_TRUE(changed);
  // Left over from the page's use on some other target. Building the root page must put the mode
  // back to 0, so that the clothing rows act on the player.
  wardrobe::clothingTargetRecord().mode = 1;
  const std::vector<Shown> rows = build("wardrobe");
  EXPECT_EQ(wardrobe::clothingTargetRecord().mode, 0);
  // The expected labels come from the ped page's own builder and not from a fixed list, so the
  // test holds when rows are added to that page.
  ui::Menu direct;
  worldtest::onGame([&] { wardrobe::buildPedClothingPage(direct); });
  std::vector<std::string> want;
  for (const ui::Row& r : direct.rows) want.push_back(r.label);
  EXPECT_EQ(labels(rows), want);
  EXPECT_EQ(row(rows, "Items Owned"), nullptr) << "no story rows";
}

// The story wardrobe's Both Genders and the one of the Clothing page for any
// ped (on the Wardrobe page while the player is another model) are two
// options with two keys: the old key stays the story wardrobe's, and a
// restore while the player is another model leaves the ped page's alone.
TEST_F(Pages, EachBothGendersHasItsOwnRememberKey) {
  // Builds the page before asking for keys, because there is one key per row and the array is
  // sized from the rows. A missing row gives "(no row)", which shows up plainly in the failure
  // text.
  const auto keyOfBothGenders = [](const char* id) {
    std::string key = "(no row)";
    worldtest::onGame([&] {
      const int32_t p = ui::findPage(id);
      ui::buildPage(p);
      std::vector<std::string> keys(ui::page(p).rows.size());
      remember::pageKeys(p, keys.data(), keys.size());
      for (size_t i = 0; i < keys.size(); ++i)
        if (ui::page(p).rows[i].label == "Both Genders") key = keys[i];
    });
    return key;
  };
  EXPECT_EQ(keyOfBothGenders("wardrobe"), "wardrobe.Both Genders") << "Jason: the story wardrobe's";
  // A value saved under the story wardrobe's key while the option was on. It must not reach the
  // ped page, though that page is what "wardrobe" shows for another model.
  util::writeFileNow(settings::iniPath(), "remember_options=1\nremember.wardrobe.Both Genders=1\n");
  bool changed = false;
  onGameLong([&] { changed = game::changeModel(kModel); });
  ASSERT_TRUE(changed);
  EXPECT_EQ(keyOfBothGenders("wardrobe"), "wardrobe_ped.Both Genders") << "another model: the ped page's";
  worldtest::onGame([] { wardrobe::pedClothingPage(); });
  EXPECT_EQ(keyOfBothGenders("wardrobe_ped"), "wardrobe_ped.Both Genders");
  // Drops what is held in memory, so that load takes its values from the file written above.
  remember::resetRemember();
  remember::load();
  remember::walkAllPages();
  // The clock is passed in, so the restore gets 5.5 units of time without the test having to wait.
  worldtest::onGame([] {
    remember::tick(100.0);
    remember::tick(105.5);
  });
  EXPECT_FALSE(wardrobe::showEveryPiece()) << "the story wardrobe's value is not the ped page's";
  EXPECT_FALSE(wardrobe::bothGenders());
  // Both are references to lasting options. If the checks above fail, this still keeps a value of
  // true out of the tests that follow.
  wardrobe::showEveryPiece() = wardrobe::bothGenders() = false;
  remember::resetRemember();
  // The saved option would otherwise be there for the next test that loads the settings file.
  DeleteFileW(settings::iniPath().c_str());
}

// Links per body: Jason sees men's and either pieces, Lucia women's and
// either; Wardrobe Items Only leaves the categories with entries.
TEST_F(Pages, CategoryLinksPerBody) {
  struct Link {
    const char* label;
    const char* value;
  };
  // Picks out the category links by a phrase in their help text, so other rows on the page are
  // ignored. Each becomes "label=value", as in "Shirts=2", and the order counts too.
  const auto check = [](const std::vector<Shown>& rows, const std::vector<Link>& want, const char* what) {
    std::vector<std::string> got;
    for (const Shown& r : rows)
      if (r.help.find(" in the wardrobe. Wearing: ") != std::string::npos) got.push_back(r.label + "=" + r.value);
    std::vector<std::string> expected;
    for (const Link& l : want) expected.push_back(std::string(l.label) + "=" + l.value);
    EXPECT_EQ(got, expected) << what;
  };
  check(build("wardrobe_clothing"),
        {{"Shirts", "2"}, {"Jackets & Blazers", "1"}, {"Base Layer Tops", "1"}, {"Pants", "2"}, {"Footwear", "1"},
         {"Headwear", "1"}, {"Eyewear", "1"}, {"Watches & Wristwear", "1"}},
        "Jason");
  const std::vector<Shown> clothing = build("wardrobe_clothing");
  const Shown* shirts = row(clothing, "Shirts");
  ASSERT_NE(shirts, nullptr);
  EXPECT_EQ(shirts->help, "2 items, 1 in the wardrobe. Wearing: Test Shirt (Black)");
  // Counts drop to what the wardrobe holds: Shirts goes from 2 to 1, since one of the two shirts
  // is only in the catalog. Categories left with none, such as Eyewear, lose their link.
  wardrobe::wardrobeItemsOnly() = true;
  check(build("wardrobe_clothing"),
        {{"Shirts", "1"}, {"Jackets & Blazers", "1"}, {"Pants", "1"}, {"Footwear", "1"}, {"Headwear", "1"}},
        "Jason, wardrobe items only");
  // Has to be switched off before the next check, which counts every fitting piece again.
  wardrobe::wardrobeItemsOnly() = false;
  // The tattoo fits either body only where the game has it for the body: not here.
  check(build("wardrobe_body"), {{"Hairstyles", "1"}, {"Piercings & Earrings", "1"}}, "Jason's hair and body");
  setting("inv-wardrobes", "2");
  wardrobe::characterOverride() = 2;
  // The labels depend on the body as well as the counts: the category that reads "Shirts" for
  // Jason is "Shirts & Blouses" for Lucia.
  check(build("wardrobe_clothing"),
        {{"Shirts & Blouses", "1"}, {"Jackets, Blazers & Shrugs", "1"}, {"Bras, Bikini Tops & Sports Bras", "1"},
         {"Dresses, Rompers & Jumpsuits", "1"}, {"Pants", "2"}, {"Footwear", "1"}, {"Headwear", "1"}, {"Eyewear", "1"},
         {"Watches & Wristwear", "1"}},
        "Lucia");
}

// Row keys are the English text in every language: a favorite or binding of
// a category link or of its page's search row made in English finds it there.
TEST_F(Pages, RowKeysAreTheEnglishTextInEveryLanguage) {
  // Puts English back from its destructor, so the German table is removed even when an ASSERT
  // returns from the test early.
  struct Restore {
    ~Restore() { i18n::setTable("en-US", {}); }
  } restore;
  // Two kinds of entry are used: a category name is found by a name key, other text by a key made
  // from the English text. The search row needs both, and puts "Hemden" into "In %s suchen".
  i18n::setTable("de-DE", {{"name.category.Shirts", "Hemden"}, {i18n::textKey("Search in %s"), "In %s suchen"}});
  const std::vector<Shown> links = build("wardrobe_clothing");
  const Shown* shirts = row(links, "Hemden");
  ASSERT_NE(shirts, nullptr);
  EXPECT_EQ(shirts->key, "Shirts");
  const std::vector<Shown> page = build("wardrobe_category", [](ui::Menu& m) {
    // Category 1 is Shirts.
    wardrobe::currentCategory() = 1;
    m.filter.clear();
  });
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page[0].label, "In Hemden suchen");
  EXPECT_EQ(page[0].key, "Search in Shirts");
}

TEST_F(Pages, TheCategoryPage) {
  const auto shirts = [](ui::Menu& m) {
    wardrobe::currentCategory() = 1;
    m.filter.clear();
  };
  std::vector<Shown> rows = build("wardrobe_category", shirts);
  ASSERT_EQ(labels(rows), (std::vector<std::string>{"Search in Shirts", "Test Shirt (Black)", "Test Shirt B (White)"}));
  EXPECT_EQ(rows[1].value, "Wearing");
  EXPECT_EQ(rows[1].help, "Wearing it now (select to take it off). Item 0x" +
                              util::format("%08X", (unsigned)h("tg_shirts_a")) + ".");
  // The second shirt is in the catalog but not in the wardrobe, so the row offers to add it.
  // Selecting it would both add it and put it on.
  EXPECT_EQ(rows[2].value, "Add");
  EXPECT_EQ(rows[2].help, "Not in the wardrobe yet: select to add it and put it on. Item 0x" +
                              util::format("%08X", (unsigned)h("tg_shirts_b")) + ". Men's.");
  // A filter that matches nothing leaves the two search rows.
  rows = build("wardrobe_category", [&](ui::Menu& m) {
    shirts(m);
    // Clear Search must stay when nothing matches, or the user would have no row for getting the
    // list back.
    m.filter = "ZZZ";
  });
  EXPECT_EQ(labels(rows), (std::vector<std::string>{"Search in Shirts", "Clear Search"}));
  rows = build("wardrobe_category", [&](ui::Menu& m) {
    shirts(m);
    // The label has "White", so a match shows that the filter ignores case.
    m.filter = "WHITE";
  });
  EXPECT_EQ(labels(rows), (std::vector<std::string>{"Search in Shirts", "Clear Search", "Test Shirt B (White)"}));
  // Outside 0 to 42: an empty page.
  EXPECT_TRUE(build("wardrobe_category", [](ui::Menu&) { wardrobe::currentCategory() = 43; }).empty());
}

// A women's piece on Jason: put on through his wardrobe, then listed and
// counted in its category though Both Genders is off, tagged.
TEST_F(Pages, AWomensPieceJasonWears) {
  const game::Entity me = worldtest::me();
  const auto dresses = [](ui::Menu& m) {
    wardrobe::currentCategory() = 8;
    m.filter.clear();
  };
  // Both Genders is off and he wears no dress yet, so the women's pieces are left out here and the
  // category has no link on the clothing page.
  EXPECT_TRUE(build("wardrobe_category", dresses).size() == 1) << "only the search row";
  EXPECT_FALSE(has(build("wardrobe_clothing"), "Dresses & Jumpsuits"));
  // Runs the change directly in place of queueing it, so the wardrobe already holds the dress when
  // the pages are built next.
  onGameLong([] { wardrobe::runPieceChange(h("tg_dress_a"), "Test Dress", true); });
  EXPECT_TRUE(worldtest::hasNotice("Jason: Test Dress"));
  const std::vector<Shown> rows = build("wardrobe_category", dresses);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].label, "Test Dress (Women's)");
  EXPECT_EQ(rows[1].value, "Wearing");
  // Kept in a variable because row returns a pointer into it and does not accept a temporary.
  const std::vector<Shown> clothing = build("wardrobe_clothing");
  const Shown* link = row(clothing, "Dresses & Jumpsuits");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->value, "1");
  // A live piece of the other gender: listed with the live row.
  worldtest::onGame([&] {
    wardrobe::readCharacterWardrobe();
    // Marks the dress by hand as put on live. The list must still have two rows: the piece is
    // shown once, with the help text for a live piece.
    wardrobe::pedRecord(me).added = {h("tg_dress_a")};
  });
  const std::vector<Shown> live = build("wardrobe_category", dresses);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[1].value, "Wearing");
  // Searching backwards from position 0 can match only at the very start, so this checks how the
  // help begins and leaves the rest of it free.
  EXPECT_EQ(live[1].help.rfind("Put on by Lumicade, not in the wardrobe", 0), 0u) << live[1].help;
}

TEST_F(Pages, WearingNow) {
  const game::Entity me = worldtest::me();
  std::vector<Shown> rows = build("wardrobe_wearing");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, "Character");
  EXPECT_EQ(rows[1].label, "Wearing");
  // The help text ends with the item's hash, so a search for the body item's digits finds it under
  // whatever label it might be listed.
  for (const Shown& r : rows) EXPECT_EQ(r.help.find("28B9713F"), std::string::npos) << "never the body item";
  const Shown* shirt = row(rows, "Test Shirt (Black)");
  ASSERT_NE(shirt, nullptr);
  EXPECT_EQ(shirt->value, "Shirts");
  // Nothing on, no wardrobe: the empty row, and the body's parts.
  setting("inv-wardrobes", "0");
  // Replaces everything on the ped with parts of the body itself. They must not count as worn
  // clothing, so Wearing is 0 and the three are summed up in the Body row.
  tgclothing::setPieces(w(me), {{h("tg_basetops_a"), h("basetops")}, {h("tg_basebottoms_a"), h("basebottoms")},
                                {h("tg_heads_a"), h("heads")}});
  rows = build("wardrobe_wearing");
  const Shown* empty = row(rows, "Wearing Now");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->value, "0");
  EXPECT_EQ(row(rows, "Wearing")->value, "0");
  const Shown* body = row(rows, "Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->value, "3 parts");
}

// Layers: brows worn twice are one row; a layer kept off Jason's model shows
// "Off" after the file is read again, and not on Lucia's.
TEST_F(Pages, BodyLayersListed) {
  const game::Entity me = worldtest::me();
  // Starts from what he wears, so the new pieces are added to an otherwise normal body.
  std::vector<tgclothing::Piece> pieces = tgclothing::worn(w(me));
  pieces.push_back({h("tg_brows_a"), h("brows")});
  pieces.push_back({h("tg_brows_a"), h("brows")});
  pieces.push_back({h("tg_shirts_b"), h("shirts")});  // clothing: never a layer
  tgclothing::setPieces(w(me), pieces);
  dataFile(L"body_layers.ini", util::format("%016llX.0000000B = %08X 0 0 -1 0\n", (unsigned long long)kJason,
                                            (unsigned)h("lashes")));
  // Needed because the fixture registered the pages while the file was empty, and building a page
  // does not replace this step.
  wardrobe::loadBodyLayers();
  std::vector<wardrobe::BodyLayer> layers, lucias;
  worldtest::onGame([&] {
    layers = wardrobe::bodyLayers(me);
    lucias = wardrobe::bodyLayers(pedOf(custody::kLuciaModel));
  });
  // Four candidates make two layers: the doubled brows count once, the shirt is clothing, and the
  // one from the file is added after the worn ones.
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].item, h("tg_brows_a"));
  EXPECT_TRUE(layers[0].worn);
  EXPECT_TRUE(layers[0].keyed);
  EXPECT_EQ(layers[1].item, 0x0Bu);
  EXPECT_FALSE(layers[1].worn);
  // Layers are kept off per model. The file line names Jason's, so the same item must not be
  // listed on Lucia's.
  EXPECT_TRUE(std::none_of(lucias.begin(), lucias.end(), [](const wardrobe::BodyLayer& l) { return l.item == 0x0B; }));
  const std::vector<Shown> rows = build("wardrobe_layers");
  // A layer has no name of its own in the list, so its label is made from the category and the
  // item's hash.
  const std::string brows = util::format("brows layer %08X", (unsigned)h("tg_brows_a"));
  EXPECT_EQ(labels(rows), (std::vector<std::string>{"Character", brows, "lashes layer 0000000B", "Put All Back", "Note"}));
  EXPECT_EQ(rows[0].value, "Jason");
  EXPECT_EQ(rows[1].value, "On");
  EXPECT_EQ(rows[2].value, "Off");
  EXPECT_EQ(rows[2].help, "Taken off by Lumicade and kept off. Select to put it back. Item 0x0000000B.");
}

TEST_F(Pages, BodyLayersUnavailableOrEmpty) {
  const game::Entity me = worldtest::me();
  // A body part and a piece of clothing, neither of which is a layer, so the page has to say that
  // there is nothing to list.
  tgclothing::setPieces(w(me), {{h("tg_basetops_a"), h("basetops")}, {h("tg_shirts_a"), h("shirts")}});
  std::vector<Shown> rows = build("wardrobe_layers");
  ASSERT_EQ(labels(rows), (std::vector<std::string>{"Character", "Body Layers"}));
  EXPECT_EQ(rows[1].help, "No layers to list on this body.");
  EXPECT_EQ(rows[1].value, "0");
  ::world::setPlayer(w(pedOf(kModel)));
  rows = build("wardrobe_layers");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].help, "Jason and Lucia only: play as one of them.");
  EXPECT_EQ(rows[0].value, "unavailable");
  // For another model the call gives its notice at once and queues no job, which the check on the
  // queue confirms.
  worldtest::onGame([] { wardrobe::putAllLayersBack(); });
  EXPECT_TRUE(worldtest::hasNotice("Body Layers: Jason and Lucia only"));
  EXPECT_EQ(jobs::queued(), 0u);
}

// Put All Back with two keyed layers and one without a key: two go on, the
// third leaves the kept-off list.
TEST_F(Pages, PutAllBack) {
  const game::Entity me = worldtest::me();
  metaped::Piece shirt, pants;
  // Fetches the real keys of two pieces he does not have on, so that the job has something it can
  // put on and the test can see it worn.
  worldtest::onGame([&] {
    metaped::itemKey(me, h("tg_shirts_b"), &shirt);
    metaped::itemKey(me, h("tg_pants_b"), &pants);
  });
  const std::string model = util::format("%016llX", (unsigned long long)kJason);
  // Two pieces with keys are filed under layer categories, and the third line has the empty key.
  // It is the line that can be dropped from the list but not put on.
  dataFile(L"body_layers.ini",
           model + util::format(".%08X = %08X ", (unsigned)h("tg_shirts_b"), (unsigned)h("brows")) +
               keyText(shirt.key, shirt.keyExtra, shirt.variant) + " 1\n" + model +
               util::format(".%08X = %08X ", (unsigned)h("tg_pants_b"), (unsigned)h("lashes")) +
               keyText(pants.key, pants.keyExtra, pants.variant) + " 1\n" + model +
               util::format(".0000000B = %08X 0 0 -1 0\n", (unsigned)h("lashes")));
  wardrobe::loadBodyLayers();
  ASSERT_EQ(wardrobe::keptBodyLayers().size(), 3u);
  worldtest::onGame([] { wardrobe::putAllLayersBack(); });
  // The call only queues the work; nothing is put on until the loop below runs the job.
  EXPECT_EQ(jobs::waitingNames(), std::vector<std::string>{"Putting back"});
  onGameLong([] {
    while (jobs::runNext()) {
    }
  });
  // The notice counts what went on, 2, against what was kept off, 3. The list is emptied of all
  // three, so the layer without a key is not tried again.
  EXPECT_TRUE(worldtest::hasNotice("Jason: 2 of 3 layers back on"));
  EXPECT_TRUE(wardrobe::keptBodyLayers().empty());
  EXPECT_TRUE(wears(me, h("tg_shirts_b")) && wears(me, h("tg_pants_b")));
}

TEST_F(Pages, OneLayerBack) {
  const game::Entity me = worldtest::me();
  dataFile(L"body_layers.ini", util::format("%016llX.0000000B = %08X 0 0 -1 0\n", (unsigned long long)kJason,
                                            (unsigned)h("lashes")));
  wardrobe::loadBodyLayers();
  // A copy, not a reference: running the job removes the entry from the kept-off list, and the
  // second run below still needs the layer.
  const wardrobe::BodyLayer layer = wardrobe::keptBodyLayers()[0];
  onGameLong([&] { wardrobe::runLayerBack(me, "Jason", layer, "Lashes"); });
  EXPECT_TRUE(worldtest::hasNotice(
      "Jason: Lashes can't be put back on its own: Put Clothes Back or a respawn brings it back"));
  // The layer leaves the list though it could not be put on. While it stayed there it would still
  // count as kept off, and a respawn is meant to bring it back.
  EXPECT_TRUE(wardrobe::keptBodyLayers().empty());
  // An entity that does not exist, as when the ped disappears between the selection and the job.
  onGameLong([&] { wardrobe::runLayerBack({0x7FFF, 0}, "Jason", layer, "Lashes"); });
  EXPECT_TRUE(worldtest::hasNotice("Jason is gone"));
}
// A known look is kept even when another learned look holds more of what is worn.
TEST_F(Pages, CaptureKeepsTheKnownLook) {
  const game::Entity ped = pedOf(kModel);
  tgclothing::setPieces(w(ped), {{0x0A, h("hats")}, {0x0B, h("masks")}, {0x0C, h("shades")}});
  // Look 1 holds two of the three worn pieces and look 2 holds all three, so judging by the number
  // of matches alone would pick look 2.
  dataFile(L"look_items.ini", "0000000000001111.1=0000000A,0000000B\n0000000000001111.2=0000000A,0000000B,0000000C\n");
  wardrobe::resetSavedNpcs();  // the looks of look_items.ini, learned in an earlier session
  wardrobe::Outfit best, known;
  worldtest::onGame([&] {
    best = wardrobe::captureOutfit(ped, true);
    // Records that look 1 was the one put on. From here the capture must trust the record over the
    // better match.
    wardrobe::pedRecord(ped).putOnLook = 1;
    known = wardrobe::captureOutfit(ped, true);
  });
  // Emptied before the checks, so the learned looks do not stay in the file for later tests.
  dataFile(L"look_items.ini", "");
  EXPECT_EQ(best.look, 2);
  EXPECT_TRUE(best.unsure.empty());
  EXPECT_EQ(known.look, 1);
  // Look 1 covers 0x0A and 0x0B. The remaining 0x0C has no key to save it by, so it is reported as
  // unsure and not silently lost.
  EXPECT_EQ(known.unsure, std::vector<uint32_t>{0x0C}) << "not in the look, and no key of its own";
  EXPECT_TRUE(known.keyed.empty());
}

// Only what comes off is captured: the body's own parts are never saved as pieces.
TEST_F(Pages, CaptureLeavesTheBodyOut) {
  const game::Entity ped = pedOf(kModel);
  // Two body parts and one shirt: only the shirt may end up in the outfit, or putting it on later
  // would treat parts of the body as clothes.
  tgclothing::setPieces(w(ped), {{h("tg_basetops_a"), h("basetops")}, {h("tg_heads_a"), h("heads")},
                                 {h("tg_shirts_a"), h("shirts")}});
  wardrobe::Outfit outfit;
  worldtest::onGame([&] { outfit = wardrobe::captureOutfit(ped, false); });
  ASSERT_EQ(outfit.keyed.size(), 1u);
  // The cast keeps the low 32 bits of the key, which for this test piece are the item's own hash,
  // enough to tell which piece was saved.
  EXPECT_EQ((uint32_t)outfit.keyed[0].key, h("tg_shirts_a"));
}
}  // namespace
