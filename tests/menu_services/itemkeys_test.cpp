// What follows a saved item: bindings and favorites in every form they name
// it by, carried by a rename, gone after a delete (in settings.ini too), and
// favorites made before items were kept, on a small list of slot items.
#include <algorithm>
#include <string>
#include <vector>

#include "hook_double.h"
#include "services/favorites.h"
#include "services/itemkeys.h"
#include "services/keybinds.h"
#include "services_fixture.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace {
using svcfx::hasNotice;

// Main Menu > Things (one link per item, keyed "N. name") > Thing (the page
// of the item opened, with Use).
std::vector<std::string> g_names;  // slot n at n - 1; empty: free
int g_open = -1;
std::vector<std::string> g_used;   // the item each Use ran on
int32_t g_list = -1, g_one = -1;

std::string keyOf(int slot) {
  return slot >= 0 && slot < (int)g_names.size() && !g_names[(size_t)slot].empty()
             ? std::to_string(slot + 1) + ". " + g_names[(size_t)slot]
             : std::string();
}
// A key, or the slot number alone, or a bare name (forms from before).
int slotOf(const std::string& key) {
  for (int i = 0; i < (int)g_names.size(); ++i)
    if (!keyOf(i).empty() && ui::keyEquals(keyOf(i), key)) return i;
  if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos) {
    const int n = atoi(key.c_str());
    return n >= 1 && n <= (int)g_names.size() && !g_names[(size_t)n - 1].empty() ? n - 1 : -1;
  }
  for (int i = 0; i < (int)g_names.size(); ++i)
    if (!g_names[(size_t)i].empty() && g_names[(size_t)i] == key) return i;
  return -1;
}

void buildTree() {
  g_names = {"One", "Two", "Three"};
  g_open = -1;
  g_used.clear();
  ui::addPage("Main Menu", "main_menu");
  g_list = ui::addPage("Things", "things");
  g_one = ui::addPage("Thing", "thing");
  ui::page(0).addLink("Things", g_list, "", nullptr);
  ui::page(g_list).builder = [](ui::Menu& m) {
    for (int i = 0; i < (int)g_names.size(); ++i)
      if (!g_names[(size_t)i].empty())
        m.addLink(keyOf(i), g_one, "", [i] { g_open = i; }).thing("thing", keyOf(i));
  };
  ui::page(g_one).builder = [](ui::Menu& m) {
    if (keyOf(g_open).empty()) return;
    m.title = g_names[(size_t)g_open];
    const int slot = g_open;
    m.addAction("Use", "", [slot] { g_used.push_back(keyOf(slot)); });
  };
  ui::page(g_one).itemKey = [] { return keyOf(g_open); };
  ui::page(g_one).showItem = [](const std::string& key, bool select) {
    const int slot = slotOf(key);
    if (slot >= 0 && select) g_open = slot;
    return slot >= 0;
  };
  itemkeys::Items items;
  items.itemPage = "thing";
  items.listPages = {"things"};
  items.kind = "thing";
  items.slotNumbers = true;
  items.keyOf = [](const std::string& key) { return keyOf(slotOf(key)); };
  itemkeys::registerItems("thing", items);
  favorites::registerKind("thing", "Things", "", [](ui::Menu& m, const std::string& key) {
    const int slot = slotOf(key);
    if (slot < 0) return false;
    m.addAction(keyOf(slot), "", nullptr).thing("thing", keyOf(slot));
    return true;
  });
  const int32_t fav = favorites::registerPages();
  ui::page(0).addLink("Favorites", fav, "", nullptr);
}

struct ItemKeys : svcfx::Services {
  void SetUp() override {
    svcfx::Services::SetUp();
    favorites::resetFavorites();
    keybinds::resetKeybinds();
    itemkeys::resetForTests();
    buildTree();
  }
  void TearDown() override {
    keybinds::resetKeybinds();
    favorites::resetFavorites();
    itemkeys::resetForTests();
    svcfx::Services::TearDown();
  }
  // The menu at the page by its links from the Main Menu (the item's link
  // on Things for the item page), the row selected.
  void openAt(int32_t page, int slot, const std::string& rowKey, bool byLinks = true) {
    ui::navStack().clear();
    ui::open();
    if (!byLinks) {
      // Reached another way (a Right on a row): no path.
      g_open = slot;
      ui::openPage(page);
      ui::selectRow(ui::findRow(page, rowKey));
      return;
    }
    ui::selectRow(ui::findLinkRow(0, "Things"));
    ui::openPage(g_list);
    if (page == g_one) {
      const int32_t link = ui::findLinkRow(g_list, keyOf(slot));
      ui::selectRow(link);
      ui::Row::activate(ui::page(g_list).rows[(size_t)link]);
    }
    ui::selectRow(ui::findRow(page, rowKey));
  }
  bool starred(int32_t page, int slot, const std::string& rowKey, bool byLinks = true) {
    openAt(page, slot, rowKey, byLinks);
    return favorites::isFavoriteRow(page, ui::selectedRow());
  }
  static keybinds::Binding binding(const std::string& page, const std::string& row, const std::string& item,
                                   const std::string& thing = {}, const std::string& title = "Thing") {
    keybinds::Binding b;
    b.page = page;
    b.row = row;
    b.title = title;
    b.item = item;
    b.thing = thing;
    return b;
  }
  // The item the binding's Use ran on, or what it found.
  static std::string run(const keybinds::Binding& b) {
    int32_t p = -1, r = -1;
    bool gone = false;
    keybinds::findRow(b, &p, &r, &gone);
    if (gone) return "gone";
    if (p < 0) return "not found";
    if (p == g_list) return ui::page(p).rows[(size_t)r].key;
    g_used.clear();
    ui::runRow(p, r);
    return g_used.empty() ? "nothing" : g_used.back();
  }
};

// Every form that names item 2 follows it to its new name; a delete leaves
// them all gone, and the item saved next in its slot under the old name is
// none of theirs, after a restart too.
TEST_F(ItemKeys, ARenameCarriesEveryFormAndADeleteLeavesThemGone) {
  keybinds::list() = {binding("thing", "Use", "2. Two"),                  // the item's own page
                      binding("things", "2. Two", "", "thing:2. Two"),  // its row on the list
                      binding("thing", "Use", "", "", "Two"),           // a line from before items
                      binding("thing", "Use", "1. One")};               // another item
  svcfx::writeSettings(
      "favorite.1=thing|Use|1||Use|Things|2. Two\nfavitem.1=thing|Use|2. Two\n"  // the item's page, by path
      "favorite.2=things|2. Two|1||2. Two|Things\n"                             // its link on the list
      "favorite.3=thing|Use|1||Use|Things|1. One\nfavitem.3=thing|Use|1. One\n"
      "favthing.1=thing|2. Two|2. Two\nfavthing.2=thing|1. One|1. One\n");
  favorites::load();
  ASSERT_EQ(favorites::entryCount(), 3);
  ASSERT_EQ(favorites::thingCount(), 2);

  itemkeys::change("thing", {{"2. Two", "2. Deux"}});
  g_names[1] = "Deux";
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(run(keybinds::list()[i]), "2. Deux") << i;
  EXPECT_EQ(run(keybinds::list()[3]), "1. One");
  EXPECT_EQ(keybinds::list()[2].item, "2. Deux") << "the line from before takes the item's key";
  EXPECT_EQ(favorites::entries()[0].ref.item, "2. Deux");
  EXPECT_EQ(favorites::entries()[0].ref.path, (std::vector<std::string>{"Things", "2. Deux"}));
  EXPECT_EQ(favorites::entries()[1].ref.rowKey, "2. Deux");
  EXPECT_EQ(favorites::entries()[1].englishLabel, "2. Deux");
  EXPECT_EQ(favorites::entries()[2].ref.item, "1. One");
  EXPECT_EQ(favorites::things()[0].key, "2. Deux");
  EXPECT_EQ(favorites::things()[0].label, "2. Deux");
  EXPECT_TRUE(starred(g_one, 1, "Use"));
  EXPECT_TRUE(starred(g_list, 1, "2. Deux"));
  ui::close();

  itemkeys::change("thing", {{"2. Deux", ""}});
  g_names[1] = "Two";  // saved again in its slot under the name it had
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(run(keybinds::list()[i]), "gone") << i;
  EXPECT_EQ(run(keybinds::list()[3]), "1. One");
  EXPECT_FALSE(starred(g_one, 1, "Use"));
  EXPECT_FALSE(starred(g_list, 1, "2. Two"));
  EXPECT_TRUE(starred(g_one, 0, "Use")) << "another item's favorite stays";
  ui::close();
  EXPECT_TRUE(favorites::entries()[0].gone && favorites::entries()[1].gone && favorites::things()[0].gone);

  // After a restart: the lines say so.
  const std::string file = svcfx::readSettings();
  EXPECT_NE(file.find("keybind.1=none|none|0|1|thing|Use|Thing|2. Deux||gone\n"), std::string::npos) << file;
  EXPECT_NE(file.find("keybind.4=none|none|0|1|thing|Use|Thing|1. One\n"), std::string::npos) << file;
  EXPECT_NE(file.find("favitem.1=thing|Use|2. Deux|gone\n"), std::string::npos) << file;
  EXPECT_NE(file.find("favitem.2=things|2. Deux||gone\n"), std::string::npos) << file;
  EXPECT_NE(file.find("favthing.1=thing|2. Deux|2. Deux|gone\n"), std::string::npos) << file;
  keybinds::resetKeybinds();
  keybinds::load();
  favorites::load();
  ASSERT_EQ(keybinds::list().size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(run(keybinds::list()[i]), "gone") << i;
  ASSERT_EQ(favorites::entryCount(), 3);
  EXPECT_TRUE(favorites::entries()[0].gone && favorites::entries()[1].gone && !favorites::entries()[2].gone);
  EXPECT_TRUE(favorites::things()[0].gone);
  EXPECT_FALSE(starred(g_one, 1, "Use"));
  ui::close();
}

// = on a gone favorite's row takes that one off; = on the new item's row
// adds a favorite of its own.
TEST_F(ItemKeys, EqualsOnAGoneFavoriteTakesItOff) {
  svcfx::writeSettings("favorite.1=thing|Use|1||Use|Things|2. Two\nfavitem.1=thing|Use|2. Two|gone\n"
                       "favthing.1=thing|2. Two|2. Two|gone\n");
  favorites::load();
  openAt(g_one, 1, "Use");
  favorites::toggleRow();
  EXPECT_TRUE(hasNotice("Added to Favorites (2 / 50): Use")) << "the new item's own";
  ASSERT_EQ(favorites::entryCount(), 2);
  EXPECT_FALSE(favorites::entries()[1].gone);

  ui::selectRow(ui::findLinkRow(0, "Favorites"));
  ui::navStack().clear();
  ui::openPage(favorites::favoritesPage());
  const ui::Menu& fav = ui::page(favorites::favoritesPage());
  EXPECT_EQ(ui::Row::valueText(fav.rows[0]), "Not found");
  ui::selectRow(0);
  favorites::toggleRow();
  ASSERT_EQ(favorites::entryCount(), 1) << "the gone one taken off, no copy added";
  EXPECT_FALSE(favorites::entries()[0].gone);

  // Favorites > Things: the gone thing is not found, and = takes it off.
  ui::openPage(favorites::favoritesPage());
  const int32_t link = ui::findLinkRow(favorites::favoritesPage(), "Things");
  ASSERT_GE(link, 0);
  ui::selectRow(link);
  ui::Row::activate(ui::page(favorites::favoritesPage()).rows[(size_t)link]);
  const int32_t kind = ui::currentPage();
  EXPECT_EQ(ui::Row::valueText(ui::page(kind).rows[0]), "Not found");
  ui::selectRow(0);
  favorites::toggleRow();
  EXPECT_EQ(favorites::thingCount(), 0);
  ui::close();
}

// Favorites made before favorites kept their item: the slot number alone of
// a thing, a row by its page's key (any item's page) or by its path (the
// item the path opened). Each shows its star there and = takes it off.
TEST_F(ItemKeys, FavoritesFromBeforeItemsKeepTheirStar) {
  svcfx::writeSettings("favthing.1=thing|2|2. Two\n"
                       "favorite.1=thing|Use|0||Use\n"
                       "favorite.2=thing|Use|1||Use|Things|3. Three\n");
  favorites::load();
  EXPECT_FALSE(starred(g_list, 0, "1. One"));
  EXPECT_TRUE(starred(g_list, 1, "2. Two")) << "by the slot number";
  favorites::toggleRow();
  EXPECT_EQ(favorites::thingCount(), 0);

  EXPECT_TRUE(starred(g_one, 0, "Use", false)) << "by the page's key: any item's";
  EXPECT_TRUE(starred(g_one, 1, "Use", false));
  favorites::toggleRow();
  ASSERT_EQ(favorites::entryCount(), 1) << "taken off, not a second one added";
  EXPECT_EQ(favorites::entries()[0].ref.rowKey, "Use");
  EXPECT_TRUE(favorites::entries()[0].ref.byPath);

  EXPECT_FALSE(starred(g_one, 1, "Use")) << "by its path: Three's only";
  EXPECT_TRUE(starred(g_one, 2, "Use"));
  favorites::toggleRow();
  EXPECT_EQ(favorites::entryCount(), 0);
  ui::close();

  const struct {
    const char* key;
    const char* old;
  } cases[] = {{"3. Home", "3"}, {"12. A. B", "12"}, {"Home", ""}, {". Home", ""}, {"3x. Home", ""}, {"3.Home", ""}};
  for (const auto& c : cases) EXPECT_EQ(itemkeys::slotNumberKey("thing", c.key), c.old) << c.key;
  EXPECT_EQ(itemkeys::slotNumberKey("vehicle", "3. Home"), "") << "a kind without slot numbers";
}
}  // namespace
