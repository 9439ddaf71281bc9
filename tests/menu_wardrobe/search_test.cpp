// Finding clothing: the word search's passes and limit, the filter rows of a
// list page, the piece index per body and the page of one group.
#include <gtest/gtest.h>

#include <set>

#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"
#include "wardrobe/search.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
uint32_t h(const char* name) { return util::joaat(name); }

struct Search : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::resetSearch();
    wardrobe::pagesMode() = false;
  }
  void TearDown() override {
    i18n::setTable("en-US", {});
    wardrobe::pagesMode() = true;
    Fixture::TearDown();
  }
};

std::vector<uint32_t> hashesOf(const std::vector<wardrobe::NamedHash>& hits) {
  std::vector<uint32_t> out;
  for (const wardrobe::NamedHash& n : hits) out.push_back(n.hash);
  return out;
}
std::vector<wardrobe::NamedHash> search(const std::string& q, size_t limit = 40) {
  std::vector<wardrobe::NamedHash> out;
  worldtest::onGame([&] { out = wardrobe::searchPieces(q, limit); });
  return out;
}

TEST_F(Search, Words) {
  struct Case {
    const char* query;
    std::vector<uint32_t> hits;
  };
  const Case cases[] = {
      {"", {}},
      {" \t \r\n", {}},
      {"TEST  shirt", {h("tg_shirts_a"), h("tg_shirts_b")}},
      {"shirt test", {h("tg_shirts_a"), h("tg_shirts_b")}},
      {"  white Shirt ", {h("tg_shirts_b")}},  // the colour note is part of the name
      {"irt tes", {h("tg_shirts_a"), h("tg_shirts_b")}},
      {"shirt nothing", {}},
      {"phone case", {}},  // phone cases are never offered
  };
  for (const Case& c : cases) EXPECT_EQ(hashesOf(search(c.query)), c.hits) << "\"" << c.query << "\"";
}

TEST_F(Search, PassesInOrderAndTheLimit) {
  // The shirt is an extra piece too: returned once, with its catalogue name.
  std::vector<wardrobe::NamedHash> hits = search("test shirt");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].name, "Test Shirt (Black)");
  hits = search("extra copy");
  ASSERT_EQ(hits.size(), 1u) << "not returned yet: the extra row's own name";
  EXPECT_EQ(hits[0].name, "Test Shirt (extra copy)");
  // The catalogue first, then the extra pieces (two rows of one item, once).
  EXPECT_EQ(hashesOf(search("pants")), (std::vector<uint32_t>{h("tg_pants_a"), h("tg_pants_b"), 0x0003458D}));
  // A limit the catalogue fills alone leaves the other passes out.
  hits = search("test", 5);
  ASSERT_EQ(hits.size(), 5u);
  for (const wardrobe::NamedHash& n : hits) EXPECT_NE(wardrobe::catalogueEntry(n.hash), nullptr);
  hits = search("casual tank top", 40);
  EXPECT_EQ(hits.size(), 40u);
  EXPECT_EQ(hits[0].name, "Casual Tank Top 1 (style 1)");
}

TEST_F(Search, AGroupByItsName) {
  // Every piece of the Costumes group that the tables hold, in table order, once.
  std::vector<uint32_t> want;
  std::set<uint32_t> seen;
  worldtest::onGame([&] {
    for (size_t i = 0; i < wardrobe::groupRowCount(); ++i) {
      const wardrobe::GroupRow& g = wardrobe::groupRow(i);
      if (g.group != 3 || seen.count(g.item)) continue;
      const bool found = g.extra ? wardrobe::findExtraPiece(g.item, g.pack) != nullptr
                                 : wardrobe::catalogueEntry(g.item) != nullptr;
      if (found && seen.insert(g.item).second) want.push_back(g.item);
    }
  });
  ASSERT_GT(want.size(), 1u);
  if (want.size() > 40) want.resize(40);
  EXPECT_EQ(hashesOf(search("Costume")), want);
  EXPECT_EQ(wardrobe::groupRowCount(), 900u);
  EXPECT_EQ(wardrobe::groupRow(205).item, 0x1F1302BAu);
  EXPECT_EQ(wardrobe::groupRow(205).group, 3);
}

TEST_F(Search, ALanguageSwitchRenamesTheCatalogueOnly) {
  EXPECT_TRUE(search("testhemd").empty());
  i18n::setTable("de-DE", {{util::format("name.wardrobe_item.0X%08X", (unsigned)h("tg_shirts_a")), "Testhemd"}});
  std::vector<wardrobe::NamedHash> hits = search("testhemd");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].hash, h("tg_shirts_a"));
  EXPECT_EQ(hits[0].name, "Testhemd");
  EXPECT_EQ(search("casual tank top 1 ").size() > 0, true) << "the extra names stay English";
  i18n::setTable("en-US", {});
  EXPECT_TRUE(search("testhemd").empty());
}

TEST_F(Search, FilterRows) {
  struct Case {
    size_t count;
    const char* filter;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {24, "", {}},
      {25, "", {"Search in Hats"}},
      {3, "cap", {"Search in Hats", "Clear Search"}},
      {100, "cap", {"Search in Hats", "Clear Search"}},
  };
  for (const Case& c : cases) {
    ui::Menu m;
    m.title = "Hats";
    m.filter = c.filter;
    wardrobe::addSearchRows(m, c.count);
    std::vector<std::string> labels;
    for (const ui::Row& r : m.rows) labels.push_back(r.label);
    EXPECT_EQ(labels, c.labels) << c.count << " \"" << c.filter << "\"";
  }
}

TEST_F(Search, PieceIndexPerBody) {
  worldtest::onGame([] {
    const wardrobe::PieceIndex& story = wardrobe::pieceIndex(true, true, true, -1);
    const wardrobe::PieceIndex& pages = wardrobe::pieceIndex(false, true, true, -1);
    EXPECT_EQ(wardrobe::pieceIndexBuilds(), 2);
    EXPECT_EQ(&wardrobe::pieceIndex(true, true, true, -1), &story) << "built once a key";
    EXPECT_EQ(wardrobe::pieceIndexBuilds(), 2);
    ASSERT_EQ(story.sections.count(-3), 1u);
    EXPECT_EQ(pages.sections.count(-3), 0u) << "phone cases only in story mode";
    EXPECT_EQ(wardrobe::extraRow(story.sections.at(-3).front()).kind, 3);
    EXPECT_EQ(story.sections.at(-2).front(), 0u) << "story outfit pieces";
    // One body: the other body's extra pieces are left out.
    const wardrobe::PieceIndex& men = wardrobe::pieceIndex(false, true, false, 1);
    for (const auto& [section, rows] : men.sections)
      for (uint32_t r : rows) ASSERT_EQ(wardrobe::extraRow(r).gender, 1) << section;
    size_t every = 0, mens = 0;
    for (const auto& s : pages.sections) every += s.second.size();
    for (const auto& s : men.sections) mens += s.second.size();
    EXPECT_LT(mens, every);
    // Groups: rows whose piece the tables lack are left out (the four named rows).
    for (const auto& g : story.groups)
      for (uint32_t r : g) EXPECT_TRUE(r != 0 && r != 83 && r != 128 && r != 205) << r;
  });
}

// The page of a group: its title, the extra rows' help with the default pack
// shown for pack 0, and the filter.
TEST_F(Search, GroupPage) {
  ui::Menu m;
  worldtest::onGame([&] { wardrobe::fillGroupPage(m, 3, true, true); });
  EXPECT_EQ(m.title, "Costumes");
  const wardrobe::PieceIndex* index = nullptr;
  worldtest::onGame([&] { index = &wardrobe::pieceIndex(false, true, true, -1); });
  const std::vector<uint32_t>& rows = index->groups[3];
  ASSERT_GE(rows.size(), 25u);
  ASSERT_EQ(m.rows.size(), rows.size() + 1) << "the search row, then one row a piece";
  EXPECT_EQ(m.rows[0].label, "Search in Costumes");
  bool packZero = false, catalogue = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const wardrobe::GroupRow& g = wardrobe::groupRow(rows[i]);
    const ui::Row& row = m.rows[i + 1];
    if (g.extra && g.pack == 0) {
      packZero = true;
      EXPECT_EQ(row.help, util::format("Select to put it on. Item 0x%08X, pack 0x44E21C90.", (unsigned)g.item));
    }
    if (!g.extra) {
      catalogue = true;
      const wardrobe::CatalogRow& c = *wardrobe::catalogueEntry(g.item);
      EXPECT_EQ(row.help.find(wardrobe::categoryName(c.category, true) + ". Select to put it on. Item " +
                              util::format("0x%08X.", (unsigned)g.item)),
                0u)
          << row.help;
    }
  }
  EXPECT_TRUE(packZero);
  EXPECT_TRUE(catalogue);
  // Filtered by a word of one name.
  ui::Menu f;
  f.filter = "TEST SHIRT";
  worldtest::onGame([&] { wardrobe::fillGroupPage(f, 3, true, true); });
  ASSERT_GE(f.rows.size(), 3u);
  EXPECT_EQ(f.rows[1].label, "Clear Search");
  for (size_t i = 2; i < f.rows.size(); ++i) EXPECT_EQ(f.rows[i].label.find("Test Shirt"), 0u) << f.rows[i].label;
}
}  // namespace
