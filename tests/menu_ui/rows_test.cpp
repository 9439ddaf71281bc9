// Pages and rows, the navigation stack and row activation, in-process.
#include <gtest/gtest.h>

#include <functional>

#include "core/i18n.h"
#include "core/notices.h"
#include "hook_double.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace {

// Pages, navigation, notices and the translation table are global, so each test starts from a
// known state and has to add its own pages.
class RowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::resetPages();
    ui::resetNavigation();
    ui::clearNotices();
    hookdouble::reset();
    i18n::setTable("en-US", {});
    ui::warningNotifications = true;
  }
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
};

TEST_F(RowsTest, ValueTextPerKind) {
  int32_t i = 50, idx = 0, big = -1;
  float f = 0.5f;
  bool b = true;
  int32_t p = ui::addPage("T", "t");
  ui::Menu& m = ui::page(p);
  // A null format prints an int plainly and a float with two decimals. A list without options
  // shows "-", a toggle has no value text, and an info row or an action shows what its callback
  // returns.
  m.addInt("pct", &i, 0, 100, 1, "%d%%", "", nullptr)
      .addInt("plain", &i, 0, 100, 1, nullptr, "", nullptr)
      .addFloat("f", &f, 0, 1, 0.1f, nullptr, "", nullptr)
      .addList("empty", &idx, {}, "", nullptr)
      .addList("wrapped", &big, {"A", "B", "C"}, "", nullptr)
      .addToggle("tog", &b, "", nullptr)
      .addInfo("info", "", [] { return std::string("v"); })
      .addAction("act", "", nullptr)
      .value([] { return std::string("x"); });
  const std::vector<std::string> want = {"50%", "50", "0.50", "-", "A", "", "v", "x"};
  ASSERT_EQ(m.rows.size(), want.size());
  // -1 read as an unsigned 64-bit index: 2^64 - 1 modulo 3 is 0.
  for (size_t r = 0; r < want.size(); ++r) EXPECT_EQ(ui::Row::valueText(m.rows[r]), want[r]) << m.rows[r].key;
}

// Raw options are shown as given, except "None", which is still translated: "Red" stays "Red" on
// the first list and becomes "Rot" on the second.
TEST_F(RowsTest, RawOptionsStillTranslateNone) {
  i18n::setTable("de-DE", {{i18n::textKey("None"), "Keine"}, {i18n::textKey("Red"), "Rot"}});
  int32_t a = 0, c = 1;
  int32_t p = ui::addPage("T", "t");
  ui::page(p).addList("a", &a, {"None", "Red"}, "", nullptr).rawOptions().addList("c", &c, {"None", "Red"}, "",
                                                                                   nullptr);
  EXPECT_EQ(ui::Row::valueText(ui::page(p).rows[0]), "Keine");
  a = 1;
  EXPECT_EQ(ui::Row::valueText(ui::page(p).rows[0]), "Red");
  EXPECT_EQ(ui::Row::valueText(ui::page(p).rows[1]), "Rot");
}

// '|', '=', CR and LF each match a space on either side but not one another. "a|b" and "a=b" both
// equal "a b" yet differ from each other, so this comparison cannot be used to group or sort keys.
// Case and length count.
TEST_F(RowsTest, KeyEquals) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"a|b", "a b", true},   {"a=b", "a b", true},     {"a\rb", "a b", true}, {"a\nb", "a b", true},
      {"a b", "a|b", true},   {"a|b", "a=b", false},    {"ab", "ab ", false},  {"ab", "a", false},
      {"", "", true},         {"a_b", "a b", false},    {"X", "x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::keyEquals(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST_F(RowsTest, BuildersAndModifiers) {
  int32_t p = ui::addPage("Empty", "");
  // A modifier changes the last row added; on a page without rows it does nothing instead of
  // reaching for a row that is not there.
  ui::page(p).experimental().noRemember().rowKey("k");
  EXPECT_TRUE(ui::page(p).rows.empty());
  EXPECT_EQ(ui::pageKey(p), "Empty");
  // An index past the last page gives an empty key.
  EXPECT_EQ(ui::pageKey(5), "");
  i18n::setTable("de-DE", {{i18n::textKey("Speed"), "Tempo"}});
  ui::page(p).addAction("Speed", "", nullptr).rowKey("Speed Key").since("0.13.0").thing("vehicle", "adder");
  const ui::Row& r = ui::page(p).rows[0];
  EXPECT_EQ(r.label, "Tempo");
  EXPECT_EQ(r.key, "Speed Key");
  EXPECT_EQ(r.help, "");
  EXPECT_STREQ(r.since, "0.13.0");
  ASSERT_TRUE(r.thing);
  EXPECT_EQ(r.thing->kind, "vehicle");
  EXPECT_EQ(ui::findRow(p, "Speed Key"), 0);
  // The row is now known by "Speed Key" and shows "Tempo", so the text it was added with matches
  // neither its key nor its label.
  EXPECT_EQ(ui::findRow(p, "Speed"), -1);
}

// Both pages have the key "dup". The second wins because it has no builder, although the first was
// added earlier. "Dup" matches no key, so the search goes on to titles.
TEST_F(RowsTest, FindPagePrefersPagesWithoutBuilder) {
  int32_t a = ui::addPage("Dup", "dup");
  ui::page(a).builder = [](ui::Menu&) {};
  int32_t b = ui::addPage("Other", "dup");
  EXPECT_EQ(ui::findPage("dup"), b);
  EXPECT_EQ(ui::findPage("Dup"), a);  // by title
  EXPECT_EQ(ui::findPage("none"), -1);
}

TEST_F(RowsTest, BuildPageOnceOncePerFrameNeverWhileBuilding) {
  int builds = 0;
  int32_t p = ui::addPage("P", "p");
  ui::page(p).builder = [&](ui::Menu& m) {
    ++builds;
    // Without the guard against building a page that is being built, this call would recurse
    // without end.
    ui::buildPageOnce(p);  // a builder asking for its own page
    m.addAction("a", "", nullptr);
  };
  ui::countUiFrame();
  ui::buildPageOnce(p);
  ui::buildPageOnce(p);
  EXPECT_EQ(builds, 1);
  ui::countUiFrame();
  ui::buildPageOnce(p);
  EXPECT_EQ(builds, 2);
  // One row after two builds: the rows of the earlier build are cleared before the builder adds
  // new ones.
  EXPECT_EQ(ui::page(p).rows.size(), 1u);
}

// A step past a limit stops on it: 9 + 3 gives 10, 1 - 3 gives 0, and 0.95 + 0.1 gives 1. A list
// with noWrap stops at its ends as well, while the other goes from 2 to 0 and from 0 to 2.
TEST_F(RowsTest, AdjustLimits) {
  int32_t iv = 0;
  float fv = 0;
  int32_t lv = 0;
  int32_t p = ui::addPage("P", "p");
  ui::page(p)
      .addInt("int", &iv, 0, 10, 3, nullptr, "", nullptr)
      .addFloat("float", &fv, 0, 1, 0.1f, nullptr, "", nullptr)
      .addList("list", &lv, {"a", "b", "c"}, "", nullptr)
      .noWrap()
      .addList("wrap", &lv, {"a", "b", "c"}, "", nullptr);
  auto& rows = ui::page(p).rows;
  const struct {
    int row;
    float start;
    int delta;
    float want;
  } cases[] = {
      {0, 9, +1, 10}, {0, 10, +1, 10}, {0, 1, -1, 0}, {1, 0.95f, +1, 1}, {1, 0.04f, -1, 0}, {1, 0.3f, +1, 0.4f},
      {2, 2, +1, 2},  {2, 0, -1, 0},   {3, 2, +1, 0}, {3, 0, -1, 2},
  };
  for (const auto& c : cases) {
    // All three variables are set for every case, so nothing carries over from the one before;
    // both lists share lv.
    iv = (int32_t)c.start;
    fv = c.start;
    lv = (int32_t)c.start;
    ui::Row::adjust(rows[(size_t)c.row], c.delta);
    // Row 0 is the int, row 1 the float, and rows 2 and 3 are the lists.
    const float got = c.row == 0 ? (float)iv : c.row == 1 ? fv : (float)lv;
    EXPECT_NEAR(got, c.want, 1e-5) << rows[(size_t)c.row].key << " from " << c.start << " by " << c.delta;
  }
}

// A key binding can only step forward, so at the upper end it starts again from the bottom. That
// holds for the list with noWrap too; otherwise the key would be stuck on the last option.
TEST_F(RowsTest, KeyBindingWrapsToTheStart) {
  int32_t iv = 10, lv = 2, ev = 0;
  float fv = 1;
  int32_t p = ui::addPage("P", "p");
  ui::page(p)
      .addInt("Int", &iv, 0, 10, 3, nullptr, "", nullptr)
      .addFloat("Float", &fv, 0, 1, 0.1f, nullptr, "", nullptr)
      .addList("List", &lv, {"a", "b", "c"}, "", nullptr)
      .noWrap()
      .addList("Empty", &ev, {}, "", nullptr);
  EXPECT_TRUE(ui::runRow(p, 0));
  EXPECT_EQ(iv, 0);
  EXPECT_TRUE(ui::runRow(p, 1));
  EXPECT_FLOAT_EQ(fv, 0);
  EXPECT_TRUE(ui::runRow(p, 2));
  EXPECT_EQ(lv, 0);
  // An empty list has nothing to step through: the row counts as run, but the index stays 0 and no
  // notice is shown.
  EXPECT_TRUE(ui::runRow(p, 3));
  EXPECT_EQ(ev, 0);
  EXPECT_EQ(notices(), (std::vector<std::string>{"Int: 0", "Float: 0.00", "List: a"}));
  // A row index past the end is refused. None of these runs opened the menu, since changing a
  // value needs no page on screen.
  EXPECT_FALSE(ui::runRow(p, 9));
  EXPECT_FALSE(ui::isOpen());
}

TEST_F(RowsTest, Refusals) {
  bool on = false;
  int changes = 0;
  int32_t target = ui::addPage("Target", "target");
  int32_t p = ui::addPage("P", "p");
  // Rows in order: 0 Exp, 1 Gone, 2 Exp Link, 3 Gone Link. Each modifier marks the row added just
  // before it.
  ui::page(p)
      .addToggle("Exp", &on, "", [&] { ++changes; })
      .experimental()
      .addAction("Gone", "", [&] { ++changes; })
      .notInThisBuild()
      .addLink("Exp Link", target, "", nullptr)
      .experimental()
      .addLink("Gone Link", target, "", nullptr)
      .notInThisBuild();
  ui::experimentalOptions = false;
  auto& rows = ui::page(p).rows;
  ui::Row::activate(rows[0]);
  ui::Row::adjust(rows[0], -1);
  ui::Row::activate(rows[1]);
  EXPECT_FALSE(on);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(notices(), (std::vector<std::string>{"Experimental options are off (Settings > Experimental Options)",
                                                 "Gone: not available in this game build"}));
  // Activating and adjusting Exp gave the same text twice, which raises the first notice's count
  // instead of adding a second one.
  EXPECT_EQ(ui::noticeList()[0].count, 2);
  // Puts the page on the stack directly, so the links below have a shown page to lead away from
  // without the menu being opened.
  ui::navStack().push_back(ui::NavEntry{p, 2, 0, nullptr});
  ui::Row::activate(ui::page(p).rows[3]);
  EXPECT_EQ(ui::currentPage(), p);
  // Activated directly, an experimental link opens its page even while Experimental Options are
  // off; the link not in this build did not.
  ui::Row::activate(ui::page(p).rows[2]);
  EXPECT_EQ(ui::currentPage(), target);
  ui::experimentalOptions = true;
  ui::Row::activate(ui::page(p).rows[0]);
  EXPECT_TRUE(on);
  EXPECT_EQ(changes, 1);
}

// A toggle whose change callback rebuilds the page it sits on: the row and
// the callback are destroyed while the callback runs.
TEST_F(RowsTest, ToggleThatRefreshesItsPage) {
  bool on = false;
  int builds = 0, notes = 0;
  static int* s_notes;
  // The static pointer lets the captureless lambda below reach this run's counter.
  s_notes = &notes;
  ui::services().noteChange = [] { ++*s_notes; };
  int32_t p = ui::addPage("P", "p");
  ui::page(p).builder = [&](ui::Menu& m) {
    ++builds;
    // 64 characters are more than the usual std::string keeps inside itself, so the text sits on
    // the heap and reading it after the callback was destroyed would touch freed memory.
    std::string pad(64, 'x');  // captured state that dies with the callback
    m.addToggle("Refresh", &on, "", [pad] {
      // The rebuild happens inside this call, not later. The code that runs the callback therefore
      // has to keep it alive on its own and must not use the row afterwards.
      ui::refresh();
      EXPECT_EQ(pad.size(), 64u);
    });
  };
  ui::open();
  ASSERT_EQ(ui::currentPage(), p);
  ui::Row::activate(ui::page(p).rows[0]);
  EXPECT_TRUE(on);
  // One build on opening and one from the callback. The change is noted once, even though the row
  // that made it no longer exists.
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(notes, 1);
  ui::Row::adjust(ui::page(p).rows[0], +1);
  EXPECT_FALSE(on);
  EXPECT_EQ(builds, 3);
  EXPECT_TRUE(ui::runRow(p, 0));
  EXPECT_TRUE(on);
  // Only the run as a key binding leaves a notice; Enter and a step to the right on the shown page
  // leave none.
  EXPECT_EQ(notices(), std::vector<std::string>{"Refresh: on"});
}

// The shared Clear Search body rebuilds the page whose action row runs it.
TEST_F(RowsTest, ClearSearchFromItsOwnRow) {
  int32_t p = ui::addPage("P", "p");
  int builds = 0;
  ui::page(p).builder = [&](ui::Menu& m) {
    ++builds;
    std::string pad(64, 'x');  // captured state that dies with the callback
    // The row exists only while a filter is set, so running it removes it from its own page.
    if (!m.filter.empty()) m.addAction("Clear Search", "", [pad] {
      ui::clearFilterRowAction();
      EXPECT_EQ(pad.size(), 64u);
    });
    m.addAction("Row", "", nullptr);
  };
  ui::open();
  ui::setFilterRowAction(p, "abc");
  ASSERT_EQ(ui::page(p).rows.size(), 2u);
  ui::Row::activate(ui::page(p).rows[0]);
  EXPECT_TRUE(ui::page(p).filter.empty());
  EXPECT_EQ(ui::page(p).rows.size(), 1u);
  // Built on opening, on setting the filter and on clearing it.
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(ui::intValueText(-7), "-7");
}

TEST_F(RowsTest, StackOpenBackClose) {
  int32_t main = ui::addPage("Main Menu", "main_menu");
  int32_t sub = ui::addPage("Sub", "sub");
  int32_t deep = ui::addPage("Deep", "deep");
  ui::page(sub).addLink("Deep", deep, "", nullptr);
  for (int i = 0; i < 5; ++i) ui::page(deep).addAction("r" + std::to_string(i), "", nullptr);
  ui::page(main).addAction("x", "", nullptr).addLink("Sub", sub, "", nullptr);
  ui::open();
  EXPECT_TRUE(ui::isOpen());
  ASSERT_EQ(ui::currentPage(), main);
  // The main page's path is present but empty, which is not the same as a null path.
  ASSERT_TRUE(ui::navStack()[0].path);
  EXPECT_TRUE(ui::navStack()[0].path->empty());
  // Activating a row does not go by the selection, so it is set here to give Back a row to return
  // to.
  ui::selectRow(1);
  ui::Row::activate(ui::page(main).rows[1]);
  ui::Row::activate(ui::page(sub).rows[0]);
  ASSERT_EQ(ui::currentPage(), deep);
  ASSERT_TRUE(ui::navStack().back().path);
  EXPECT_EQ(*ui::navStack().back().path, (std::vector<std::string>{"Sub", "Deep"}));
  // A selection past the end stops on the last row, index 4 of 5.
  ui::selectRow(100);
  EXPECT_EQ(ui::selectedRow(), 4);
  ui::back();
  ui::back();
  EXPECT_EQ(ui::currentPage(), main);
  EXPECT_EQ(ui::selectedRow(), 1);
  ui::back();
  EXPECT_FALSE(ui::isOpen());
  EXPECT_TRUE(ui::justClosed());
  ui::open();
  // Closing by Back from the main page keeps its selection, so the next open shows row 1 again.
  EXPECT_EQ(ui::currentPage(), main);
  EXPECT_EQ(ui::selectedRow(), 1);
}

TEST_F(RowsTest, KeepSelectionVisible) {
  const struct {
    int sel, top, n, wantSel, wantTop;
  } cases[] = {{5, 0, 0, 0, 0}, {30, 0, 20, 19, 9}, {2, 5, 20, 2, 2}, {-3, 0, 4, 0, 0}, {3, 8, 5, 3, 0}};
  for (const auto& c : cases) {
    ui::NavEntry e{0, c.sel, c.top, nullptr};
    ui::keepSelectionVisible(e, c.n);
    EXPECT_EQ(e.selected, c.wantSel) << c.sel << "/" << c.top << "/" << c.n;
    EXPECT_EQ(e.top, c.wantTop) << c.sel << "/" << c.top << "/" << c.n;
  }
}

TEST_F(RowsTest, PickThatCannotResolveStaysArmed) {
  int32_t p = ui::addPage("P", "p");
  ui::page(p).addAction("a", "", nullptr);
  // The reference names a page that does not exist, so the pick has nothing to resolve to, even
  // though the row itself is there.
  ui::page(p).rows[0].ref = std::make_shared<ui::RowRef>(ui::RowRef{{}, "missing", "a", false});
  int picked = 0;
  ui::pickRow([&](int32_t, int32_t) { ++picked; });
  ui::pickAt(p, 0);
  EXPECT_EQ(picked, 0);
  EXPECT_TRUE(ui::isPickingRow());
  EXPECT_EQ(notices(), std::vector<std::string>{"Open that row's own page and pick it there"});
  // The page's row shares this reference, so correcting it in place is enough for the pick that is
  // still armed.
  ui::page(p).rows[0].ref->pageKey = "p";
  ui::pickAt(p, 0);
  EXPECT_EQ(picked, 1);
  // The successful pick used up the first one. A new one is armed here to show that closing the
  // menu drops it.
  ui::pickRow([&](int32_t, int32_t) { ++picked; });
  ui::close();
  EXPECT_FALSE(ui::isPickingRow());
}

// A key binding used before the menu was ever opened, on a row that opens a
// page, arms a pick or follows a link: the menu shows that page with the
// main page under it, so Back reaches the main menu and the next open
// returns there.
TEST_F(RowsTest, ARowRunBeforeTheFirstOpenKeepsTheMainPageUnderIt) {
  // Added first, so it is page 0, the one the menu opens on.
  const int32_t main = ui::addPage("Main Menu", "main_menu");
  const int32_t places = ui::addPage("Places", "places");
  const int32_t saved = ui::addPage("Saved", "saved");
  ui::page(saved).addAction("Spot 1", "", nullptr);
  ui::page(main).addLink("Places", places, "", nullptr).addAction("Pick Here", "", [] {
    ui::pickRow([](int32_t, int32_t) {});
  });
  ui::page(places)
      .addAction("First", "", nullptr)
      .addAction("Save Current Location...", "", [saved] { ui::openPage(saved); })
      .addAction("Bind", "", [] { ui::pickRow([](int32_t, int32_t) {}); })
      .addLink("Saved", saved, "", nullptr);
  struct Case {
    const char* what;
    int32_t page, row;
    std::vector<int32_t> stack;  // bottom up
    // For a row that opens a page, the stack is main and that page: Places, where the row sits, is
    // left out. A row that arms a pick shows its own page with the row selected, and on the main
    // page that page is not stacked twice.
    int32_t selected;            // on the shown page
  } cases[] = {
      {"an action that opens a page", places, 1, {main, saved}, 0},
      {"an action that arms a pick", places, 2, {main, places}, 2},
      {"a link", places, 3, {main, saved}, 0},
      {"a row of the main page that arms a pick", main, 1, {main}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the stack, so each case starts as if the menu had never been opened.
    ui::resetNavigation();
    ASSERT_TRUE(ui::runRow(c.page, c.row));
    EXPECT_TRUE(ui::isOpen());
    std::vector<int32_t> stack;
    for (const ui::NavEntry& e : ui::navStack()) stack.push_back(e.page);
    EXPECT_EQ(stack, c.stack);
    EXPECT_EQ(ui::selectedRow(), c.selected);
    // The path must be present and empty, as it is after a normal open, because references to rows
    // are built from it.
    const auto& bottom = ui::navStack().front().path;
    EXPECT_TRUE(bottom && bottom->empty()) << "the main page's own path";
    while (ui::navStack().size() > 1) ui::back();
    EXPECT_EQ(ui::currentPage(), main);
    EXPECT_TRUE(ui::isOpen()) << "Back reached the main page without closing";
    ui::back();
    EXPECT_FALSE(ui::isOpen());
    ui::open();
    EXPECT_EQ(ui::currentPage(), main) << "the next open returns to the main menu";
    ui::close();
  }
}

// Experimental Options off lock an experimental switch that is off; one that
// is on can always be switched off, by Enter, Left, Right or a key binding,
// and then stays locked off.
TEST_F(RowsTest, AnExperimentalSwitchThatIsOnCanAlwaysBeSwitchedOff) {
  bool on = true;
  int32_t level = 3;
  int changes = 0;
  const int32_t p = ui::addPage("P", "p");
  ui::page(p)
      .addToggle("Exp", &on, "", [&] { ++changes; })
      .experimental()
      .addInt("Exp Level", &level, 0, 9, 1, nullptr, "", [&] { ++changes; })
      .experimental();
  ui::experimentalOptions = false;
  const char* const kRefused = "Experimental options are off (Settings > Experimental Options)";
  // Each way of using the switch looks the row up again through ui::page and is called twice per
  // case: once while the switch is on and once while it is off.
  struct Case {
    const char* how;
    std::function<void()> use;
  } cases[] = {
      {"Enter", [&] { ui::Row::activate(ui::page(p).rows[0]); }},
      {"Left", [&] { ui::Row::adjust(ui::page(p).rows[0], -1); }},
      {"Right", [&] { ui::Row::adjust(ui::page(p).rows[0], +1); }},
      {"a key binding", [&] { ui::runRow(p, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Starts switched on while Experimental Options are off, the one state in which the locked row
    // still accepts a change.
    on = true;
    changes = 0;
    ui::clearNotices();
    c.use();
    EXPECT_FALSE(on) << "switched off";
    EXPECT_EQ(changes, 1) << "its change callback ran";
    // Only the refusal is ruled out, because a key binding leaves a notice of its own about the
    // new state.
    for (const std::string& n : notices()) EXPECT_NE(n, kRefused);
    // The second use would turn the switch on again, so it is refused: the callback count stays at
    // 1 and the refusal is the newest notice.
    c.use();
    EXPECT_FALSE(on) << "not on again while Experimental Options are off";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(notices().back(), kRefused);
  }
  // A slider has no off: it stays locked.
  ui::clearNotices();
  ui::Row::adjust(ui::page(p).rows[1], -1);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(notices(), std::vector<std::string>{kRefused});
}

}  // namespace
