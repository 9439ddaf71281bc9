// Key binding lines, the checks, the frame step and the pages' pick and
// capture results.
#include "core/files.h"
#include "hook_double.h"
#include "services/hotkeyrows.h"
#include "services/keybinds.h"
#include "services/settings.h"
#include "services_fixture.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/keycapture.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace {
using svcfx::hasLog;
using svcfx::Services;
enum { E = 69, J = 74, W = 87, Shift = 16, Alt = 18, F7 = 118 };

struct Keybinds : Services {};

// A line reads key|pad|when|keep|page|row|title. The pad field may be left out, as in E|2|1|p|r,
// where 2 is taken as when; a missing title falls back to the page. Modifiers add up as Ctrl 1,
// Alt 2 and Shift 4, so ctrl+shift+e gives 5, and RB+A is 0x0200 | 0x1000 = 0x1200.
TEST_F(Keybinds, FieldLayouts) {
  // Odd values bend rather than fail: when is held to 0..2 (7 gives 2, -1 and abc give 0), and
  // keep is false for a trimmed 0, while no and an empty field mean true. A key name that can't be
  // read drops its modifiers too: Alt+Bogus gives key 0 and modifiers 0.
  struct Case {
    const char* value;
    bool ok;
    // Tells two failures apart: E|none|1|p is short of fields, while a line with an empty page has
    // enough of them and is refused with this false.
    bool tooFew;
    int key, mods, pad, when;
    bool keep;
    const char *page, *row, *title;
  } cases[] = {
      {"Alt+J|none|1|1|player_movement|Super Jump|Movement", true, false, J, 2, 0, 1, true, "player_movement",
       "Super Jump", "Movement"},
      {"Alt+J|RB+A|1|1|p|r|t|extra|more", true, false, J, 2, 0x1200, 1, true, "p", "r", "t"},
      {"ctrl+shift+e|rb+a|2|0|p|r", true, false, E, 5, 0x1200, 2, false, "p", "r", "p"},
      {"E|2|1|p|r", true, false, E, 0, 0, 2, true, "p", "r", "p"},
      {"E|none|1|p", false, true, 0, 0, 0, 0, true, "", "", ""},
      {"shift+|none|0|1|p|r|t", true, false, 0, 0, 0, 0, true, "p", "r", "t"},
      {"Shift+Q|none|7|1|p|r|t", true, false, 81, 4, 0, 2, true, "p", "r", "t"},
      {"Q|none|-1|1|p|r|t", true, false, 81, 0, 0, 0, true, "p", "r", "t"},
      {"Q|none|abc|1|p|r|t", true, false, 81, 0, 0, 0, true, "p", "r", "t"},
      {"Q|none|0| 0 |p|r|t", true, false, 81, 0, 0, 0, false, "p", "r", "t"},
      {"Q|none|0|no|p|r|t", true, false, 81, 0, 0, 0, true, "p", "r", "t"},
      {"Q|none|0||p|r|t", true, false, 81, 0, 0, 0, true, "p", "r", "t"},
      {"Alt+Bogus|none|0|1|p|r|t", true, false, 0, 0, 0, 0, true, "p", "r", "t"},
      {"0x4A|LB+Nope|0|1|p|r|t", true, false, J, 0, 0, 0, true, "p", "r", "t"},
      {"Q|none|0|1||r|t", false, false, 0, 0, 0, 0, true, "", "", ""},
  };
  for (const Case& c : cases) {
    keybinds::Binding b;
    bool tooFew = false;
    EXPECT_EQ(keybinds::parseLine(c.value, &b, &tooFew), c.ok) << c.value;
    EXPECT_EQ(tooFew, c.tooFew) << c.value;
    if (!c.ok) continue;
    EXPECT_EQ(b.key, c.key) << c.value;
    EXPECT_EQ(b.modifiers, c.mods) << c.value;
    EXPECT_EQ(b.padCombo, c.pad) << c.value;
    EXPECT_EQ(b.when, c.when) << c.value;
    EXPECT_EQ(b.keepFromGame, c.keep) << c.value;
    EXPECT_EQ(b.page, c.page) << c.value;
    EXPECT_EQ(b.row, c.row) << c.value;
    EXPECT_EQ(b.title, c.title) << c.value;
  }
}

// A bad line takes no place in the limit, but a binding that lost its key to a conflict does:
// keybind.x is skipped, 2 to 5 give four bindings, and a0 to a25 fill the list to 30, which leaves
// out a26, a27 and last.
TEST_F(Keybinds, LoadSkipsConflictsAndStopsAfterThirty) {
  std::string text = "keybind.x=E|none|1|p\nkeybind.2=none|none|0|1|player|Never Wanted|Player\n"
                     "keybind.3=Alt+J|RB+A|0|1|p|one|P\nkeybind.4=Alt+J|RB+A|0|1|p|two|P\nkeybind.5=F7|none|0|1|p|three|P\n";
  for (int i = 0; i < 28; ++i) text += "keybind.a" + std::to_string(i) + "=none|none|0|1|p|r" + std::to_string(i) + "|P\n";
  text += "keybind.last=none|none|0|1|p|late|P\n";
  svcfx::writeSettings(text);
  ui::hotkeyKeys[0] = F7;  // set, not automatic: an automatic key would pass over a binding's
  keybinds::load();
  ASSERT_EQ(keybinds::list().size(), 30u);
  EXPECT_TRUE(hasLog("keybinds: keybind.x = E|none|1|p isn't a key binding; skipped"));
  EXPECT_EQ(keybinds::list()[0].row, "Never Wanted");
  EXPECT_EQ(keybinds::list()[0].key, 0);
  // Index 2 is keybind.4: keybind.x gave no entry, so keybind.2 sits at 0 and keybind.3 at 1.
  EXPECT_EQ(keybinds::list()[2].key, 0) << "the second Alt+J loses its key";
  EXPECT_EQ(keybinds::list()[2].padCombo, 0) << "and the combo RB+A is taken too";
  EXPECT_TRUE(hasLog("keybinds: keybind.4: Alt+J already runs P > one; the binding keeps no key (settings.ini keeps it)"));
  EXPECT_TRUE(hasLog("keybinds: keybind.4: RB + A already runs P > one; the binding keeps no pad combo (settings.ini "
                     "keeps it)"));
  EXPECT_TRUE(svcfx::hasNotice("Key binding P > two: Alt+J already runs P > one"));
  EXPECT_TRUE(hasLog("keybinds: keybind.5: F7 is the Open / Close Menu hotkey; the binding keeps no key (settings.ini keeps "
                     "it)"));
  EXPECT_TRUE(hasLog("keybinds: more than 30 bindings in settings.ini; the rest are skipped"));
  EXPECT_TRUE(hasLog("keybinds: 30 binding(s) loaded"));

  // The written text of a conflicting binding outlives its cleared key: the entry with key 0 and
  // padCombo 0 is still saved as Alt+J|RB+A. Names follow the list order, so what was keybind.4 is
  // now keybind.3.
  keybinds::save();
  const std::string saved = svcfx::readSettings();
  EXPECT_NE(saved.find("\nkeybind.1=none|none|0|1|player|Never Wanted|Player\n"), std::string::npos);
  EXPECT_NE(saved.find("\nkeybind.3=Alt+J|RB+A|0|1|p|two|P\n"), std::string::npos) << "kept off, not lost";
  EXPECT_NE(saved.find("\nkeybind.4=F7|none|0|1|p|three|P\n"), std::string::npos);
  EXPECT_NE(saved.find("\nkeybind.30="), std::string::npos) << "renumbered from 1";
  EXPECT_EQ(saved.find("keybind.x"), std::string::npos);
  EXPECT_EQ(saved.find("keybind.last"), std::string::npos);
}

// The rules in their order: reserved, hotkey, another binding, WASD alone.
TEST_F(Keybinds, CheckKeyAndPadComboOrder) {
  keybinds::Binding b;
  b.key = W;
  b.modifiers = 1;
  b.padCombo = 0x1200;
  b.page = "p";
  b.row = "r";
  b.title = "P";
  keybinds::list().push_back(b);
  struct Case {
    // own is the index of the binding being edited, or -1 for none. That entry is left out of the
    // search for clashes, so Ctrl+W is refused with -1 and accepted with 0; otherwise a binding
    // would clash with itself.
    int key, mods, own;
    bool refused;
    const char* text;
  } cases[] = {
      {45, 0, -1, true, "Insert is Torvalen's plugin reload (Settings > Hotkeys > Reload Plugins)"},
      {F7, 4, -1, true, "F7 is the Open / Close Menu hotkey"},
      {W, 1, -1, true, "Ctrl+W already runs P > r"},
      {W, 1, 0, false, ""},
      {W, 0, -1, true, "W alone walks and drives: hold Ctrl, Alt or Shift with it"},
      {W, 2, -1, false, ""},
      {E, 0, -1, false, ""},
  };
  // Shift+F7 is refused although the hotkey is plain F7, so modifiers don't free a hotkey's key.
  // Between bindings they do count: plain W doesn't meet Ctrl+W and gets as far as the WASD rule,
  // and Alt+W passes.
  for (const Case& c : cases) {
    std::string t;
    EXPECT_EQ(keybinds::checkKey(c.key, c.mods, c.own, &t), c.refused) << c.key << "+" << c.mods;
    if (c.refused) {
      EXPECT_EQ(t, c.text);
    }
  }
  std::string t;
  EXPECT_TRUE(keybinds::checkPadCombo(0x0204, -1, &t));
  EXPECT_EQ(t, "RB + Left is the Open / Close Menu hotkey");
  EXPECT_TRUE(keybinds::checkPadCombo(0x0208, -1, &t));
  EXPECT_EQ(t, "RB + Right is Quenmoor's menu");
  EXPECT_TRUE(keybinds::checkPadCombo(0x1200, -1, &t));
  EXPECT_EQ(t, "RB + A already runs P > r");
  EXPECT_FALSE(keybinds::checkPadCombo(0x1200, 0, &t));
  // keyBound takes no modifiers: asked about W it finds Ctrl+W, which checkKey(W, 0) doesn't count
  // as a clash. With own 0 nothing else uses the key.
  EXPECT_TRUE(keybinds::keyBound(W, -1, &t));
  EXPECT_EQ(t, "Ctrl+W runs P > r");
  EXPECT_FALSE(keybinds::keyBound(W, 0, &t));
  int32_t combos[4];
  EXPECT_EQ(keybinds::padCombos(combos, 4), 1);
  EXPECT_EQ(combos[0], 0x1200);
}

// A page whose rows count their own runs, with helpers that bind keys to it and press them. A test
// adds bindings, taps a key and reads runs, where index 0 to 3 follows the order of the rows.
struct Fired : Keybinds {
  int32_t page = -1;
  // Static because the row actions capture nothing. It outlives each test's fixture object, so
  // SetUp has to zero it.
  static int runs[4];
  bool flag = false;
  void SetUp() override {
    Keybinds::SetUp();
    runs[0] = runs[1] = runs[2] = runs[3] = 0;
    page = ui::addPage("Test", "test");
    ui::page(page)
        .addAction("E alone", "", [] { ++runs[0]; })
        .addAction("Shift E", "", [] { ++runs[1]; })
        .addAction("Alt J", "", [] { ++runs[2]; })
        .addToggle("Flag", &flag, "", [] { ++runs[3]; });
  }
  // Puts the binding straight into the list, past the checks and the limit, so a test can set up a
  // mix they would refuse.
  void add(int key, int mods, const char* row, int when = 0) {
    keybinds::Binding b;
    b.key = key;
    b.modifiers = mods;
    b.when = when;
    b.page = "test";
    b.row = row;
    b.title = "Test";
    keybinds::list().push_back(b);
  }
  // One full key press. The held modifiers go down first, and tick runs while everything is still
  // down. The last inputFrame lets the input layer see the release; without it a second tap of the
  // same key could look like one long hold.
  void tap(int vk, std::initializer_list<int> held = {}) {
    for (int h : held) keysfx::press(h);
    keysfx::press(vk);
    ui::inputFrame(1.0);
    keybinds::tick(1.0);
    keysfx::release(vk);
    for (int h : held) keysfx::release(h);
    ui::inputFrame(1.0);
  }
};
int Fired::runs[4];

TEST_F(Fired, ModifiersAndTheShiftRule) {
  add(E, 0, "E alone");
  tap(E);
  EXPECT_EQ(runs[0], 1);
  tap(E, {Shift});
  EXPECT_EQ(runs[0], 2) << "E alone fires while Shift is held";
  add(E, 4, "Shift E");
  tap(E, {Shift});
  EXPECT_EQ(runs[0], 2);
  EXPECT_EQ(runs[1], 1) << "once Shift+E has its own binding only that fires";
  EXPECT_TRUE(hasLog("keybinds: Shift+E -> Test > Shift E"));
  // Shift+E kept for vehicles: on foot it fires nothing, and E alone stays quiet.
  keybinds::list()[1].when = 2;
  // A ped with inVehicle left false is on foot. Shift+E is held back by its when but still claims
  // the press, so both counts stay.
  svcfx::pedExists = true;
  tap(E, {Shift});
  EXPECT_EQ(runs[0], 2);
  EXPECT_EQ(runs[1], 1);
}

TEST_F(Fired, WhenOnFootAndNotWhileTheMenuIsOpen) {
  add(J, 2, "Alt J", 1);
  svcfx::pedExists = true;
  tap(J, {Alt});
  EXPECT_EQ(runs[2], 1);
  svcfx::inVehicle = true;
  tap(J, {Alt});
  EXPECT_EQ(runs[2], 1) << "On Foot: not in a vehicle";
  svcfx::inVehicle = false;
  // An open menu and a running capture each hold bindings back. The menu is closed before the
  // capture starts, so the second tap tests the capture alone.
  ui::setOpen(true);
  tap(J, {Alt});
  ui::setOpen(false);
  ui::setCapturingKey(true);
  tap(J, {Alt});
  ui::setCapturingKey(false);
  EXPECT_EQ(runs[2], 1);
  EXPECT_EQ(keysfx::countLog("keybinds: no keyboard filter in this layer: Keep From Game can't keep J from the game"),
            1)
      << "once, and the binding still fires";
}

TEST_F(Fired, TogglesFlipAndMissingRowsAreNamed) {
  add(81, 0, "Flag");
  tap(81);
  EXPECT_TRUE(flag);
  EXPECT_EQ(runs[3], 1);
  add(90, 0, "Gone");
  tap(90);
  EXPECT_TRUE(hasLog("keybinds: Z -> Test > Gone (not in the menu now)"));
  EXPECT_TRUE(hasLog("Z: Test > Gone isn't in the menu now"));
}

// A binding on a row that starts a key capture: the capture runs with the
// menu shown at that row, as for typing and picks.
TEST_F(Fired, ABindingOnAHotkeysSetKeyRowShowsTheMenuAtTheRow) {
  settings::addHotkeyRow(page, 3, "Noclip Key");
  const int32_t row = (int32_t)ui::page(page).rows.size() - 1;
  add(J, 2, "Noclip Key");
  ASSERT_FALSE(ui::isOpen());
  tap(J, {Alt});
  EXPECT_TRUE(ui::isCapturingKey());
  EXPECT_EQ(settings::capturedHotkey(), 3);
  EXPECT_TRUE(ui::isOpen()) << "the capture ran with the menu closed";
  EXPECT_EQ(ui::currentPage(), page);
  EXPECT_EQ(ui::selectedRow(), row);
  ui::resetCapture();
}

TEST_F(Fired, PickRefusalsAndTheLimit) {
  const int32_t list = keybinds::registerPages();
  ui::page(page).addInfo("Shows", "", nullptr).addAction("Later", "", [] {}).notInThisBuild();
  ui::buildPage(list);
  keybinds::onRowPicked(list, 0);
  EXPECT_TRUE(hasLog("Key Bindings' own rows can't be bound"));
  keybinds::onRowPicked(page, 4);
  EXPECT_TRUE(hasLog("Shows can't be bound: it only shows something"));
  keybinds::onRowPicked(page, 5);
  EXPECT_TRUE(hasLog("Later: not available in this game build"));
  EXPECT_EQ(keysfx::countLog("Press the key for"), 0) << "no capture started";

  // Bindings with neither key nor combo count toward the limit too, so thirty of them on one row
  // fill it.
  for (int i = 0; i < 30; ++i) add(0, 0, "E alone");
  ui::openPage(list);
  ui::Row& addRow = ui::page(list).rows[0];
  ASSERT_EQ(addRow.key, "Add Binding");
  addRow.action();
  EXPECT_TRUE(hasLog("At most 30 key bindings: delete one first"));
  EXPECT_FALSE(ui::isPickingRow());
}

// A capture's result is one number: a plain value is a key code, 0x10000 marks a pad combo held in
// the low 16 bits, and 0x20000 is Esc, which clears. So 0x10000 | 0x1200 is RB+A.
TEST_F(Fired, CapturedKeyMakesANewBinding) {
  keybinds::registerPages();
  keybinds::onRowPicked(page, 2);
  EXPECT_TRUE(hasLog("Press the key for Test > Alt J (Ctrl, Alt or Shift too), or hold one pad button and press "
                     "another. Esc: no key, Backspace: cancel"));
  keybinds::onCaptured(W);
  EXPECT_TRUE(hasLog("W alone walks and drives: hold Ctrl, Alt or Shift with it: pick another key"));
  EXPECT_TRUE(keybinds::list().empty());
  // The first argument is the binding's index, or -1 for a new one. The second is what gets
  // captured, 0 for the key and 1 for the pad combo, yet a new binding takes a combo with 0 as
  // well.
  keybinds::startCapture(-1, 0, keybinds::Binding{0, 0, 0, 0, true, "test", "Alt J", "Test"});
  keybinds::onCaptured(0x10000 | 0x1200);
  ASSERT_EQ(keybinds::list().size(), 1u);
  EXPECT_EQ(keybinds::list()[0].padCombo, 0x1200);
  EXPECT_TRUE(hasLog("keybinds: RB + A runs Test > Alt J (test|Alt J)"));
  EXPECT_TRUE(hasLog("RB + A now runs Test > Alt J"));
  keybinds::startCapture(0, 1, keybinds::list()[0]);
  keybinds::onCaptured(0x20000);
  EXPECT_EQ(keybinds::list()[0].padCombo, 0);
  EXPECT_TRUE(hasLog("Test > Alt J: no key or pad combo (it does nothing until you give it one)"));
  EXPECT_NE(svcfx::readSettings().find("\nkeybind.1=none|none|0|1|test|Alt J|Test\n"), std::string::npos);
}

}  // namespace

namespace {

// The Key Binding page: Esc clears only what its row captures, a Modifier
// that clashes goes back, deleting the last binding leaves the empty row.
TEST_F(Fired, BindingPageRows) {
  const int32_t list = keybinds::registerPages();
  // Alt+J and plain J can stand side by side because their modifiers differ, which is why taking
  // Alt away further down makes a clash.
  add(J, 2, "Alt J");
  keybinds::list()[0].padCombo = 0x1200;
  add(J, 0, "E alone");
  ui::buildPage(list);
  ASSERT_GE(ui::page(list).rows.size(), 3u);
  EXPECT_EQ(ui::page(list).rows[1].key, "binding 1");
  EXPECT_EQ(ui::page(list).rows[2].key, "binding 2");
  EXPECT_EQ(ui::page(list).rows[1].label, "Alt+J / RB + A  Test > Alt J");

  keybinds::startCapture(0, 0, keybinds::list()[0]);
  keybinds::onCaptured(0x20000);
  EXPECT_EQ(keybinds::list()[0].key, 0);
  EXPECT_EQ(keybinds::list()[0].padCombo, 0x1200) << "Esc on Key keeps the combo";
  EXPECT_TRUE(hasLog("Test > Alt J: now RB + A"));
  keybinds::list()[0].key = J;
  keybinds::list()[0].modifiers = 2;

  // Modifier None on the first binding clashes with the second's J.
  ui::openPage(list);
  ui::page(list).rows[1].action();  // selects binding 1
  // The same page serves both bindings; the action of the list's row decides which one it shows.
  const int32_t bindingPage = ui::page(list).rows[1].targetPage;
  ui::openPage(bindingPage);
  ui::Menu& m = ui::page(bindingPage);
  ASSERT_EQ(m.rows[2].key, "Modifier");
  *m.rows[2].intTarget = 0;
  // The new value is already in the row's int when the action runs, so a refusal has to put back
  // that int and leave the binding alone.
  m.rows[2].action();
  EXPECT_TRUE(hasLog("J already runs Test > E alone: pick another"));
  EXPECT_EQ(keybinds::list()[0].modifiers, 2);
  EXPECT_EQ(*ui::page(bindingPage).rows[2].intTarget, 2) << "the list shows the old modifiers again";

  // After the first delete the second binding moves up to row 1, so the same steps remove both
  // once the list is opened again.
  for (int i = 0; i < 2; ++i) {
    ui::openPage(list);
    ui::page(list).rows[1].action();
    ui::openPage(bindingPage);
    ui::Menu& b = ui::page(bindingPage);
    ASSERT_EQ(b.rows.back().key, "Delete Binding");
    b.rows.back().action();
  }
  EXPECT_TRUE(keybinds::list().empty());
  ui::buildPage(list);
  EXPECT_EQ(ui::page(list).rows[1].key, "No key bindings yet");
  EXPECT_EQ(svcfx::readSettings().find("\nkeybind."), std::string::npos);
}

}  // namespace
