// Row references: made from the shown page and the selected row, resolved,
// and followed with goTo, on a small tree of pages.
#include <gtest/gtest.h>

#include "core/i18n.h"
#include "core/notices.h"
#include "hook_double.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace {

// Compares byPath too, so a reference that follows a path never equals one that finds its page by
// key, even with the same texts.
bool same(const ui::RowRef& a, const ui::RowRef& b) {
  return a.path == b.path && a.pageKey == b.pageKey && a.rowKey == b.rowKey && a.byPath == b.byPath;
}

// Shown when a comparison fails; a row on Deep reads "path[Sub;Deep;] deep / D1".
std::string text(const ui::RowRef& r) {
  std::string s = r.byPath ? "path[" : "key[";
  for (const auto& l : r.path) s += l + ";";
  return s + "] " + r.pageKey + " / " + r.rowKey;
}

class RowRefTest : public ::testing::Test {
 protected:
  int32_t main = -1, sub = -1, deep = -1, act = -1, gen = -1, shared1 = -1, shared2 = -1;
  int actionRuns = 0, deepRuns = 0;
  // Read by the Sub page's builder on each build, so clearing it removes the Deep link only once
  // that page is built again.
  bool hasDeep = true;

  void SetUp() override {
    ui::resetPages();
    ui::resetNavigation();
    ui::clearNotices();
    hookdouble::reset();
    i18n::setTable("en-US", {});
    ui::warningNotifications = true;
    main = ui::addPage("Main Menu", "main_menu");
    sub = ui::addPage("Sub", "sub");
    deep = ui::addPage("Deep", "deep");
    act = ui::addPage("Actioned", "act_page");
    gen = ui::addPage("Results", "results");
    shared1 = ui::addPage("Shared", "shared");
    shared2 = ui::addPage("Shared", "shared");
    // Rows in order: 0 Sub, 1 Actioned (a link with an action), 2 Top, 3 Blank (with an empty key)
    // and 4 Results.
    ui::page(main).builder = [this](ui::Menu& m) {
      m.addLink("Sub", sub, "", nullptr)
          .addLink("Actioned", act, "", [this] { ++actionRuns; })
          .addAction("Top", "", nullptr)
          .addAction("Blank", "", nullptr)
          .rowKey("")
          .addLink("Results", gen, "", nullptr);
    };
    ui::page(sub).builder = [this](ui::Menu& m) {
      if (hasDeep) m.addLink("Deep", deep, "", nullptr);
      m.addAction("S1", "", nullptr);
    };
    ui::page(deep).addAction("D1", "", [this] { ++deepRuns; });
    ui::page(act).addAction("A1", "", nullptr);
    // A row of a generated page gives no reference of its own, only one it carries in ref.
    ui::page(gen).generated = true;
    ui::page(gen).addAction("Hit", "", nullptr);
    // The first page with the key has a builder, the second none.
    ui::page(shared1).builder = [](ui::Menu& m) { m.addAction("X", "", nullptr); };
    ui::page(shared2).addAction("X", "", nullptr);
    ui::buildPage(main);
    ui::buildPage(sub);
  }
  // The builders and actions capture this, so the pages have to go before the fixture does.
  void TearDown() override {
    ui::warningNotifications = false;
    ui::resetPages();
    ui::resetNavigation();
  }
  static std::vector<std::string> notices() {
    std::vector<std::string> out;
    for (const auto& n : ui::noticeList()) out.push_back(n.text);
    return out;
  }
  // Opens the menu and follows links by selecting and activating them.
  void walk(std::initializer_list<const char*> labels) {
    // With no labels this only opens the menu. Each label is looked up on the page reached so far.
    // A failed ASSERT leaves only this helper, and the test goes on after it.
    ui::open();
    for (const char* l : labels) {
      const int32_t r = ui::findRow(ui::currentPage(), l);
      ASSERT_GE(r, 0) << l;
      ui::selectRow(r);
      ui::Row::activate(ui::page(ui::currentPage()).rows[(size_t)r]);
    }
  }
  // Moves the selection without activating the row, so nothing runs and the page stays the same.
  void select(const char* key) {
    const int32_t r = ui::findRow(ui::currentPage(), key);
    ASSERT_GE(r, 0) << key;
    ui::selectRow(r);
  }
};

// No link row leads to the main page, so there is nothing a reference to it could name. A row on
// it needs no links to be followed, hence the empty path.
TEST_F(RowRefTest, MainPageRowHasAnEmptyPathAndTheMainPageItselfNone) {
  walk({});
  ui::RowRef r;
  EXPECT_FALSE(ui::RowRef::fromCurrentPage(r));
  select("Top");
  ASSERT_TRUE(ui::RowRef::fromSelectedRow(r));
  EXPECT_TRUE(r.byPath);
  EXPECT_TRUE(r.path.empty());
  EXPECT_EQ(r.pageKey, "main_menu");
  EXPECT_EQ(r.rowKey, "Top");
  // The starting values are the opposite of what is expected, so a resolve that left an output
  // unwritten would fail the checks.
  int32_t row = -2;
  bool plain = false, through = true;
  EXPECT_EQ(ui::RowRef::resolve(r, &row, &plain, &through), main);
  EXPECT_EQ(row, ui::findRow(main, "Top"));
  EXPECT_TRUE(plain);
  EXPECT_FALSE(through);
}

TEST_F(RowRefTest, ReferencesFromThePageAndItsRows) {
  walk({"Sub", "Deep"});
  ui::RowRef page, row;
  ASSERT_TRUE(ui::RowRef::fromCurrentPage(page));
  // A page's reference is that of the link row on its parent: the path stops at Sub and the row
  // key is Deep. The row reference below has the full path and names D1 on the page itself.
  EXPECT_TRUE(same(page, ui::RowRef{{"Sub"}, "sub", "Deep", true})) << text(page);
  select("D1");
  ASSERT_TRUE(ui::RowRef::fromSelectedRow(row));
  EXPECT_TRUE(same(row, ui::RowRef{{"Sub", "Deep"}, "deep", "D1", true})) << text(row);
  // The page reference names the link row that opens the page.
  int32_t at = -1;
  EXPECT_EQ(ui::RowRef::resolve(page, &at), sub);
  EXPECT_EQ(at, 0);
}

TEST_F(RowRefTest, ARowStandingForAnotherGivesThatRowsReference) {
  walk({"Sub", "Deep"});
  select("D1");
  ui::RowRef original;
  ASSERT_TRUE(ui::RowRef::fromSelectedRow(original));
  // A favorites-like page: a generated page whose row carries the reference.
  const int32_t fav = ui::addPage("Favorites", "favorites");
  ui::page(fav).generated = true;
  ui::page(fav).addAction("D1", "", nullptr);
  // The row's own key and page are ignored once it carries a reference. Without ref, a row on a
  // generated page would give none.
  ui::page(fav).rows[0].ref = std::make_shared<ui::RowRef>(original);
  ui::openPage(fav);
  ui::selectRow(0);
  ui::RowRef fromFav;
  ASSERT_TRUE(ui::RowRef::fromSelectedRow(fromFav));
  EXPECT_TRUE(same(fromFav, original)) << text(fromFav);
}

TEST_F(RowRefTest, AnEmptyKeyOrAGeneratedPageGivesNone) {
  walk({});
  // An empty key can be looked up and selected, but it cannot be stored: a reference made from it
  // could not tell one keyless row from another.
  select("");
  ASSERT_EQ(ui::page(main).rows[(size_t)ui::selectedRow()].label, "Blank");
  ui::RowRef r;
  EXPECT_FALSE(ui::RowRef::fromSelectedRow(r));
  walk({"Results"});
  ASSERT_EQ(ui::currentPage(), gen);
  ui::selectRow(0);
  EXPECT_FALSE(ui::RowRef::fromSelectedRow(r));
  // The reference with an empty row key resolves to nothing.
  EXPECT_EQ(ui::RowRef::resolve(ui::RowRef{{}, "main_menu", "", true}), -1);
}

// Resolving only looks: it reports the link's action through plain = false and leaves actionRuns
// at 0. Following the reference activates the link, so the action runs once.
TEST_F(RowRefTest, APathThroughALinkWithAnActionIsNotPlainAndGoToRunsIt) {
  const ui::RowRef r{{"Actioned"}, "act_page", "A1", true};
  int32_t row = -1;
  bool plain = true, through = false;
  EXPECT_EQ(ui::RowRef::resolve(r, &row, &plain, &through), act);
  EXPECT_EQ(row, 0);
  EXPECT_FALSE(plain);
  EXPECT_TRUE(through);
  EXPECT_EQ(actionRuns, 0);
  EXPECT_TRUE(ui::RowRef::goTo(r, false));
  EXPECT_EQ(actionRuns, 1);
  EXPECT_TRUE(ui::isOpen());
  EXPECT_EQ(ui::currentPage(), act);
  EXPECT_EQ(ui::selectedRow(), 0);
  EXPECT_TRUE(ui::takeSnap());
  // The main page and Actioned: goTo opened the menu itself and left a stack that Back can walk.
  EXPECT_EQ(ui::navStack().size(), 2u);
}

// Nothing was opened beforehand. The stack of three is main, Sub and Deep, and the row runs after
// the last page is reached.
TEST_F(RowRefTest, GoToWithActivateRunsTheRow) {
  EXPECT_TRUE(ui::RowRef::goTo(ui::RowRef{{"Sub", "Deep"}, "deep", "D1", true}, true));
  EXPECT_EQ(deepRuns, 1);
  EXPECT_EQ(ui::currentPage(), deep);
  EXPECT_EQ(ui::navStack().size(), 3u);
}

// Both pages have the key and a row X, and the one with a builder was added first, so taking the
// first match would give shared1. A reference by key is not plain either, since no links lead the
// way.
TEST_F(RowRefTest, AKeySharedByTwoPagesResolvesOnTheOneWithoutBuilder) {
  const ui::RowRef r{{}, "shared", "X", false};
  int32_t row = -1;
  bool plain = true, through = false;
  EXPECT_EQ(ui::RowRef::resolve(r, &row, &plain, &through), shared2);
  EXPECT_EQ(row, 0);
  EXPECT_FALSE(plain);
  EXPECT_TRUE(through);
  EXPECT_TRUE(ui::RowRef::goTo(r, false));
  EXPECT_EQ(ui::currentPage(), shared2);
}

TEST_F(RowRefTest, AVanishedSecondLabelLeavesTheMenuOnThePageReached) {
  const ui::RowRef r{{"Sub", "Deep"}, "deep", "D1", true};
  EXPECT_EQ(ui::RowRef::resolve(r), deep);
  hasDeep = false;  // the sub page no longer builds the link
  // A page is built at most once per frame through buildPageOnce, so a new frame is needed before
  // the missing link can be noticed.
  ui::countUiFrame();
  EXPECT_EQ(ui::RowRef::resolve(r), -1);
  // Sub is followed and Deep is then not found. The row is not run although activation was asked
  // for, and the menu stays on Sub, where the path broke off.
  EXPECT_FALSE(ui::RowRef::goTo(r, true));
  EXPECT_TRUE(ui::isOpen());
  EXPECT_EQ(ui::currentPage(), sub);
  EXPECT_EQ(deepRuns, 0);
}

// Both links exist on the new main page but neither is followed. The experimental one leaves a
// notice, the one not in this build leaves none, and in both cases the menu stays on the main
// page.
TEST_F(RowRefTest, RefusedLinksOnTheWay) {
  ui::page(main).builder = [this](ui::Menu& m) {
    m.addLink("Sub", sub, "", nullptr).experimental().addLink("Deep", deep, "", nullptr).notInThisBuild();
  };
  ui::experimentalOptions = false;
  EXPECT_FALSE(ui::RowRef::goTo(ui::RowRef{{"Sub"}, "sub", "S1", true}, false));
  EXPECT_EQ(notices(), std::vector<std::string>{"Experimental options are off (Settings > Experimental Options)"});
  ui::clearNotices();
  EXPECT_FALSE(ui::RowRef::goTo(ui::RowRef{{"Deep"}, "deep", "D1", true}, false));
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(ui::currentPage(), main);
}

TEST_F(RowRefTest, APickThroughAReferenceThatCannotBeFoundStaysArmed) {
  const int32_t fav = ui::addPage("Favorites", "favorites");
  ui::page(fav).generated = true;
  ui::page(fav).addAction("D1", "", nullptr);
  ui::page(fav).rows[0].ref = std::make_shared<ui::RowRef>(ui::RowRef{{"Sub", "Deep"}, "deep", "D1", true});
  int picked = 0;
  int32_t pickedPage = -1;
  // The pick gets the page and row the reference resolves to, not those of the row that was
  // clicked, so pickedPage ends up as Deep and not Favorites.
  ui::pickRow([&](int32_t p, int32_t) { ++picked, pickedPage = p; });
  hasDeep = false;
  ui::countUiFrame();  // a new frame: the sub page builds again
  ui::pickAt(fav, 0);
  // A failed resolve neither calls the callback nor drops the pick, so the second pickAt works
  // without arming it again.
  EXPECT_EQ(picked, 0);
  EXPECT_TRUE(ui::isPickingRow());
  EXPECT_EQ(notices(), std::vector<std::string>{"Open that row's own page and pick it there"});
  hasDeep = true;
  ui::countUiFrame();
  ui::pickAt(fav, 0);
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(pickedPage, deep);
  EXPECT_FALSE(ui::isPickingRow());
}

}  // namespace

namespace {
// A key saved when a row's key was its translated text finds the row by the
// label it shows, in that language; a key match comes first.
TEST_F(RowRefTest, AKeySavedAsTranslatedTextFindsTheRowByItsLabel) {
  ui::Menu& m = ui::page(act);
  m.rows.clear();
  // "Outfit 1 tragen" is the label of row 0 and the key of row 1. Looking it up gives row 1,
  // because keys are tried before labels.
  m.addAction("Outfit 1 tragen", "", nullptr).rowKey("Wear Outfit 1");
  m.addAction("Other", "", nullptr).rowKey("Outfit 1 tragen");
  m.addAction("Wear Outfit 2", "", nullptr);
  // The key was taken from the text passed to addAction and stays "Wear Outfit 2", so after this
  // change the row is found by both texts.
  m.rows[2].label = "Outfit 2 tragen";
  m.addLink("Sub tragen", sub, "", nullptr).rowKey("Sub");
  const struct {
    const char* key;
    int32_t row;
  } cases[] = {{"Wear Outfit 1", 0}, {"Outfit 1 tragen", 1}, {"Outfit 2 tragen", 2}, {"Wear Outfit 2", 2},
               {"Outfit 3 tragen", -1}};
  for (const auto& c : cases) EXPECT_EQ(ui::findRow(act, c.key), c.row) << c.key;
  // Looking up link rows falls back to the label in the same way, so an old path made of
  // translated labels can still be followed.
  EXPECT_EQ(ui::findLinkRow(act, "Sub tragen"), 3);
  EXPECT_EQ(ui::findLinkRow(act, "Sub"), 3);
}
}  // namespace
