// Search All: scores, source order, the index over a small page tree with a
// cycle and a link that runs an action, the result rows and the page.
#include <regex>

#include "core/i18n.h"
#include "hook_double.h"
#include "services/search.h"
#include "services_fixture.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"

namespace {
using svcfx::hasNotice;

// Search state such as the query, the index and the recent searches outlives a test, so it is
// reset on both sides. TearDown resets the text entry as well, because a test may end while live
// typing is still on.
struct Search : svcfx::Services {
  void SetUp() override {
    svcfx::Services::SetUp();
    search::resetSearch();
  }
  void TearDown() override {
    ui::resetTextEntry();
    search::resetSearch();
    svcfx::Services::TearDown();
  }
};

// Builds an entry by hand, without a page. The lower-case copies have to be filled in as well,
// because the query reaches score() in lower case.
search::Entry entry(const char* label, const char* key, const char* help, ui::RowType kind, bool plain) {
  search::Entry e;
  e.label = label;
  e.labelLower = search::lower(label);
  e.key = key;
  e.keyLower = search::lower(key);
  e.helpLower = search::lower(help);
  e.kind = (uint8_t)kind;
  e.plain = plain;
  return e;
}

// Hands over the query twice, as single words and as one phrase: each word earns points, and the
// phrase earns more when the label begins with it.
int score(const search::Entry& e, const std::string& query) {
  return e.score(search::queryWords(query), search::lower(query));
}

// The expected numbers break down into parts. "inv" gives 160: 100 for a word at the label's start
// and 60 for the whole query standing there. "super jump" gives 100 for its first word, 80 for one
// starting inside the label and 160 for matching the whole label. "ump" in the middle of a word
// gives 45. A link adds 3, an info row takes off 20 and a row that isn't plain takes off 4. A
// match never falls below 1, as the "abc" info row shows (3 - 20 - 4), while a word found nowhere
// makes the result 0.
TEST_F(Search, Scores) {
  using ui::RowType;
  const struct {
    const char *label, *key, *help;
    RowType kind;
    bool plain;
    const char* query;
    int expected;
  } cases[] = {
      {"Invincible", "Invincible", "", RowType::Toggle, true, "inv", 160},
      {"Super Jump", "Super Jump", "", RowType::Action, true, "jump", 80},
      {"Super Jump", "Super Jump", "", RowType::Action, true, "ump", 45},
      {"Super-Jump", "x", "", RowType::Action, true, "jump", 80},
      {"Jump Jumps", "x", "", RowType::Action, true, "umps", 45},
      {"Zzz", "z", "an ab and abc word", RowType::Action, true, "ab", 0},
      {"Zzz", "z", "an abc word", RowType::Action, true, "abc", 3},
      {"Super Jump", "Super Jump", "", RowType::Action, true, "super jump", 100 + 80 + 160},
      {"Invincible", "Invincible", "", RowType::Info, true, "inv", 140},
      {"Invincible", "Invincible", "", RowType::Link, true, "inv", 163},
      {"Invincible", "Invincible", "", RowType::Action, false, "inv", 156},
      {"Shown", "Hidden Key", "", RowType::Action, true, "hidden", 40 + 60},
      {"Shown", "Hidden Key", "", RowType::Action, true, "key", 30},
      {"Zzz", "z", "an abc word", RowType::Info, false, "abc", 1},
      {"Super Jump", "Super Jump", "", RowType::Action, true, "jump nothing", 0},
      {"Super Jump", "Super Jump", "", RowType::Action, true, "JUMP", 80},
  };
  for (const auto& c : cases)
    EXPECT_EQ(score(entry(c.label, c.key, c.help, c.kind, c.plain), c.query), c.expected)
        << c.label << " / " << c.query;
  // Tabs and runs of blanks separate words and leave no empty ones.
  EXPECT_EQ(search::queryWords(" a\tBc  d "), (std::vector<std::string>{"a", "bc", "d"}));
  EXPECT_EQ(search::lower("ÄbC"), "äbc");  // letters beyond ASCII folded too
}

// The known names come out in a fixed order whatever the order of registering. "Extra", which has
// no fixed place, follows them, and "Late" comes after it although it was registered once the page
// existed.
TEST_F(Search, SourceOrder) {
  for (const char* n : {"Items", "Animations", "Custom", "Locations", "Weapons", "Peds", "Vehicles", "Extra"})
    search::registerSource(n, nullptr, nullptr, true);
  search::registerPage();
  search::registerSource("Late", nullptr, nullptr, true);
  std::vector<std::string> names;
  for (const auto& s : search::sources()) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Vehicles", "Peds", "Weapons", "Locations", "Animations", "Items",
                                             "Custom", "Extra", "Late"}));
}

// The tree: Main Menu > Player (rows, a link back to the Main Menu: a
// cycle), Main Menu > Hidden through a link that runs an action (a row, and
// a link to a page with a builder), Main Menu > Built (a builder, two rows of
// equal score), and the Search All page.
int g_actions = 0;
// Page numbers filled in by buildTree. They are globals because the builder of Built reads
// g_behind when that page is built, and because tests compare or empty these pages later.
int32_t g_hidden = -1, g_built = -1, g_behind = -1;

// Needs an empty page list: the Main Menu has to become page 0, since Player's link back and
// ui::page(0) below both count on that number. Pages with a builder have no rows until they are
// built.
void buildTree() {
  g_actions = 0;
  ui::addPage("Main Menu", "main_menu");
  const int32_t player = ui::addPage("Player", "player");
  g_hidden = ui::addPage("Hidden", "hidden");
  g_built = ui::addPage("Built", "built");
  g_behind = ui::addPage("Behind", "behind");
  ui::page(g_behind).builder = [](ui::Menu& m) { m.addAction("Behind Row", "", nullptr); };
  // The toggle row keeps this address after the function returns, so the variable has to outlive
  // the call.
  static bool god = false;
  ui::page(player)
      .addToggle("Invincible", &god, "No damage.", nullptr)
      .addAction("Super Jump", "", [] { ++g_actions; })
      .addLink("Main Menu", 0, "", nullptr);
  ui::page(g_hidden).addAction("Hidden Row", "", [] { ++g_actions; }).addLink("Behind", g_behind, "", nullptr);
  // Tie B is added before Tie A on purpose: sorting by name would swap them, keeping the index
  // order doesn't.
  ui::page(g_built).builder = [](ui::Menu& m) {
    m.addAction("Tie B", "", nullptr).addAction("Tie A", "", nullptr).addAction("Tie Longer", "", nullptr);
    m.addLink("Behind", g_behind, "", nullptr);
  };
  const int32_t s = search::registerPage();
  ui::page(0)
      .addLink("Search All", s, "", nullptr)
      .addLink("Player", player, "", nullptr)
      .addLink("Hidden", g_hidden, "", [] { ++g_actions; })
      .addLink("Built", g_built, "", nullptr);
}

std::vector<std::string> labels(const ui::Menu& m, size_t from = 0) {
  std::vector<std::string> out;
  for (size_t i = from; i < m.rows.size(); ++i) out.push_back(m.rows[i].label);
  return out;
}

// Searches by key, not by the label shown, and returns the first match or null. The pointer leads
// into the index itself, so it is good only until the index is built again.
const search::Entry* find(const std::string& key) {
  for (const search::Entry& e : search::entries())
    if (e.key == key) return &e;
  return nullptr;
}

// Shows that an index build ends despite the cycle, runs no action and still notes which rows lie
// behind one. The second half uses a result to get to such a row.
TEST_F(Search, IndexReadsEachPageOnceAndMarksRowsBehindActions) {
  buildTree();
  search::buildIndex();
  EXPECT_EQ(search::pagesRead(), 5) << "main, Player, Hidden, Built, Behind: the cycle ends";
  ASSERT_TRUE(find("Invincible"));
  EXPECT_TRUE(find("Invincible")->plain);
  EXPECT_EQ(search::shownPath(find("Invincible")->path), "Player");
  ASSERT_TRUE(find("Hidden Row"));
  EXPECT_FALSE(find("Hidden Row")->plain);
  // Behind has a builder: not read through Hidden's action link, but later
  // through Built's plain one.
  ASSERT_TRUE(find("Behind Row"));
  EXPECT_TRUE(find("Behind Row")->plain);
  EXPECT_EQ(search::shownPath(find("Behind Row")->path), "Built > Behind");
  EXPECT_FALSE(find("Search All")) << "no entry for the link to Search All";
  EXPECT_EQ(g_actions, 0) << "the build runs no row";
  bool logged = false;
  // A pattern, because the time differs from run to run. The 13 rows are 3 on the Main Menu (its
  // link to Search All is left out), 3 on Player, 2 on Hidden, 4 on Built and 1 on Behind.
  for (const std::string& l : svcfx::logs())
    logged |= std::regex_match(l, std::regex(R"(search: 13 rows on 5 pages indexed in \d+\.\d ms)"));
  EXPECT_TRUE(logged) << testing::PrintToString(svcfx::logs());

  ui::Menu results;
  // Fills a menu of the test's own, so the result rows can be looked at without opening the Search
  // All page.
  search::fillMenuResults(results, search::queryWords("hidden row"), "hidden row");
  ASSERT_EQ(results.rows.size(), 1u);
  const ui::Row& go = results.rows[0];
  EXPECT_EQ(go.type, ui::RowType::Action);
  EXPECT_EQ(go.rightLabel, "Go To");
  EXPECT_EQ(ui::Row::valueText(go), "Hidden");
  // activate takes a row it may change, so it gets a copy of the const one.
  ui::Row copy = go;
  ui::Row::activate(copy);
  EXPECT_EQ(ui::currentPage(), g_hidden) << "opened through the link with its action";
  EXPECT_EQ(ui::selectedRow(), 0);
  EXPECT_EQ(g_actions, 1) << "the link's action ran, the row did not";
}

// The three rows have the same type and are reached the same way, so "tie" scores them alike. Tie
// B and Tie A both have 5 characters and stay in the order they were added; Tie Longer has 10 and
// goes last.
TEST_F(Search, TiesByLabelLengthThenIndexOrder) {
  buildTree();
  search::buildIndex();
  ui::Menu results;
  search::fillMenuResults(results, search::queryWords("tie"), "tie");
  EXPECT_EQ(labels(results), (std::vector<std::string>{"Tie B", "Tie A", "Tie Longer"}))
      << "equal scores: shorter labels first, then index order";
  // These rows have no help text of their own, so the help says just where the row is found.
  EXPECT_EQ(results.rows[0].help, "In Built.");
  ASSERT_TRUE(results.rows[0].ref);
  EXPECT_EQ(results.rows[0].ref->path, (std::vector<std::string>{"Built"}));
}

// Labels shown in another language whose first letter is a capital beyond
// ASCII are found by what the player types, in either case.
TEST_F(Search, LabelsBeyondAsciiAreFoundInEitherCase) {
  // The table goes in before the index is built, so that the entries carry the translated labels.
  // The literals are split after \x9C and \xBC because a hex escape takes in each hex digit that
  // follows: the "be" of "berall" would become part of it.
  i18n::setTable("de-DE", {{i18n::textKey("Invincible"), "\xD0\x9D\xD0\xB5\xD1\x83\xD1\x8F\xD0\xB7\xD0\xB2\xD0\xB8\xD0\xBC"
                                                          "\xD0\xBE\xD1\x81\xD1\x82\xD1\x8C"},  // Неуязвимость
                           {i18n::textKey("Teleport Anywhere"), "\xC3\x9C" "berall hin"},        // Überall hin
                           {i18n::textKey("Fast Run"), "Schnell laufen"}});
  bool god = false, run = false;
  ui::addPage("Main Menu", "main_menu");
  const int32_t p = ui::addPage("Player", "player");
  ui::page(0).addLink("Player", p, "", nullptr);
  ui::page(p)
      .addToggle("Invincible", &god, "", nullptr)
      .addAction("Teleport Anywhere", "", nullptr)
      .addToggle("Fast Run", &run, "", nullptr);
  search::buildIndex();
  const struct {
    const char* query;
    const char* found;
  } cases[] = {
      {"\xD0\xBD\xD0\xB5\xD1\x83\xD1\x8F\xD0\xB7", "\xD0\x9D\xD0\xB5\xD1\x83\xD1\x8F\xD0\xB7"},  // неуяз
      {"\xD0\x9D\xD0\x95\xD0\xA3\xD0\xAF\xD0\x97", "\xD0\x9D\xD0\xB5\xD1\x83\xD1\x8F\xD0\xB7"},  // НЕУЯЗ
      {"\xC3\xBC" "berall", "\xC3\x9C" "berall hin"},                                             // überall
      {"\xC3\x9C" "BERALL HIN", "\xC3\x9C" "berall hin"},                                         // ÜBERALL HIN
      {"schnell", "Schnell laufen"},
  };
  for (const auto& c : cases) {
    ui::Menu results;
    search::fillMenuResults(results, search::queryWords(c.query), search::lower(c.query));
    const std::vector<std::string> got = labels(results);
    ASSERT_FALSE(got.empty()) << c.query;
    // rfind with position 0 can match only at the very start, so this asks whether the first
    // result's label begins with the expected text.
    EXPECT_EQ(got[0].rfind(c.found, 0), 0u) << c.query << ": " << got[0];
  }
  // The table is shared by all tests, so the default language is put back.
  i18n::setTable("en-US", {});
}

// The limit is checked between pages, not between rows. After the Main Menu and Big there are 3 +
// 15000 entries and More is still read, in full; that makes 21003, and Last is left out although
// it has a single row. Its link on the Main Menu is still among the 3.
TEST_F(Search, TheCapStopsBeforeTheNextPage) {
  ui::addPage("Main Menu", "main_menu");
  const int32_t big = ui::addPage("Big", "big"), more = ui::addPage("More", "more"), last = ui::addPage("Last", "last");
  for (int i = 0; i < 15000; ++i) ui::page(big).addAction("B" + std::to_string(i), "", nullptr);
  for (int i = 0; i < 6000; ++i) ui::page(more).addAction("M" + std::to_string(i), "", nullptr);
  ui::page(last).addAction("Last Row", "", nullptr);
  ui::page(0).addLink("Big", big, "", nullptr).addLink("More", more, "", nullptr).addLink("Last", last, "", nullptr);
  search::buildIndex();
  EXPECT_EQ(search::entries().size(), 3u + 15000u + 6000u) << "the last page read takes it past the cap";
  EXPECT_EQ(search::pagesRead(), 3);
  EXPECT_FALSE(find("Last Row"));
}

// A source of twenty things, with an own search.
std::string g_ownSearch;
// The source ignores the query when it fills its rows, so it offers 20 things for whatever it is
// asked. With own set, it also gets a search function that notes the query in g_ownSearch. That
// lambda is wrapped in std::function because a lambda and nullptr have no common type for the ?:
// to give.
void twentySource(bool own) {
  search::registerSource(
      "Tests",
      [](ui::Menu& m, const std::string& q) {
        for (int i = 0; i < 20; ++i) m.addAction("Thing " + std::to_string(i), "A thing.", nullptr).thing("test", q);
      },
      own ? std::function<void(const std::string&)>([](const std::string& q) { g_ownSearch = q; }) : nullptr, true);
}

// The order counts: the query is set before the page opens, tick builds the index, and refresh
// then fills the rows from it. A refresh before the tick would have no index to search.
void showQuery(const std::string& q) {
  search::query() = q;
  search::open(false);
  search::tick();  // the index is built on arrival
  ui::refresh();
}

TEST_F(Search, SixtyRowsThenMore) {
  ui::addPage("Main Menu", "main_menu");
  const int32_t p = ui::addPage("Echoes", "echoes");
 // 60 rows and the link to their page: 61 hits
  for (int i = 0; i < 60; ++i) ui::page(p).addAction("Echo " + std::to_string(i), "", nullptr);
  const int32_t s = search::registerPage();
  ui::page(0).addLink("Echoes", p, "", nullptr).addLink("Search All", s, "", nullptr);
  // Restricts the search to the menu's own options; 0 is Everything, and the registered sources
  // start at 2.
  search::lookIn() = 1;
  showQuery("echo");
  const ui::Menu& m = ui::page(s);
  // Two fixed rows on top, the 60 hits that fit, and the More row that counts the one left over.
  ASSERT_EQ(m.rows.size(), 2u + 60u + 1u);
  EXPECT_EQ(m.rows.back().label, "More");
  EXPECT_EQ(ui::Row::valueText(m.rows.back()), "+1");
  EXPECT_EQ(search::firstResultRow(), 2);
  EXPECT_EQ(ui::selectedRow(), 0) << "tick keeps the selection";
}

// Follows one source through Look In: cut to 15 rows within Everything, complete when chosen
// alone, and absent for a query of one letter.
TEST_F(Search, SourcesInEverythingAndAlone) {
  twentySource(true);
  buildTree();
  const int32_t s = search::searchPage();
  showQuery("thing");
  const ui::Menu& m = ui::page(s);
  // "thing" matches no menu option in the tree, so below the two fixed rows come just the source's
  // heading, 15 of its 20 things and the row that leads to all of them.
  ASSERT_EQ(m.rows.size(), 2u + 1u + 15u + 1u) << testing::PrintToString(labels(m));
  EXPECT_EQ(m.rows[2].label, "Tests");
  EXPECT_EQ(ui::Row::valueText(m.rows[2]), "20");
  EXPECT_EQ(m.rows[3].help, "Tests. A thing.");
  EXPECT_EQ(m.rows.back().label, "All 20 Tests...");
  EXPECT_EQ(search::firstResultRow(), 3) << "the first row that is not an info row";
  // A copy, because activating the row may rebuild the page it came from.
  ui::Row all = m.rows.back();
  ui::Row::activate(all);
  EXPECT_EQ(g_ownSearch, "thing");

  search::lookIn() = 2;
  ui::refresh();
  // Alone, the source shows all 20 things under its heading, and no row leading to the rest is
  // needed.
  EXPECT_EQ(ui::page(s).rows.size(), 2u + 1u + 20u);

  search::lookIn() = 0;
  showQuery("t");
  for (const ui::Row& r : ui::page(s).rows) EXPECT_NE(r.label, "Tests") << "one letter: menu options only";
  // Without a source's heading the first hit stands right below the two fixed rows.
  EXPECT_EQ(ui::page(s).rows[2].label, "Tie B");

  // One source is registered, so 2 is the last valid choice and 9 lies past the list.
  search::lookIn() = 9;
  ui::refresh();
  EXPECT_EQ(search::lookIn(), 0) << "a Look In past the list falls back to Everything";
}

// Without a search function of its own the source still shows 15 of its 20 things, but there is
// nowhere to send the player for the rest, so the last row is missing.
TEST_F(Search, NoOwnSearchNoAllRow) {
  twentySource(false);
  buildTree();
  showQuery("thing");
  EXPECT_NE(ui::page(search::searchPage()).rows.back().label, "All 20 Tests...");
  EXPECT_EQ(ui::page(search::searchPage()).rows.size(), 2u + 1u + 15u);
}

// Covers the list in memory, its line in settings.ini and the way back from the file.
TEST_F(Search, RecentSearches) {
  buildTree();
  // Nine queries for eight places: the newest goes to the front and q1 drops off the end.
  for (int i = 1; i <= 9; ++i) search::rememberQuery("q" + std::to_string(i));
  ASSERT_EQ(search::recent().size(), 8u);
  EXPECT_EQ(search::recent().front(), "q9");
  EXPECT_EQ(search::recent().back(), "q2");
  // Blanks around a query are cut off and case counts, so "Jump" and "jump" are two entries. The
  // second "jump" moves the existing one to the front instead of adding another.
  search::rememberQuery("  Jump  ");
  search::rememberQuery("jump");
  search::rememberQuery("a|b=c");
  search::rememberQuery("jump");
  EXPECT_EQ(search::recent()[0], "jump");
  EXPECT_EQ(search::recent()[1], "a|b=c");
  EXPECT_EQ(search::recent()[2], "Jump");
  search::rememberQuery("   ");
  EXPECT_EQ(search::recent()[0], "jump");
  const std::string file = svcfx::readSettings();
  // In the file "|" separates the entries, so "|" and "=" inside a query are written as blanks. In
  // memory "a|b=c" keeps its signs until the list is read back, as the check after the reload
  // shows.
  EXPECT_NE(file.find("\nsearch_recent=jump|a b c|Jump|q9|q8|q7|q6|q5\n"), std::string::npos) << file;

  // Stands in for a restart: the list in memory and the pages go, and what buildTree brings back
  // can come only from the file.
  search::resetSearch();
  ui::resetPages();
  buildTree();  // read back at start
  EXPECT_EQ(search::recent(), (std::vector<std::string>{"jump", "a b c", "Jump", "q9", "q8", "q7", "q6", "q5"}));
  showQuery("   ");
  const ui::Menu& m = ui::page(search::searchPage());
  EXPECT_EQ(m.rows.size(), 2u + 8u + 1u) << "blanks only: the recent searches and the Tip";
  EXPECT_EQ(m.rows.back().label, "Tip");
  // Row 3 is the second recent search, as the two fixed rows come first. It is copied because
  // using it sets a new query, which may change the rows.
  ui::Row again = m.rows[3];
  ui::Row::activate(again);
  EXPECT_EQ(search::query(), "a b c");
}

// Enter does something only on a result. On the two rows above the results it neither runs an
// action nor remembers the query; on a result it does both.
TEST_F(Search, EnterWhileTyping) {
  buildTree();
  showQuery("super jump");
  search::beginTyping();
  ASSERT_TRUE(ui::isLiveTyping());
  // Taken as a copy and called directly in place of the key, so it stays callable whatever happens
  // to the text entry in between.
  const auto enter = ui::textEntry().onLiveEnter;
  for (int row : {0, 1}) {
    ui::selectRow(row);
    enter();
    EXPECT_EQ(g_actions, 0);
    EXPECT_TRUE(search::recent().empty()) << "row " << row;
  }
  ui::selectRow(search::firstResultRow());
  // Makes sure which row Enter is about to use, as Super Jump's action is the one that raises
  // g_actions.
  ASSERT_EQ(ui::page(search::searchPage()).rows[(size_t)search::firstResultRow()].key, "Super Jump");
  enter();
  EXPECT_EQ(g_actions, 1) << "the result was used";
  EXPECT_EQ(search::recent(), (std::vector<std::string>{"super jump"}));
}

TEST_F(Search, TypingFollowsEveryChange) {
  buildTree();
  showQuery("");
  search::beginTyping();
  // The callback gets the whole text typed so far, not the letter just added.
  const auto change = ui::textEntry().onChange;
  change("invinc");
  EXPECT_EQ(search::query(), "invinc");
  EXPECT_EQ(ui::page(search::searchPage()).rows[2].label, "Invincible");
  // Typing moves the selection to the first result, while a plain tick leaves it where it was.
  EXPECT_EQ(ui::selectedRow(), 2);
  // One letter too many leaves a single row in the results' place, which says so.
  change("invincx");
  EXPECT_EQ(ui::page(search::searchPage()).rows[2].label, "No matches");
}

// The index is not rebuilt between the search and the press, so the result still points to a row
// that is gone. It has to end in a notice, not in running some other row.
TEST_F(Search, AResultWhoseRowWentAway) {
  buildTree();
  showQuery("hidden row");
  const ui::Row go = ui::page(search::searchPage()).rows[2];
  // Hidden has no builder, so opening the page does not bring its rows back.
  ui::page(g_hidden).rows.clear();
  ui::Row copy = go;
  ui::Row::activate(copy);
  EXPECT_TRUE(hasNotice("Couldn't find it in the menu: it may not be there now"));
}

}  // namespace
