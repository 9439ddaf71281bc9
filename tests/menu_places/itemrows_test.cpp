// Key bindings and favorites made on a bookmark's own rows: they act on the
// bookmark they were made on, after a restart too, and never on another.
#include <string>

#include "core/files.h"
#include "core/i18n.h"
#include "core/notices.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "places_fixture.h"
#include "services/favorites.h"
#include "services/keybinds.h"
#include "ui/keycapture.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"

using namespace placesfx;

namespace {
enum { J = 74, K = 75 };

struct ItemRows : Fixture {
  int32_t one = -1;
  void SetUp() override {
    Fixture::SetUp();
    util::flushWrites();
    removeData(L"settings.ini");
    favorites::resetFavorites();
    keybinds::resetKeybinds();
    ui::resetCapture();
    writeData(L"locations.txt",
              "# two places\n"
              "dock|-400|600|0|Vice City|Port|Gas Stations||Dock Gas|\n"
              "hotel|-600|600|30|Vice Beach|Ocean Beach|Hotels||Tidewater Hotel|\n");
    onGame([] {
      locations::load();
      bookmarks::load();
    });
    locations::registerPages();
    bookmarks::registerPages();
    favorites::registerPages();
    one = bookmarks::bookmarkPage();
    place(me(), 10, 20, 30);
    onGame([] { bookmarks::saveCurrent("Home"); });
    place(me(), 500, 500, 40);
    onGame([] { bookmarks::saveCurrent("Beach"); });
  }
  void TearDown() override {
    i18n::setTable("en-US", {});
    ui::resetCapture();
    keybinds::resetKeybinds();
    favorites::resetFavorites();
    Fixture::TearDown();
  }
  int32_t rowOf(const std::string& key) {
    int32_t r = -1;
    onGame([&] {
      ui::buildPage(one);
      r = ui::findRow(one, key);
    });
    return r;
  }
  // A binding on the key made on the row of the open bookmark.
  void bind(int bookmark, const std::string& row, int key = J) {
    bookmarks::selected() = bookmark;
    const int32_t r = rowOf(row);
    ASSERT_GE(r, 0) << row;
    onGame([&] {
      keybinds::onRowPicked(one, r);
      keybinds::onCaptured(key);
    });
    ui::resetCapture();
    ASSERT_FALSE(keybinds::list().empty());
    ASSERT_EQ(keybinds::list().back().key, key);
  }
  // The key pressed: its row found and run, as the frame step does.
  bool fire(const keybinds::Binding& b) {
    bool ran = false;
    onGame([&] {
      int32_t p = -1, r = -1;
      keybinds::findRow(b, &p, &r);
      if (p >= 0) ran = ui::runRow(p, r);
    });
    runJobs();
    return ran;
  }
  void restart() {
    keybinds::resetKeybinds();
    onGame([] {
      bookmarks::load();
      keybinds::load();
      favorites::load();
    });
    bookmarks::selected() = -1;
  }
  // = on a row of the open bookmark, or on a bookmark's row of Saved
  // Locations (-1: the open bookmark's own page).
  void pressEquals(int bookmark, const std::string& row, bool onList = false) {
    const int32_t page = onList ? bookmarks::savedPage() : one;
    bookmarks::selected() = bookmark;
    onGame([&] {
      ui::buildPage(page);
      const int32_t r = onList ? 2 + bookmark : ui::findRow(page, row);
      ASSERT_GE(r, 0) << row;
      ui::navStack().clear();
      ui::openPage(page);
      ui::navStack().back().selected = r;
      favorites::toggleRow();
    });
  }
  bool starred(int bookmark, const std::string& row) {
    bookmarks::selected() = bookmark;
    const int32_t r = rowOf(row);
    return r >= 0 && favorites::isFavoriteRow(one, r);
  }
  // Enter on the favorite, from wherever the player is: where they land.
  float goesTo(const favorites::Entry& e) {
    place(me(), -300, -300, 25);
    onGame([&] { ui::RowRef::goTo(e.ref, true); });
    runJobs();
    return where(me()).x;
  }
};

TEST_F(ItemRows, ABindingOnTeleportHereGoesToItsBookmarkWhateverIsOpen) {
  bind(0, "Teleport Here");
  bookmarks::selected() = 1;  // Beach opened
  place(me(), -300, -300, 25);
  EXPECT_TRUE(fire(keybinds::list()[0]));
  EXPECT_EQ(where(me()).x, 10) << "Home, not the bookmark open now";
  EXPECT_EQ(where(me()).y, 20);

  restart();
  ASSERT_EQ(keybinds::list().size(), 1u);
  place(me(), -300, -300, 25);
  EXPECT_TRUE(fire(keybinds::list()[0])) << "after a restart nothing is open";
  EXPECT_EQ(where(me()).x, 10);
  bookmarks::selected() = 1;
  place(me(), -300, -300, 25);
  EXPECT_TRUE(fire(keybinds::list()[0]));
  EXPECT_EQ(where(me()).x, 10) << "after a restart, with Beach opened";
}

TEST_F(ItemRows, OverwriteAndDeleteBoundOnOneBookmarkNeverTouchAnother) {
  bind(0, "Overwrite With Current Position");
  bookmarks::selected() = 1;
  place(me(), 70, 80, 30);
  fire(keybinds::list()[0]);
  ASSERT_EQ(bookmarks::saved().size(), 2u);
  EXPECT_EQ(bookmarks::saved()[0].position.x, 70) << "Home takes the position";
  EXPECT_EQ(bookmarks::saved()[1].position.x, 500) << "Beach keeps its own";

  // Home deleted: the binding finds nothing and changes nothing.
  bookmarks::selected() = 0;
  onGame([] {
    bookmarks::remove();
    bookmarks::remove();
  });
  ASSERT_EQ(bookmarks::saved().size(), 1u);
  bookmarks::selected() = 0;  // Beach opened
  place(me(), 1, 2, 30);
  EXPECT_FALSE(fire(keybinds::list()[0]));
  EXPECT_EQ(bookmarks::saved()[0].position.x, 500) << "Beach is never overwritten";
  bool gone = false;
  int32_t p = 0, r = 0;
  onGame([&] { keybinds::findRow(keybinds::list()[0], &p, &r, &gone); });
  EXPECT_TRUE(gone);
  onGame([] { keybinds::fire(keybinds::list()[0]); });
  EXPECT_TRUE(hasNotice("J: Home > Overwrite With Current Position is gone: nothing done"));

  // A binding on Delete of Beach, fired while another bookmark is open.
  onGame([] { bookmarks::saveCurrent("Cliff"); });
  bind(0, "Delete", K);
  bookmarks::selected() = 1;
  fire(keybinds::list().back());
  fire(keybinds::list().back());
  ASSERT_EQ(bookmarks::saved().size(), 1u);
  EXPECT_EQ(bookmarks::saved()[0].name, "Cliff") << "Beach went, Cliff stays";
}

// A binding line written before bindings kept their item names the bookmark
// by the page title it had (the bookmark's name).
TEST_F(ItemRows, ALineFromBeforeNamesItsBookmarkByItsTitle) {
  writeData(L"settings.ini", "keybind.1=J|none|0|1|bookmark|Teleport Here|Beach\n");
  restart();
  ASSERT_EQ(keybinds::list().size(), 1u);
  bookmarks::selected() = 0;
  place(me(), -300, -300, 25);
  EXPECT_TRUE(fire(keybinds::list()[0]));
  EXPECT_EQ(where(me()).x, 500);
  onGame([] { keybinds::save(); });
  EXPECT_NE(readData(L"settings.ini").find("keybind.1=J|none|0|1|bookmark|Teleport Here|Beach\n"),
            std::string::npos)
      << "a line without an item is written as it was";
}

TEST_F(ItemRows, AFavoriteOnTeleportHereGoesToItsBookmark) {
  bookmarks::selected() = 0;
  const int32_t r = rowOf("Teleport Here");
  onGame([&] {
    ui::openPage(one);
    ui::navStack().back().selected = r;
    favorites::toggleRow();
  });
  ASSERT_EQ(favorites::entryCount(), 1);
  const ui::RowRef ref = favorites::entries()[0].ref;
  bookmarks::selected() = 1;
  onGame([&] { ui::buildPage(one); });
  EXPECT_FALSE(favorites::isFavoriteRow(one, rowOf("Teleport Here"))) << "Beach's row is no favorite";
  place(me(), -300, -300, 25);
  onGame([&] { ui::RowRef::goTo(ref, true); });
  runJobs();
  EXPECT_EQ(where(me()).x, 10);

  // After a restart: read back from settings.ini, nothing open.
  favorites::resetStore();
  onGame([] { favorites::load(); });
  ASSERT_EQ(favorites::entryCount(), 1);
  bookmarks::selected() = 1;
  ui::resetNavigation();
  place(me(), -300, -300, 25);
  onGame([] { ui::RowRef::goTo(favorites::entries()[0].ref, true); });
  runJobs();
  EXPECT_EQ(where(me()).x, 10);

  // Home deleted: the favorite finds nothing.
  bookmarks::selected() = 0;
  onGame([] {
    bookmarks::remove();
    bookmarks::remove();
  });
  int32_t found = 0;
  onGame([&] { EXPECT_LT(ui::RowRef::resolve(favorites::entries()[0].ref, &found), 0); });
  bool went = true;
  onGame([&] { went = ui::RowRef::goTo(favorites::entries()[0].ref, true); });
  EXPECT_FALSE(went);
}

// A default name never repeats one in the list, after a delete too.
TEST_F(ItemRows, DefaultNamesNeverRepeatOneInTheList) {
  onGame([] { bookmarks::saveCurrent(""); });
  ASSERT_EQ(bookmarks::saved().size(), 3u);
  EXPECT_EQ(bookmarks::saved()[2].name, "Spot 3");
  bookmarks::selected() = 0;  // Home deleted: two left, Spot 3 among them
  onGame([] {
    bookmarks::remove();
    bookmarks::remove();
  });
  ASSERT_EQ(bookmarks::saved().size(), 2u);
  onGame([] { bookmarks::saveCurrent(""); });
  EXPECT_EQ(bookmarks::saved()[2].name, "Spot 4");
  const int32_t savedPage = bookmarks::savedPage();
  onGame([&] {
    ui::buildPage(savedPage);
    ui::page(savedPage).rows[0].action();
  });
  EXPECT_EQ(ui::textEntry().text, "Spot 5") << "Save Current Location's name to start from";
  ui::endTyping();
}

// A binding on a place of a list: the list shows other places after a
// restart (and other names in another language); the key still goes there.
TEST_F(ItemRows, ABindingOnAPlaceRowGoesThereAfterARestart) {
  const int32_t list = locations::listPage();
  locations::selectedRegion() = "Vice Beach";
  locations::selectedDistrict() = "Ocean Beach";
  locations::listMode() = locations::kDistrict;
  // Made in another language: the row's key is the English name all the same.
  i18n::setTable("de-DE", {{"name.location.hotel", "Hotel Tidewater"}});
  int32_t r = -1;
  onGame([&] {
    ui::buildPage(list);
    r = ui::findRow(list, "Tidewater Hotel");
    ASSERT_GE(r, 0);
    EXPECT_EQ(ui::page(list).rows[(size_t)r].label, "Hotel Tidewater");
    EXPECT_EQ(ui::page(list).rows[(size_t)r].key, "Tidewater Hotel");
    keybinds::onRowPicked(list, r);
    keybinds::onCaptured(J);
  });
  ui::resetCapture();
  ASSERT_EQ(keybinds::list().size(), 1u);
  EXPECT_EQ(keybinds::list()[0].thing, "place:hotel");
  EXPECT_NE(readData(L"settings.ini").find("keybind.1=J|none|0|1|locations|Tidewater Hotel|Ocean Beach||place:hotel\n"),
            std::string::npos);

  i18n::setTable("en-US", {});
  restart();
  locations::selectedRegion().clear();  // the list as at start: nothing chosen
  locations::selectedDistrict().clear();
  place(me(), 100, 100, 25);
  EXPECT_TRUE(fire(keybinds::list()[0]));
  EXPECT_EQ(where(me()).x, -600);

  // The list shows the other district, with the row's name in another language.
  locations::selectedRegion() = "Vice City";
  locations::selectedDistrict() = "Port";
  place(me(), 100, 100, 25);
  keybinds::Binding renamed = keybinds::list()[0];
  renamed.row = "Hotel Tidewater";
  EXPECT_TRUE(fire(renamed));
  EXPECT_EQ(where(me()).x, -600);
}

// A rename keeps a bookmark's bindings and favorites: they act on it under
// its new name, after a restart too.
TEST_F(ItemRows, ARenameKeepsItsBindingsAndFavorites) {
  bind(0, "Teleport Here");
  pressEquals(0, "Teleport Here");
  pressEquals(0, "Home", true);
  ASSERT_EQ(favorites::entryCount(), 2);
  bookmarks::selected() = 0;
  onGame([] { bookmarks::rename("Casa"); });
  ASSERT_EQ(bookmarks::saved()[0].name, "Casa");
  for (int restarted = 0; restarted < 2; ++restarted) {
    SCOPED_TRACE(restarted ? "after a restart" : "at once");
    if (restarted) restart();
    EXPECT_EQ(keybinds::rowText(keybinds::list()[0]), "Casa > Teleport Here");
    bookmarks::selected() = 1;
    place(me(), -300, -300, 25);
    EXPECT_TRUE(fire(keybinds::list()[0]));
    EXPECT_EQ(where(me()).x, 10);
    EXPECT_EQ(goesTo(favorites::entries()[0]), 10);
    EXPECT_TRUE(starred(0, "Teleport Here"));
    EXPECT_FALSE(starred(1, "Teleport Here"));
    bookmarks::selected() = -1;
    onGame([] { ui::RowRef::goTo(favorites::entries()[1].ref, true); });
    EXPECT_EQ(ui::currentPage(), one) << "the link favorite opens Casa";
    EXPECT_EQ(bookmarks::selected(), 0);
  }
}

// Two saved locations of one name are two items: a binding or favorite of the
// second goes to the second, and stays with it when the first is deleted.
TEST_F(ItemRows, TwoLocationsOfOneNameAreEachTheirOwn) {
  place(me(), 700, 700, 30);
  onGame([] { bookmarks::saveCurrent("Home"); });
  ASSERT_EQ(bookmarks::saved().size(), 3u);
  bind(2, "Teleport Here");
  pressEquals(2, "Teleport Here");
  pressEquals(2, "Home", true);
  ASSERT_EQ(favorites::entryCount(), 2) << "the second Home's rows are not the first's";
  EXPECT_TRUE(starred(2, "Teleport Here"));
  EXPECT_FALSE(starred(0, "Teleport Here"));
  bookmarks::selected() = 0;
  place(me(), -300, -300, 25);
  EXPECT_TRUE(fire(keybinds::list()[0]));
  EXPECT_EQ(where(me()).x, 700);
  EXPECT_EQ(goesTo(favorites::entries()[0]), 700);
  bookmarks::selected() = -1;
  onGame([] { ui::RowRef::goTo(favorites::entries()[1].ref, true); });
  EXPECT_EQ(bookmarks::selected(), 2) << "the link favorite opens the second Home";

  restart();
  EXPECT_TRUE(fire(keybinds::list()[0]));
  EXPECT_EQ(where(me()).x, 700) << "after a restart";

  // The first Home deleted: the second one's keys follow it.
  bookmarks::selected() = 0;
  onGame([] {
    bookmarks::remove();
    bookmarks::remove();
  });
  ASSERT_EQ(bookmarks::saved().size(), 2u);
  bool gone = true;
  int32_t p = -1, r = -1;
  onGame([&] { keybinds::findRow(keybinds::list()[0], &p, &r, &gone); });
  EXPECT_FALSE(gone);
  place(me(), -300, -300, 25);
  EXPECT_TRUE(fire(keybinds::list()[0]));
  EXPECT_EQ(where(me()).x, 700);
  EXPECT_EQ(goesTo(favorites::entries()[0]), 700);
  EXPECT_TRUE(starred(1, "Teleport Here"));
}

// A binding or favorite of a deleted bookmark says it is gone and never acts
// on the one saved next under the name offered.
TEST_F(ItemRows, ADeletedBookmarksKeysNeverActOnTheNextOfItsName) {
  place(me(), 70, 80, 30);
  onGame([] { bookmarks::saveCurrent(""); });
  ASSERT_EQ(bookmarks::saved()[2].name, "Spot 3");
  bind(2, "Teleport Here");
  bind(2, "Delete", K);
  pressEquals(2, "Teleport Here");
  bookmarks::selected() = 2;
  onGame([] {
    bookmarks::remove();
    bookmarks::remove();
  });
  place(me(), 90, 90, 30);
  onGame([] { bookmarks::saveCurrent(""); });
  ASSERT_EQ(bookmarks::saved().size(), 3u);
  ASSERT_EQ(bookmarks::saved()[2].name, "Spot 3");
  EXPECT_FALSE(starred(2, "Teleport Here")) << "the new Spot 3 is no favorite";
  for (int restarted = 0; restarted < 2; ++restarted) {
    SCOPED_TRACE(restarted ? "after a restart" : "at once");
    if (restarted) restart();
    ASSERT_EQ(keybinds::list().size(), 2u);
    for (const keybinds::Binding& b : std::vector<keybinds::Binding>(keybinds::list())) {
      bool gone = false;
      int32_t p = -1, r = -1;
      onGame([&] { keybinds::findRow(b, &p, &r, &gone); });
      EXPECT_TRUE(gone) << b.row;
      place(me(), -300, -300, 25);
      fire(b);
      fire(b);
      EXPECT_EQ(where(me()).x, -300) << b.row;
    }
    EXPECT_EQ(bookmarks::saved().size(), 3u) << "the new Spot 3 is not deleted";
    const int32_t fav = favorites::favoritesPage();
    std::string shown;
    onGame([&] {
      ui::buildPage(fav);
      shown = ui::Row::valueText(ui::page(fav).rows[0]);
    });
    EXPECT_EQ(shown, "Not found") << "the favorite on Favorites";
  }
}

// A favorite of a bookmark's row made before favorites kept their item keeps
// its star there, and = takes it off.
TEST_F(ItemRows, AFavoriteFromBeforeItemsKeepsItsStar) {
  util::flushWrites();
  writeData(L"settings.ini", "favorite.1=bookmark|Teleport Here|0||Teleport Here\n");
  onGame([] { favorites::load(); });
  ASSERT_EQ(favorites::entryCount(), 1);
  EXPECT_TRUE(starred(0, "Teleport Here"));
  pressEquals(0, "Teleport Here");
  EXPECT_EQ(favorites::entryCount(), 0) << "taken off, not a second one added";
  EXPECT_FALSE(starred(0, "Teleport Here"));
}

}  // namespace
