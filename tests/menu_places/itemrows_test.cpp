// Key bindings and favorites made on a bookmark's own rows: they act on the
// bookmark they were made on, after a restart too, and never on another.
#include <string>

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
    });
    bookmarks::selected() = -1;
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

}  // namespace
