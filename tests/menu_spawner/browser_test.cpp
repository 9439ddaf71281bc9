// The object browser's list, filter, movement, tabs and categories.
#include <windows.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "spawner/spooner.h"
#include "spooner_fixture.h"
#include "ui/keys.h"

using namespace spoonerfx;

namespace {
// Drives the object browser by writing key, wheel and pad state into shared globals, then running
// spooner::browserInput one frame at a time through onGame. Each test reads the outcome back from
// the same BrowserState: tab, rows, selected row, open category and filter. After changing the tab
// directly, a test runs a frame before it counts rows.
spooner::BrowserState& b() { return spooner::browser(); }

struct Browser : Fixture {
  // Seconds handed to browserInput; it moves on by 1/30 per frame(), so timing doesn't depend on
  // the real clock.
  double now = 2000;
  void SetUp() override {
    Fixture::SetUp();
    spooner::mode().typing = false;
    spooner::mode().padPresent = false;
    onGame([] { spooner::setBrowserOpen(true); });
  }
  void TearDown() override {
    // Key state outlives a test, so a key still down here would be held in the next one.
    for (int k = 0; k < 256; ++k) ui::keyState().down[k] = ui::keyState().pressed[k] = false;
    Fixture::TearDown();
  }
  void frame() {
    now += 1.0 / 30;
    const double t = now;
    onGame([t] { spooner::browserInput(t); });
  }
  // A key pressed for one frame, then let go.
  void press(int vk, int with = 0) {
    // A second frame runs with the key up, so typing the same letter twice gives two separate
    // presses. The modifier is marked down but not pressed.
    ui::keyState().down[vk] = ui::keyState().pressed[vk] = true;
    if (with) ui::keyState().down[with] = true;
    frame();
    ui::keyState().down[vk] = ui::keyState().pressed[vk] = false;
    if (with) ui::keyState().down[with] = false;
    frame();
  }
  void type(const std::string& text) {
    // Letter key codes are the capitals' character codes, so 'c' is sent as 'C'. An underscore
    // can't go through here: it needs VK_OEM_MINUS with Shift.
    for (char c : text) press(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  void recentFive() {
    onGame([] {
      for (int i = 0; i < 5; ++i) spooner::pushRecent(0x100 + i, "model " + std::to_string(i));
    });
    onGame([] { spooner::browserSetTab(0); });
    frame();
    ASSERT_EQ(b().rows.size(), 5u);
  }
};

TEST_F(Browser, SingleStepsWrapAndLongMovesStopAtTheEnds) {
  recentFive();
  struct Case {
    int from, key, want;
  };
  // With five rows, Up from 0 wraps to 4, but Page Up from 3 stops at 0 and Page Down from 1 stops
  // at 4.
  const Case cases[] = {
      {0, VK_UP, 4}, {4, VK_DOWN, 0}, {3, VK_PRIOR, 0}, {1, VK_NEXT, 4}, {2, VK_END, 4}, {3, VK_HOME, 0},
  };
  for (const Case& c : cases) {
    b().selectedRow = c.from;
    press(c.key);
    EXPECT_EQ(b().selectedRow, c.want) << "key " << c.key << " from row " << c.from;
  }
}

TEST_F(Browser, TabsWrapBothWaysAndTheWheelMovesRows) {
  onGame([] { spooner::browserSetTab(0); });
  press(VK_LEFT);
  EXPECT_EQ(b().tab, 4);
  press(VK_RIGHT);
  EXPECT_EQ(b().tab, 0);
  // Tabs run from 0 to 4, so 5 is out of range and has to end on tab 0.
  onGame([] { spooner::browserSetTab(5); });
  EXPECT_EQ(b().tab, 0);
  recentFive();
  b().selectedRow = 0;
  b().wheelRows = -3;  // three clicks back: three rows down
  frame();
  EXPECT_EQ(b().selectedRow, 3);
}

TEST_F(Browser, BackFromACategoryReturnsToItsRowAndSoDoesATabSwitch) {
  std::string text;
  // One model per category, as in "Cat3|tg_prop_3", so an opened category has exactly one row.
  for (int i = 0; i < 10; ++i) text += "Cat" + std::to_string(i) + "|tg_prop_" + std::to_string(i) + "\n";
  writeData(L"objects.txt", text);
  onGame([] { spooner::loadCatalogue(); });
  onGame([] { spooner::browserSetTab(1); });
  frame();
  ASSERT_EQ(b().rows.size(), 10u);
  b().selectedRow = 7;
  press(VK_RETURN);
  EXPECT_EQ(b().openCategory, 7);
  ASSERT_EQ(b().rows.size(), 1u);
  EXPECT_EQ(b().rows[0].kind, 1);
  press(VK_BACK);
  EXPECT_EQ(b().openCategory, -1);
  EXPECT_EQ(b().selectedRow, 7);
  press(VK_RETURN);
  // Right and Left leave the tab and come back: the category is closed by then, but row 7 is still
  // remembered.
  press(VK_RIGHT);
  press(VK_LEFT);
  EXPECT_EQ(b().openCategory, -1);
  EXPECT_EQ(b().selectedRow, 7);
  // Back with nothing left to go back from closes the browser.
  press(VK_BACK);
  EXPECT_FALSE(b().open);
}

TEST_F(Browser, TheFilterSplitsAtUnderscoresStopsAtFortyAndPadBEmptiesIt) {
  onGame([] { spooner::browserSetTab(1); });
  frame();
  type("crate");
  press(VK_OEM_MINUS, VK_SHIFT);
  type("tg");
  EXPECT_EQ(b().filter, "crate_tg");
  ASSERT_EQ(b().rows.size(), 1u) << "both words, in any order, from every category";
  // An entry holds two indices, the category and the place within it, not the name itself.
  const spooner::BrowserEntry e = b().rows[0];
  EXPECT_EQ(spooner::catalogue(0)[(size_t)e.first].entries[(size_t)e.second].name, "tg_prop_crate_a");
  press(VK_OEM_MINUS);
  EXPECT_EQ(b().filter, "crate_tg-");
  press(VK_BACK);
  EXPECT_EQ(b().filter, "crate_tg");
  EXPECT_TRUE(b().open);
  // 39 characters plus "a" make 40, and the "b" is dropped.
  b().filter = std::string(39, 'x');
  type("ab");
  EXPECT_EQ(b().filter, std::string(39, 'x') + "a") << "the 41st character is ignored";
  EXPECT_TRUE(b().rows.empty());
  spooner::ModeState& m = spooner::mode();
  m.padPresent = true;
  // With lastButtons at 0, B counts as newly pressed in the next frame.
  m.consumed = m.lastButtons = 0;
  m.buttons = 0x2000;  // B
  frame();
  EXPECT_EQ(b().filter, "");
  EXPECT_TRUE(b().open);
  EXPECT_EQ(b().rows.size(), spooner::catalogue(0).size()) << "the categories again";
  m.buttons = m.lastButtons = 0;
  m.padPresent = false;
}

TEST_F(Browser, EnterOnARecentEntrySpawnsItAndHighlightsTheFirstRow) {
  recentFive();
  b().selectedRow = 3;
  // Copied before Enter, because spawning moves the entry from index 3 to the front.
  const uint64_t key = spooner::recent()[3].key;
  press(VK_RETURN);
  ASSERT_FALSE(spooner::recent().empty());
  EXPECT_EQ(spooner::recent()[0].key, key);
  EXPECT_EQ(b().selectedRow, 0);
  onGame([] { spooner::setBrowserOpen(false); });
  EXPECT_TRUE(b().filter.empty());
}

}  // namespace
