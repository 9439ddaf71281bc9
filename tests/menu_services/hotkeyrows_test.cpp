// Hotkey capture results, clearing, the row text and the checks against
// bindings and reserved keys.
#include "hook_double.h"
#include "services/hotkeyrows.h"
#include "services/keybinds.h"
#include "services/settings.h"
#include "services_fixture.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/layer.h"
#include "ui/menu.h"

namespace {
using svcfx::hasLog;
using svcfx::Services;
// Windows virtual-key codes: the F keys run on from F1 = 112, so F9 is 120, and a letter is its
// uppercase ASCII code (J = 74).
enum { F5 = 116, F7 = 118, F9 = 120, F10 = 121, F11 = 122, Insert = 45, J = 74 };

// Adds nothing to Services: it only gives these tests a suite name of their own.
struct HotkeyRows : Services {};

// Page and title are fixed, so a refusal names the binding as "Player > " plus the row. A key of 0
// means no key; tests that need a pad combo set it on the returned copy.
keybinds::Binding binding(int key, int mods, const char* row) {
  keybinds::Binding b;
  b.key = key;
  b.modifiers = mods;
  b.page = "player";
  b.row = row;
  b.title = "Player";
  return b;
}

TEST_F(HotkeyRows, KeyCaptureResults) {
  // F9 is Ghost Observer's (2) automatic key at this point. An automatic key gives way, so Noclip
  // (3) gets F9 and hotkey 2 moves to another key, which the log names.
  settings::applyCapturedHotkey(3, F9);
  EXPECT_EQ(ui::hotkeyKeys[3], F9);
  EXPECT_NE(ui::hotkeyKey(2), F9);
  EXPECT_TRUE(hasLog("Noclip: F9 (Ghost Observer moves to " + ui::hotkeyKeyName(ui::hotkeyKey(2)) + ")"));
  EXPECT_NE(svcfx::readSettings().find("\nnoclip_key=F9\n"), std::string::npos) << "saved";

  ui::resetHotkeySettings();
  // Storing F9 makes it a chosen key instead of an automatic one. A chosen key does not give way:
  // the capture is refused and hotkeyKeys[3] stays 0 (automatic).
  ui::hotkeyKeys[2] = F9;
  settings::applyCapturedHotkey(3, F9);
  EXPECT_EQ(ui::hotkeyKeys[3], 0);
  EXPECT_TRUE(hasLog("F9 is already Ghost Observer: change that one first"));

  // 0x20000 is the capture result that removes the key. The menu's hotkey (0) falls back to
  // automatic, stored as 0, while another hotkey such as 1 is stored as -1, no key.
  settings::applyCapturedHotkey(0, 0x20000);
  EXPECT_EQ(ui::hotkeyKeys[0], 0);
  EXPECT_TRUE(hasLog("Open / Close Menu: back to F7 (the menu always has a key)"));
  settings::applyCapturedHotkey(1, 0x20000);
  EXPECT_EQ(ui::hotkeyKeys[1], -1);
  EXPECT_TRUE(hasLog("Clean Recording Mode: no key"));
  // A result of 0 is a capture that ended without a choice: nothing changes, and capturedHotkey()
  // is -1 again afterwards.
  settings::applyCapturedHotkey(5, 0);
  EXPECT_TRUE(hasLog("Teleport to Waypoint unchanged"));
  EXPECT_EQ(settings::capturedHotkey(), -1);
}

TEST_F(HotkeyRows, KeysOthersKeepAreRefused) {
  // The binding is Alt+J (modifier value 2), yet plain J is refused too: the clash check goes by
  // the key and not by the modifiers.
  keybinds::list().push_back(binding(J, 2, "Super Jump"));
  settings::applyCapturedHotkey(5, J);
  EXPECT_EQ(ui::hotkeyKeys[5], 0);
  EXPECT_TRUE(hasLog("Alt+J runs Player > Super Jump: change that key binding first"));

  const ui::LayerInfo vodka = keysfx::layerOf(3);
  ui::useLayer(&vodka);
  settings::applyCapturedHotkey(5, F5);
  EXPECT_EQ(ui::hotkeyKeys[5], 0);
  EXPECT_TRUE(hasLog("F5 is Vodka's Force On-Foot toggle: pick another key"));
  settings::applyCapturedHotkey(5, Insert);
  EXPECT_TRUE(hasLog("Insert is Torvalen's plugin reload (Settings > Hotkeys > Reload Plugins): pick another key"));
}

TEST_F(HotkeyRows, PadComboResults) {
  // 0x10000 marks a pad result and the low 16 bits hold the two XInput buttons: 0x0204 is RB
  // (0x0200) plus D-pad Left (0x0004), 0x1200 is RB plus A (0x1000).
  settings::applyCapturedHotkey(3, 0x10000 | 0x0204);
  EXPECT_EQ(ui::hotkeyPadCombos[3], 0);
  EXPECT_TRUE(hasLog("RB + Left is already Open / Close Menu: change that one first"));
  settings::applyCapturedHotkey(3, 0x10000 | 0x0208);
  EXPECT_TRUE(hasLog("RB + Right is Quenmoor's menu: pick another pair"));
  settings::applyCapturedHotkey(3, 0x10000 | 0x1200);
  EXPECT_EQ(ui::hotkeyPadCombos[3], 0x1200);
  EXPECT_TRUE(hasLog("Noclip: RB + A on a pad (with the menu closed)"));
  settings::applyCapturedHotkey(0, 0x10000 | 0x0140);
  EXPECT_TRUE(hasLog("Open / Close Menu: LB + LS on a pad"));
  // Key 0 with a pad combo: this binding can clash only through its buttons, 0x8100 = Y (0x8000) +
  // LB (0x0100).
  keybinds::Binding b = binding(0, 0, "Never Wanted");
  b.padCombo = 0x8100;
  keybinds::list().push_back(b);
  settings::applyCapturedHotkey(4, 0x10000 | 0x8100);
  EXPECT_EQ(ui::hotkeyPadCombos[4], 0);
  EXPECT_TRUE(hasLog("LB + Y runs Player > Never Wanted: change that key binding first"));
}

TEST_F(HotkeyRows, ClearAndRowText) {
  ui::hotkeyPadCombos[0] = 0x1200;
  ui::hotkeyKeys[0] = F10;
  EXPECT_EQ(settings::hotkeyText(0), "F10 / RB+A");
  // Clearing drops the stored choice. hotkeyKeys holds that raw value, where 0 means automatic;
  // hotkeyPadCombo() gives the combo in effect, here the automatic RB + Left.
  settings::clearHotkey(0);
  EXPECT_EQ(ui::hotkeyKeys[0], 0);
  EXPECT_EQ(ui::hotkeyPadCombo(0), 0x0204);
  EXPECT_EQ(settings::hotkeyText(0), "F7 (auto) / RB+Left");
  EXPECT_TRUE(hasLog("Open / Close Menu cleared: F7 (auto) / RB+Left"));
  // -1 is a stored "no key" and shows as a dash. Hotkey 5 has no automatic key, so clearing it
  // still leaves it without one.
  ui::hotkeyKeys[5] = -1;
  EXPECT_EQ(settings::hotkeyText(5), "-");
  EXPECT_EQ(settings::hotkeyText(11), "Insert");
  settings::clearHotkey(5);
  EXPECT_TRUE(hasLog("Teleport to Waypoint cleared: no key"));
}

TEST_F(HotkeyRows, RowShowsThePromptWhileItsCaptureRuns) {
  const int32_t page = ui::addPage("Hotkeys", "hotkeys");
  settings::addHotkeyRow(page, 3, "Noclip");
  ui::Row& row = ui::page(page).rows[0];
  EXPECT_EQ(ui::Row::valueText(row), "F11 (auto)");
  EXPECT_FALSE(row.remember);
  EXPECT_EQ(row.rightLabel, "Clear Hotkey");
  // The hotkey being captured and the input's capturing flag are separate states, so the test sets
  // both and later ends both: applyCapturedHotkey ends the first, setCapturingKey(false) the
  // second.
  settings::startHotkeyCapture(3);
  ui::setCapturingKey(true);
  EXPECT_EQ(settings::capturedHotkey(), 3);
  EXPECT_EQ(settings::hotkeyText(3), "Key or 2 pad buttons...");
  EXPECT_EQ(settings::hotkeyText(2), "F9 (auto)") << "only the captured row shows the prompt";
  settings::applyCapturedHotkey(3, 0);
  ui::setCapturingKey(false);
  EXPECT_EQ(settings::capturedHotkey(), -1);
  EXPECT_TRUE(hasLog("Noclip unchanged"));
}

TEST_F(HotkeyRows, ReloadPluginsKey) {
  // Hotkey 11 is kept by the hook: its key lands in hookKeys[1] and in Torvalen.ini, so that is
  // where the checks look, not in ui::hotkeyKeys.
  settings::applyCapturedHotkey(11, F10);
  EXPECT_EQ(hookdouble::hookKeys[1], F10);
  EXPECT_TRUE(hasLog("hotkeys: Torvalen's plugin reload: Insert -> F10"));
  EXPECT_TRUE(hasLog("Reload Plugins: F10 (kept in Torvalen.ini)"));
  settings::applyCapturedHotkey(11, F10);
  EXPECT_TRUE(hasLog("Reload Plugins unchanged"));
  ui::hotkeyKeys[2] = F11;
  settings::applyCapturedHotkey(11, F11);
  EXPECT_TRUE(hasLog("F11 is already Ghost Observer: change that one first"));
  EXPECT_EQ(hookdouble::hookKeys[1], F10);

  // Back to Insert while a binding has Insert: the reload key stays.
  keybinds::list().push_back(binding(Insert, 0, "Never Wanted"));
  // Clearing hotkey 11 means going back to Insert, so it goes through the clash check as well. It
  // succeeds below once the list is empty.
  settings::clearHotkey(11);
  EXPECT_EQ(hookdouble::hookKeys[1], F10);
  EXPECT_TRUE(hasLog("Insert runs Player > Never Wanted: Reload Plugins keeps its key"));
  keybinds::list().clear();
  settings::clearHotkey(11);
  EXPECT_EQ(hookdouble::hookKeys[1], Insert);

  // In the hook's own value 0 means no key, unlike ui::hotkeyKeys, where 0 means automatic.
  settings::applyCapturedHotkey(11, 0x20000);
  EXPECT_EQ(hookdouble::hookKeys[1], 0);
  EXPECT_TRUE(hasLog("Reload Plugins: no key (the console's reload command and a pad combo still work)"));

  hookdouble::hookKeys[0] = -2;  // a hook without the key exports
  settings::applyCapturedHotkey(11, F9);
  EXPECT_TRUE(hasLog(
      "This Torvalen.dll keeps Insert for Reload Plugins: install Lumicade 0.11.0's Torvalen.dll (update.bat)"));
}

TEST_F(HotkeyRows, HotkeyUsingKeyAndCombo) {
  std::string t;
  // Key 0 is "no key" and must match nothing, or bindings without a key would clash with hotkeys.
  EXPECT_FALSE(settings::hotkeyUsingKey(0, &t));
  EXPECT_TRUE(settings::hotkeyUsingKey(F7, &t));
  EXPECT_EQ(t, "F7 is the Open / Close Menu hotkey");
  EXPECT_FALSE(settings::hotkeyUsingKey(187, &t)) << "Add / Remove Favorite is not counted";
  // Reserved pairs count here as well as the hotkeys' own combos; the text tells which of the two
  // it was.
  EXPECT_TRUE(settings::hotkeyUsingPadCombo(0x0208, &t));
  EXPECT_EQ(t, "RB + Right is Quenmoor's menu");
  EXPECT_TRUE(settings::hotkeyUsingPadCombo(0x0204, &t));
  EXPECT_EQ(t, "RB + Left is the Open / Close Menu hotkey");
  EXPECT_FALSE(settings::hotkeyUsingPadCombo(0x1200, &t));
}

}  // namespace

namespace {
enum { F3 = 114, F4 = 115 };

// A hotkey set back to automatic, or moved by another's new key, never takes
// a key or pad combo a binding holds; the binding keeps it after a restart.
TEST_F(HotkeyRows, AutomaticKeysAndMovesPassOverBindings) {
  struct Case {
    const char* name;
    int bound;  // the binding's key
    // A plain function pointer, so the lambdas below cannot capture anything.
    void (*change)();
    int hotkey;  // the hotkey that goes automatic or moves
  } cases[] = {
      {"Noclip back to automatic beside a binding on F11", F11,
       [] {
         // A chosen F3 gives clearHotkey something to undo. Noclip's automatic key would be F11,
         // which the binding holds.
         ui::hotkeyKeys[3] = F3;
         settings::clearHotkey(3);
       },
       3},
      {"Ghost Observer moves off F9 beside a binding on F5", F5, [] { settings::applyCapturedHotkey(3, F9); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so hotkeys, bindings and the file are reset by hand before
    // each.
    ui::resetHotkeySettings();
    keybinds::resetKeybinds();
    svcfx::writeSettings("");
    keybinds::list().push_back(binding(c.bound, 0, "Never Wanted"));
    keybinds::save();
    c.change();
    EXPECT_NE(ui::hotkeyKey(c.hotkey), c.bound);
    // Rules out passing the check above by simply ending up with no key.
    EXPECT_NE(ui::hotkeyKey(c.hotkey), 0);
    // Loading checks bindings against the hotkeys in effect and would turn a clashing key off, so
    // a key that survives shows there was no clash.
    keybinds::load();  // the next start
    ASSERT_EQ(keybinds::list().size(), 1u);
    EXPECT_EQ(keybinds::list()[0].key, c.bound) << "the binding keeps its key";
    keybinds::save();
    EXPECT_NE(svcfx::readSettings().find("\nkeybind.1=" + ui::bindKeyName(c.bound) + "|none|"), std::string::npos);
  }
  // Reads the state the last case left behind: Noclip took F9 and F5 is bound, so Ghost Observer
  // lands on F4. The Ghost Observer case has to stay last.
  EXPECT_EQ(ui::hotkeyKey(2), F4) << "F5 bound: the next free key";
}

TEST_F(HotkeyRows, TheMenusAutomaticPadComboPassesOverABinding) {
  keybinds::Binding b = binding(0, 0, "Never Wanted");
  b.padCombo = 0x0204;  // RB + Left, free while the menu has LB + A
  keybinds::list().push_back(b);
  // A chosen LB + A (0x0100 + 0x1000) on the menu leaves RB + Left free for the binding until the
  // clear below.
  ui::hotkeyPadCombos[0] = 0x1100;
  keybinds::save();
  settings::clearHotkey(0);
  EXPECT_NE(ui::hotkeyPadCombo(0), 0x0204);
  keybinds::load();
  ASSERT_EQ(keybinds::list().size(), 1u);
  EXPECT_EQ(keybinds::list()[0].padCombo, 0x0204);
}

// A clash that is still there at start: the key is off for now, the player
// is told, and settings.ini keeps the key and the combo.
TEST_F(HotkeyRows, AClashAtStartKeepsTheKeyInTheFileAndTells) {
  // Set before load(), because that is when a binding's key and combo are checked against the
  // hotkeys.
  ui::hotkeyKeys[3] = F11;
  ui::hotkeyPadCombos[3] = 0x1100;
  svcfx::writeSettings("keybind.1=F11|LB+A|0|1|player|Never Wanted|Player\n");
  keybinds::load();
  ASSERT_EQ(keybinds::list().size(), 1u);
  // Key and combo are checked separately, each with its own notice; here both clash and both read
  // 0 in memory.
  EXPECT_EQ(keybinds::list()[0].key, 0);
  EXPECT_EQ(keybinds::list()[0].padCombo, 0);
  EXPECT_TRUE(svcfx::hasNotice("Key binding Player > Never Wanted: F11 is the Noclip hotkey"));
  EXPECT_TRUE(svcfx::hasNotice("Key binding Player > Never Wanted: LB + A is the Noclip hotkey"));
  keybinds::save();
  // Saving must write the keys the line had, not the zeros in memory, or a passing clash would
  // erase the player's choice for good.
  EXPECT_NE(svcfx::readSettings().find("\nkeybind.1=F11|LB+A|0|1|player|Never Wanted|Player\n"), std::string::npos);
  // Once Noclip has another key and combo, the next start gives them back.
  ui::hotkeyKeys[3] = F10;
  ui::hotkeyPadCombos[3] = 0;
  // Reads the line saved above: with F11 and LB + A no longer held by Noclip, both come back.
  keybinds::load();
  EXPECT_EQ(keybinds::list()[0].key, F11);
  EXPECT_EQ(keybinds::list()[0].padCombo, 0x1100);
}
}  // namespace
