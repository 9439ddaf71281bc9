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
enum { F5 = 116, F7 = 118, F9 = 120, F10 = 121, F11 = 122, Insert = 45, J = 74 };

struct HotkeyRows : Services {};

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
  settings::applyCapturedHotkey(3, F9);
  EXPECT_EQ(ui::hotkeyKeys[3], F9);
  EXPECT_NE(ui::hotkeyKey(2), F9);
  EXPECT_TRUE(hasLog("Noclip: F9 (Ghost Observer moves to " + ui::hotkeyKeyName(ui::hotkeyKey(2)) + ")"));
  EXPECT_NE(svcfx::readSettings().find("\nnoclip_key=F9\n"), std::string::npos) << "saved";

  ui::resetHotkeySettings();
  ui::hotkeyKeys[2] = F9;
  settings::applyCapturedHotkey(3, F9);
  EXPECT_EQ(ui::hotkeyKeys[3], 0);
  EXPECT_TRUE(hasLog("F9 is already Ghost Observer: change that one first"));

  settings::applyCapturedHotkey(0, 0x20000);
  EXPECT_EQ(ui::hotkeyKeys[0], 0);
  EXPECT_TRUE(hasLog("Open / Close Menu: back to F7 (the menu always has a key)"));
  settings::applyCapturedHotkey(1, 0x20000);
  EXPECT_EQ(ui::hotkeyKeys[1], -1);
  EXPECT_TRUE(hasLog("Clean Recording Mode: no key"));
  settings::applyCapturedHotkey(5, 0);
  EXPECT_TRUE(hasLog("Teleport to Waypoint unchanged"));
  EXPECT_EQ(settings::capturedHotkey(), -1);
}

TEST_F(HotkeyRows, KeysOthersKeepAreRefused) {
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
  settings::clearHotkey(0);
  EXPECT_EQ(ui::hotkeyKeys[0], 0);
  EXPECT_EQ(ui::hotkeyPadCombo(0), 0x0204);
  EXPECT_EQ(settings::hotkeyText(0), "F7 (auto) / RB+Left");
  EXPECT_TRUE(hasLog("Open / Close Menu cleared: F7 (auto) / RB+Left"));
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
  settings::clearHotkey(11);
  EXPECT_EQ(hookdouble::hookKeys[1], F10);
  EXPECT_TRUE(hasLog("Insert runs Player > Never Wanted: Reload Plugins keeps its key"));
  keybinds::list().clear();
  settings::clearHotkey(11);
  EXPECT_EQ(hookdouble::hookKeys[1], Insert);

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
  EXPECT_FALSE(settings::hotkeyUsingKey(0, &t));
  EXPECT_TRUE(settings::hotkeyUsingKey(F7, &t));
  EXPECT_EQ(t, "F7 is the Open / Close Menu hotkey");
  EXPECT_FALSE(settings::hotkeyUsingKey(187, &t)) << "Add / Remove Favorite is not counted";
  EXPECT_TRUE(settings::hotkeyUsingPadCombo(0x0208, &t));
  EXPECT_EQ(t, "RB + Right is Quenmoor's menu");
  EXPECT_TRUE(settings::hotkeyUsingPadCombo(0x0204, &t));
  EXPECT_EQ(t, "RB + Left is the Open / Close Menu hotkey");
  EXPECT_FALSE(settings::hotkeyUsingPadCombo(0x1200, &t));
}

}  // namespace
