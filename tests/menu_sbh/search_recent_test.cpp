// The search over fixture catalogues and the Search Results page; the recent
// list in spawn_by_hash.ini and the Recent page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sbh_fixture.h"
#include "spawner/spawnbyhash.h"
#include "ui/nav.h"

using namespace sbhfx;
using spawnByHash::Entry;

namespace {
struct Search : Fixture {};
struct Recent : Fixture {};

// Joins type and name, as in "1 Red Rocket", so one comparison checks the order of the sources as
// well as the titles.
std::vector<std::string> names(const std::vector<Entry>& list) {
  std::vector<std::string> out;
  for (const Entry& e : list) out.push_back(std::to_string(e.type) + " " + e.name);
  return out;
}
// Calls the search itself, with no typed text and no resolving in between.
std::vector<Entry> found(const std::string& name, int type) {
  std::vector<Entry> out;
  onGame([&] { out = spawnByHash::search(name, type); });
  return out;
}

// The zentorno line is there twice, the second time with a tag, and must give a single hit. A
// title is used where the line has one; otherwise the model name is made readable, so redline_gt
// becomes Redline Gt. Matching ignores case, and every word must be found, though not all in the
// same text.
TEST_F(Search, SourcesInOrderWordsOverTitleAndModelName) {
  catalogues({"Super|zentorno|0|title=Red Rocket", "Super|zentorno|0|title=Red Rocket;tag=x", "Muscle|redline_gt",
              "Boats|speedo_red|0x0000000000000ABC"},
             {"Gangs|g_m_red_00", "Animals/Land|a_c_red_fox"});
  // Auto: the items' catalogue (source 4) before the vehicles and the peds.
  EXPECT_EQ(names(found("red", 0)), (std::vector<std::string>{"8 Comet Girl - Red", "1 Red Rocket", "1 Redline Gt",
                                                               "1 Speedo Red", "2 G M Red 00", "2 A C Red Fox"}));
  // Two words: one in the title, one in the model name.
  EXPECT_EQ(names(found("ROCKET zentorno", 1)), (std::vector<std::string>{"1 Red Rocket"}));
  EXPECT_EQ(names(found("red", 2)), (std::vector<std::string>{"2 G M Red 00", "2 A C Red Fox"}));
  EXPECT_TRUE(found("red", 3).empty());
  EXPECT_TRUE(found("red", 7).empty());
  // Blanks hold no word to look for, and that gives no hits rather than the whole catalogue.
  EXPECT_TRUE(found("   ", 0).empty());
}

// The limit of forty counts for each source by itself. Of the 45 vehicles the first forty are
// kept, numbers 0 to 39, and the ped still gets in behind them at index 40, which makes 41 hits.
TEST_F(Search, FortyASource) {
  std::vector<std::string> lines;
  // A word none of the other catalogues holds.
  for (int i = 0; i < 45; ++i) lines.push_back("Super|qcar_" + std::to_string(i));
  // These pointers go into the strings of lines, so they are taken only after that vector has
  // stopped growing.
  std::vector<const char*> v;
  for (const std::string& l : lines) v.push_back(l.c_str());
  catalogues(v, {"Gangs|qcar_fan_00"});
  const std::vector<Entry> hits = found("qcar", 0);
  ASSERT_EQ(hits.size(), 41u);
  EXPECT_EQ(hits[39].name, "Qcar 39");
  EXPECT_EQ(hits[40].type, 2);
}

// A name goes one of three ways: one hit is resolved straight away, several fill the results page,
// and none leaves a message. "emer" matches both emerus and emerus_x, so it has to wait for a
// pick.
TEST_F(Search, OneHitResolvesAtOnceAndSeveralWaitOnTheirPage) {
  catalogues({"Super|emerus|0|title=Emerus", "Super|coquette4|0|title=Coquette Classic", "Super|emerus_x"}, {});
  // "coquette classic": a space, so no check; one catalogue hit.
  EXPECT_EQ(typeIn("Coquette Classic", 0).type, 1);
  EXPECT_EQ(spawnByHash::found().title, "Coquette Classic");
  EXPECT_TRUE(spawnByHash::results().empty());
  EXPECT_EQ(rowOf(built(0), "Search Results"), nullptr);

  EXPECT_EQ(typeIn("emer", 0).message, "2 matches: pick one in Search Results.");
  EXPECT_EQ(valueOf(0, "Found"), "several");
  // The link row exists only while there are several hits, so finding it is part of the check.
  ui::Row* link = rowOf(built(0), "Search Results");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(ui::Row::valueText(*link), "2");
  ui::Menu& page = built(1);
  ASSERT_EQ(page.rows.size(), 2u);
  EXPECT_EQ(page.rows[0].label, "Emerus");
  EXPECT_EQ(page.rows[0].help,
            "Vehicle, " + spawnByHash::hashText(util::nameHash("emerus"), true) + ". Press to load it.");
  EXPECT_EQ(ui::Row::valueText(page.rows[0]), "Vehicle");
  onGame([] { ui::openPage(spawnByHash::registerPages()); });
  onGame([] { ui::openPage(spawnByHash::resultsPage()); });
  press(1, "Emerus");
  // Picking a result replaces the typed name with the full sixteen-digit hash, which stands for
  // one model and can't be ambiguous again.
  EXPECT_EQ(spawnByHash::typedText(), spawnByHash::hashText(util::nameHash("emerus"), true));
  EXPECT_EQ(spawnByHash::typeIndex(), 1);
  EXPECT_EQ(spawnByHash::found().title, "Emerus");

  EXPECT_EQ(typeIn("nothing like it", 0).message, "Nothing by that name: check the spelling, or paste its hash.");
  EXPECT_EQ(valueOf(0, "Found"), "nothing");
  // A search without hits also clears the earlier ones, or the page would still offer Emerus.
  EXPECT_EQ(built(1).rows[0].label, "No results");
}

// The newest entry comes first, and an entry is known by type and hash together. Adding type 4
// with 0xABC again replaces Red|Blue with Green at the top, while the vehicle with the same hash
// stays.
TEST_F(Recent, WritesTheFileAndKeepsTwenty) {
  onGame([] {
    spawnByHash::addRecent(4, 0xABC, "Red|Blue");
    spawnByHash::addRecent(1, 0xABC, "emerus");
  });
  EXPECT_EQ(recentFile(), std::string(spawnByHash::kRecentHeader) +
                              "recent.0=1|0x0000000000000ABC|emerus\nrecent.1=4|0x00000ABC|Red|Blue\n");
  onGame([] { spawnByHash::addRecent(4, 0xABC, "Green"); });
  EXPECT_EQ(names(spawnByHash::recent()), (std::vector<std::string>{"4 Green", "1 emerus"}));
  onGame([] {
    // These 21 hashes run from 0x100 to 0x114. Twenty places are kept, so w20 is first, w1 is
    // last, and w0 has dropped out along with the two older entries.
    for (int i = 0; i < 21; ++i) spawnByHash::addRecent(6, 0x100 + i, "w" + std::to_string(i));
  });
  ASSERT_EQ(spawnByHash::recent().size(), 20u);
  EXPECT_EQ(spawnByHash::recent()[0].name, "w20");
  EXPECT_EQ(spawnByHash::recent()[19].name, "w1");

  ui::Menu& page = built(2);
  // Twenty entries and the Clear Recent row.
  EXPECT_EQ(page.rows.size(), 21u);
  EXPECT_EQ(page.rows[0].help, "Weapon, 0x00000114. Press to load it.");
  press(2, "Clear Recent");
  EXPECT_EQ(recentFile(), spawnByHash::kRecentHeader);
  EXPECT_EQ(built(2).rows[0].label, "Nothing yet");
}

TEST_F(Recent, LoadsOnceSkippingBadLines) {
  writeRecentFile(std::string(spawnByHash::kRecentHeader) +
                  "recent.0=4|0xABC|Red|Blue\nrecent.1=9|0xABC|X\nrecent.2=7|0x1234|Taxi\nrecent.3=4|zzz|X\n"
                  "recent.4=2\nrecent.25=1|0x1|Far\n");
  ui::Menu& page = built(2);
  EXPECT_EQ(names(spawnByHash::recent()), (std::vector<std::string>{"4 Red|Blue", "7 Taxi"}));
  EXPECT_EQ(page.rows.size(), 3u);
  EXPECT_EQ(valueOf(0, "Recent"), "2");
  // The file loses its entries behind the module's back; the page keeps two entries and the Clear
  // Recent row, because the list is already in memory.
  writeRecentFile(std::string(spawnByHash::kRecentHeader));
  EXPECT_EQ(built(2).rows.size(), 3u);  // read once

  // Loading an entry: its hash text and Type, resolved, back to Spawn by Hash.
  onGame([] { ui::openPage(spawnByHash::registerPages()); });
  // Opened on top of the main page, so that loading an entry has a page to go back to.
  onGame([] { ui::openPage(spawnByHash::recentPage()); });
  press(2, "Taxi");
  EXPECT_EQ(spawnByHash::typedText(), "0x00001234");
  EXPECT_EQ(spawnByHash::typeIndex(), 7);
  EXPECT_EQ(spawnByHash::found().type, 7);
  EXPECT_EQ(ui::currentPage(), spawnByHash::registerPages());
  // Saving writes the hash as eight digits.
  onGame([] { spawnByHash::saveRecent(); });
  // The save comes from memory, so it restores the entries the rewritten file had lost. Red|Blue
  // is still number 0: loading Taxi did not move it to the top.
  EXPECT_NE(recentFile().find("recent.0=4|0x00000ABC|Red|Blue\n"), std::string::npos);
}
}  // namespace
