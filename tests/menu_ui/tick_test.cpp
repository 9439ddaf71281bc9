// The UI tick driven by key events as the hook sends them: opening, moving,
// wrapping, Back, the fade, the eased selection and the Esc kept from the game.
#include <gtest/gtest.h>

#include <algorithm>

#include "hook_double.h"
#include "keys_fixture.h"
#include "ui/hotkeys.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/tick.h"

namespace {

struct Tick : keysfx::Ticking {
  int32_t main = -1, sub = -1;
  void SetUp() override {
    keysfx::Keys::SetUp();
    ui::resetPages();
    ui::resetNavigation();
    ui::resetTick();
    main = ui::addPage("Main Menu", "main_menu");
    sub = ui::addPage("Sub", "sub");
    ui::page(main).builder = [this](ui::Menu& m) {
      m.addLink("Sub", sub, "", nullptr);
      for (int i = 1; i < 5; ++i) m.addAction("Row " + std::to_string(i), "", nullptr);
    };
    for (int i = 0; i < 30; ++i) ui::page(sub).addAction("S" + std::to_string(i), "", nullptr);
  }
  void TearDown() override {
    ui::resetPages();
    ui::resetNavigation();
    ui::resetTick();
    keysfx::Keys::TearDown();
  }
  void openMenu() {
    tap(ui::hotkeyKey(0));
    ASSERT_TRUE(ui::isOpen());
  }
  int kept() {  // the last block asked for, 0 when none since the reset
    auto b = hookdouble::blocks;
    return b.empty() ? 0 : b.back();
  }
};

TEST_F(Tick, HeldDownStopsAtTheLastRowANewPressWraps) {
  openMenu();
  keysfx::press(40);
  for (int i = 0; i < 120; ++i) frame();  // 2 s of auto-repeat
  EXPECT_EQ(ui::selectedRow(), 4);
  keysfx::release(40);
  frame();
  EXPECT_EQ(ui::selectedRow(), 4);
  tap(40);
  EXPECT_EQ(ui::selectedRow(), 0);
  tap(38);
  EXPECT_EQ(ui::selectedRow(), 4);
}

TEST_F(Tick, EnterOpensBackReturnsAndClosesAtTheMainPage) {
  openMenu();
  tap(13);
  EXPECT_EQ(ui::currentPage(), sub);
  tap(8);
  EXPECT_EQ(ui::currentPage(), main);
  tap(8);
  EXPECT_FALSE(ui::isOpen());
  openMenu();
  EXPECT_EQ(ui::currentPage(), main);
}

TEST_F(Tick, FadeReversesFromWhereItIs) {
  keysfx::press(ui::hotkeyKey(0));
  frame(0.035);
  keysfx::release(ui::hotkeyKey(0));
  frame(0.035);
  EXPECT_NEAR(ui::fade(), 0.5f, 1e-4);
  keysfx::press(ui::hotkeyKey(0));
  frame(0.035);
  EXPECT_FALSE(ui::isOpen());
  EXPECT_NEAR(ui::fade(), 0.25f, 1e-4);
  keysfx::release(ui::hotkeyKey(0));
  for (int i = 0; i < 10; ++i) frame(0.035);
  EXPECT_EQ(ui::fade(), 0.0f);
}

TEST_F(Tick, AMoveEasesAPageChangeJumps) {
  openMenu();
  EXPECT_EQ(ui::drawnSelection(), 0.0f);
  keysfx::press(40);
  frame();
  const float first = ui::drawnSelection();
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 1.0f);
  keysfx::release(40);
  for (int i = 0; i < 5; ++i) frame();  // a tenth of a second in all
  EXPECT_GT(ui::drawnSelection(), 0.9f);
  EXPECT_LT(ui::drawnSelection(), 1.0f);
  for (int i = 0; i < 15; ++i) frame();
  EXPECT_EQ(ui::drawnSelection(), 1.0f);
  ui::selectRow(0);
  tap(13);  // into Sub at row 0: drawn at once
  ASSERT_EQ(ui::currentPage(), sub);
  EXPECT_EQ(ui::drawnSelection(), 0.0f);
  tap(38);  // wraps to the last row: jumps
  EXPECT_EQ(ui::selectedRow(), 29);
  EXPECT_EQ(ui::drawnSelection(), (float)(29 - ui::navStack().back().top));
}

TEST_F(Tick, EscKeptOnlyWhenItWentDownWithTheMenuOpen) {
  openMenu();
  keysfx::press(27);
  frame();
  keysfx::press(27);  // the key's auto-repeat
  frame();
  ui::close();  // as a row that closes the menu does, Esc still held
  frame();
  ASSERT_FALSE(ui::isOpen());
  hookdouble::blocks.clear();
  frame();
  EXPECT_EQ(kept(), 3);
  keysfx::release(27);
  const double released = now;
  frame();
  while (now < released + 0.24) {
    hookdouble::blocks.clear();
    frame();
    EXPECT_EQ(kept(), 3) << now - released;
  }
  for (int i = 0; i < 3; ++i) frame();
  hookdouble::blocks.clear();
  frame();
  EXPECT_TRUE(hookdouble::blocks.empty());
  // An Esc the player gives the game with the menu closed reaches it.
  keysfx::press(27);
  frame();
  frame();
  EXPECT_TRUE(hookdouble::blocks.empty());
  keysfx::release(27);
}

TEST_F(Tick, OpenMenuKeepsTheMenuKeysAndThePads) {
  openMenu();
  hookdouble::blocks.clear();
  frame();
  EXPECT_EQ(kept(), 1 | 2);  // 0x102 without a keyboard filter: the whole keyboard
}

}  // namespace
