// settings.ini: the load's ranges, theme, hotkey and pad checks, the save's
// keys, and every other key kept in place through the three writers.
#include <cmath>
#include <cstring>

#include "core/files.h"
#include "services/keybinds.h"
#include "services/remember.h"
#include "services/settings.h"
#include "services_fixture.h"
#include "ui/drawsettings.h"
#include "ui/hotkeys.h"
#include "ui/layer.h"
#include "ui/newtags.h"
#include "ui/menu.h"
#include "ui/theme.h"

namespace {
using svcfx::hasLog;
using svcfx::Services;
// These are Windows virtual-key codes in decimal. F1 is 0x70, or 112, so F5 is 116 and F11 is 122,
// the same key that the hex text 0x7A names in the hotkey table below.
enum { F5 = 116, F11 = 122, F12 = 123 };

// Adds nothing to Services; it gives these tests their own suite name while each still starts from
// the fixture's fresh state.
struct SettingsLoad : Services {};

// Follows the first-run marker through two loads. Without holiday_2026 the load picks theme 5 and
// passes over accent=2. The save writes the marker next to the chosen accent, so the second load
// takes the accent from the file.
TEST_F(SettingsLoad, HolidayKeyGivesTheChristmasThemeUntilTheFirstSave) {
  svcfx::writeSettings("accent=2\n");
  settings::load();
  EXPECT_EQ(ui::chosenTheme, 5) << "no holiday_2026: the Christmas theme whatever accent says";
  ui::chosenTheme = 2;
  settings::save();
  // A newline on both sides makes each search match a whole line, so accent=2 can't be found
  // inside accent=25 or inside a longer key that ends the same way.
  const std::string text = svcfx::readSettings();
  EXPECT_NE(text.find("\nholiday_2026=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\naccent=2\n"), std::string::npos) << text;
  // Moved away from 2 first, so that the 2 expected after the load can come from nowhere but the
  // file.
  ui::chosenTheme = 0;
  settings::load();
  EXPECT_EQ(ui::chosenTheme, 2) << "after one save the chosen theme stays";
}

TEST_F(SettingsLoad, RangesAndValuesThatAreNoNumbers) {
  struct Case {
    const char* line;
    float* field;
    float before;
    float want;
  } cases[] = {
      {"menu_width=0.9", &ui::menuWidth, 0.25f, 0.34f},
      {"menu_width=0.01", &ui::menuWidth, 0.25f, 0.2f},
      {"menu_x=-1", &ui::menuX, 0.03f, 0.0f},
      {"menu_x=0.9", &ui::menuX, 0.03f, 0.75f},
      {"menu_y=0.5", &ui::menuY, 0.07f, 0.4f},
      {"text_nudge=abc", &ui::textNudge, 0.12f, 0.12f},
      {"text_nudge=inf", &ui::textNudge, -0.1f, -0.1f},
      {"text_nudge=-2", &ui::textNudge, 0.0f, -0.3f},
      {"menu_x=nan", &ui::menuX, 0.1f, 0.1f},
  };
  // Each refused text starts from a value that is not a limit. With text_nudge=inf the field
  // starts at -0.1 and must stay there, so clamping infinity to the upper limit would fail the
  // case.
  for (const Case& c : cases) {
    *c.field = c.before;
    // The marker keeps the first-run theme choice out of the range checks.
    svcfx::writeSettings(std::string(c.line) + "\nholiday_2026=1\n");
    settings::load();
    EXPECT_FLOAT_EQ(*c.field, c.want) << c.line;
  }
}

// A theme_file that matches no theme falls back to accent, here 3. An accent past the end, here
// 42, becomes the last index, themeCount() - 1.
TEST_F(SettingsLoad, ThemeFileThatIsGoneLeavesTheAccent) {
  svcfx::writeSettings("holiday_2026=1\naccent=3\ntheme_file=gone\n");
  settings::load();
  EXPECT_EQ(ui::chosenTheme, 3);
  svcfx::writeSettings("holiday_2026=1\naccent=42\n");
  settings::load();
  EXPECT_EQ(ui::chosenTheme, ui::themeCount() - 1) << "clamped to the themes that exist";
}

TEST_F(SettingsLoad, SwitchesComboWindowAndUpdateCheck) {
  svcfx::writeSettings(
      "holiday_2026=1\nshow_logo=0\nsnow2=7\nshow_hints=0\npicture_previews=0\npad_combo_window=900\n"
      "pricedown_headings=0\nexperimental=0\nnew_tags=0\n");
  settings::load();
  EXPECT_FALSE(ui::showLogo);
  EXPECT_TRUE(ui::snow2) << "any non-zero is on";
  EXPECT_FALSE(ui::showHints);
  EXPECT_FALSE(settings::picturePreviews);
  // The window is clamped rather than refused: 900 ms in the file becomes 400.
  EXPECT_EQ(ui::padComboWindow, 400);
  EXPECT_FALSE(ui::pricedownHeadings);
  EXPECT_FALSE(ui::experimentalOptions);
  EXPECT_FALSE(ui::newTags);
  // The file has no language line, so the default must still be in place after the load.
  EXPECT_EQ(settings::language, "en-US");
}

// A stored entry of 0 means automatic, -1 means no key, and a positive number is a key code.
// hotkeyKey turns that into the key in force: automatic gives F11 (122) for id 3 and F7 (118) for
// id 0, but 0 for ids 5 and 12, which have no automatic key. Spaces and letter case don't matter.
TEST_F(SettingsLoad, HotkeyKeysAndTheirLogLines) {
  struct Case {
    const char* line;
    int id;
    int stored;    // the record's entry
    int effective; // ui::hotkeyKey
    const char* log;  // expected log line, or null for none
  } cases[] = {
      {"noclip_key=W", 3, 0, F11, "settings: noclip_key = w is not a key Lumicade can use; using F11"},
      {"noclip_key=0x7A", 3, F11, F11, nullptr},
      {"noclip_key= f5 ", 3, F5, F5, nullptr},
      {"menu_key=none", 0, 0, 118, "settings: menu_key = none is not a key Lumicade can use; using F7"},
      {"clean_key=none", 1, -1, 0, nullptr},
      {"clean_key=AUTO", 1, 0, 119, nullptr},
      {"search_key=", 12, 0, 0, nullptr},
      {"waypoint_key=bogus", 5, 0, 0, "settings: waypoint_key = bogus is not a key Lumicade can use; using "},
  };
  for (const Case& c : cases) {
    // Clears the entry left by the previous case, so a refused text can't pass or fail because of
    // an older key.
    ui::resetHotkeySettings();
    svcfx::writeSettings(std::string(c.line) + "\nholiday_2026=1\n");
    settings::load();
    EXPECT_EQ(ui::hotkeyKeys[c.id], c.stored) << c.line;
    EXPECT_EQ(ui::hotkeyKey(c.id), c.effective) << c.line;
    if (c.log) {
      EXPECT_TRUE(hasLog(c.log)) << c.line;
    }
  }
  // The log runs on through the whole loop, so this covers the cases without an expected line too.
  // The three refusals are noclip_key=W, menu_key=none and waypoint_key=bogus; an empty key, auto,
  // and none for clean_key are accepted quietly.
  EXPECT_EQ(keysfx::countLog("is not a key Lumicade can use"), 3) << "only the refused texts are logged";
}

// A combo is a mask of XInput button bits: RB 0x0200 with Left 0x0004 gives 0x0204, RB with A
// 0x1000 gives 0x1200, and LB 0x0100 with Y 0x8000 gives 0x8100. Clashes are judged by the combo
// in force, so search_pad loses RB+Left to the menu's fallback although menu_pad itself says none.
TEST_F(SettingsLoad, PadCombosRefusedAndShared) {
  svcfx::writeSettings(
      "holiday_2026=1\nmenu_pad=none\nsearch_pad=RB+Left\nclean_pad=RB+Right\nghost_pad=rb+a\nnoclip_pad=RB+A\n"
      "favorites_pad=A\nreload_plugins_pad=LB+Y\nreload_plugins_key=F3\n");
  settings::load();
  EXPECT_EQ(ui::hotkeyPadCombo(0), 0x0204) << "menu_pad none: RB + Left";
  EXPECT_EQ(ui::hotkeyPadCombos[12], 0);
  EXPECT_TRUE(hasLog("settings: search_pad = RB+Left is Open / Close Menu's too; none"));
  EXPECT_EQ(ui::hotkeyPadCombos[1], 0);
  EXPECT_TRUE(hasLog("settings: clean_pad = rb+right is not two pad buttons Lumicade knows; none"));
  EXPECT_EQ(ui::hotkeyPadCombos[2], 0x1200);
  EXPECT_EQ(ui::hotkeyPadCombos[3], 0) << "the lower id keeps RB+A";
  EXPECT_TRUE(hasLog("settings: noclip_pad = RB+A is Ghost Observer's too; none"));
  EXPECT_TRUE(hasLog("settings: favorites_pad = a is not two pad buttons Lumicade knows; none"));
  EXPECT_EQ(ui::hotkeyPadCombos[11], 0x8100) << "reload_plugins_pad is read";
  // 45 is the virtual-key code of Insert. This key belongs to the hook, which is why F3 in
  // settings.ini has no effect on it.
  EXPECT_EQ(ui::hookKey(1), 45) << "reload_plugins_key is ignored";

  // Saving makes the refusals lasting: search_pad was RB+Left in the file and is written back as
  // none. The menu's entry is written as auto, since its combo is the fallback and not a choice.
  settings::save();
  const std::string text = svcfx::readSettings();
  EXPECT_NE(text.find("\nmenu_pad=auto\n"), std::string::npos);
  EXPECT_NE(text.find("\nreload_plugins_pad=LB+Y\n"), std::string::npos);
  EXPECT_NE(text.find("\nsearch_pad=none\n"), std::string::npos);
  EXPECT_EQ(text.find("\nreload_plugins_key=F3\n") != std::string::npos, true) << "a foreign key stays";
  EXPECT_EQ(text.find("reload_plugins_key=auto"), std::string::npos) << "never written";
}

// F5 is accepted for noclip_key in the table above; here it is refused because the layer in use
// already has it. The entry goes back to 0, automatic, so the key in force is F11, and the player
// gets a notice as well as the log line.
TEST_F(SettingsLoad, KeyTheLayerKeepsLogsAndNamesTheNewKey) {
  const ui::LayerInfo vodka = keysfx::layerOf(3);
  ui::useLayer(&vodka);
  svcfx::writeSettings("holiday_2026=1\nnoclip_key=F5\n");
  settings::load();
  EXPECT_EQ(ui::hotkeyKeys[3], 0);
  EXPECT_EQ(ui::hotkeyKey(3), F11);
  EXPECT_TRUE(hasLog("settings: noclip_key = F5 is Vodka's Force On-Foot toggle; using F11 instead"));
  EXPECT_TRUE(svcfx::hasNotice("Noclip: F5 is Vodka's Force On-Foot toggle, so it's F11 now"));
  EXPECT_EQ(keysfx::countLog("so it's"), 0) << "the notice is not logged";
}

// The null case means no file at all and has to run first, because nothing in the loop removes the
// file that the second case writes. That one holds a key of control bytes, a section line, a key
// without a value and a value without a key; none of them may disturb a default.
TEST_F(SettingsLoad, MissingOrDamagedFileLoadsDefaults) {
  for (const char* text : {(const char*)nullptr, "\x01\x02=\xff\n[section]\n;x\nmenu_x\n=5\n\n"}) {
    ui::menuX = 0.03f;
    ui::resetHotkeySettings();
    if (text) svcfx::writeSettings(text);
    settings::load();
    EXPECT_FLOAT_EQ(ui::menuX, 0.03f);
    EXPECT_FLOAT_EQ(ui::menuWidth, 0.25f);
    EXPECT_EQ(ui::chosenTheme, 5);
    EXPECT_EQ(ui::hotkeyKey(0), 118);
    EXPECT_EQ(ui::padComboWindow, 150);
  }
}

// Covers how values are written: floats with four decimals (0.125 as 0.1250), key entry -1 as
// none, 0 as auto, and 123 by its name F12. An empty pad combo is written as none, except the
// menu's, which is auto.
TEST_F(SettingsLoad, SaveWritesTheHeaderAndEveryOwnKey) {
  ui::hotkeyKeys[1] = -1;
  ui::hotkeyKeys[3] = F12;
  ui::hotkeyPadCombos[2] = 0x1200;
  ui::menuX = 0.125f;
  settings::save();
  const std::string text = svcfx::readSettings();
  ASSERT_EQ(text.compare(0, strlen(settings::kLongHeader), settings::kLongHeader), 0) << text;
  for (const char* line :
       {"menu_x=0.1250", "menu_y=0.0700", "menu_width=0.2500", "accent=5", "theme_file=", "holiday_2026=1",
        "show_logo=1", "snow2=0", "pad_combo_window=150", "language=en-US", "text_nudge=0.0000", "update_check=1",
        "menu_key=auto", "menu_pad=auto", "clean_key=none", "noclip_key=F12", "ghost_pad=RB+A",
        "favorite_row_key=auto", "reload_plugins_pad=none"})
    EXPECT_NE(text.find(std::string("\n") + line + "\n"), std::string::npos) << line;
  // The expected list is built from the current state instead of being spelled out, so it follows
  // whatever the menu counts as seen.
  EXPECT_NE(text.find("\nnew_seen=" + ui::seenListText() + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("reload_plugins_key"), std::string::npos);
}

// Every foreign line stays, unchanged and in place, through the three writers.
TEST_F(SettingsLoad, ForeignKeysSurviveEveryWriter) {
  // One line of 2 MB shows that no writer cuts a long value short, and last_foreign behind it
  // shows that reading carries on after such a line.
  const std::string big(2 * 1024 * 1024, 'x');
  svcfx::writeSettings("# an old comment\n; another\nvis_ped=1\nmenu_x=0.5\nkeybind.1=Alt+J|none|1|1|player|Super "
                       "Jump|Player\naddon_job_cap=7\nremember.player.Super Jump=1\nbig=" +
                       big + "\nlast_foreign=z\n");
  // All three records are loaded before any writer runs, since every output is expected to hold
  // the keybind and remember lines as well as the settings.
  settings::load();
  keybinds::load();
  remember::load();
  // Returns the key names in file order, leaving out blank lines and those starting with #, such
  // as the header. A last line without a newline still counts.
  auto order = [](const std::string& text) {
    std::vector<std::string> keys;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      if (line.empty() || line[0] == '#') continue;
      keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
  };
  // A key that isn't there gives -1, which sorts before every real position, so the order checks
  // mean something only together with the checks that the lines exist.
  auto indexOf = [](const std::vector<std::string>& keys, const std::string& k) {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == k) return int(i);
    return -1;
  };
  struct Writer {
    const char* name;
    void (*run)();
    const char* header;
  } writers[] = {
      {"settings::save", settings::save, settings::kLongHeader},
      {"keybinds::save", [] {
         keybinds::save();
         util::flushWrites();
       },
       settings::kLongHeader},
      {"remember::save", remember::save, settings::kLongHeader},
  };
  // The writers work on the same file in turn, each starting from what the one before left, so a
  // line lost by one is also missing for those after it.
  for (const Writer& w : writers) {
    w.run();
    const std::string text = svcfx::readSettings();
    EXPECT_EQ(text.compare(0, strlen(w.header), w.header), 0) << w.name;
    EXPECT_EQ(text.find("# an old comment"), std::string::npos) << w.name << ": comments are not kept";
    for (const char* line : {"\nvis_ped=1\n", "\naddon_job_cap=7\n", "\nlast_foreign=z\n",
                             "\nkeybind.1=Alt+J|none|1|1|player|Super Jump|Player\n", "\nremember.player.Super Jump=1\n"})
      EXPECT_NE(text.find(line), std::string::npos) << w.name << ": " << line;
    EXPECT_NE(text.find("\nbig=" + big + "\n"), std::string::npos) << w.name << ": the 2 MB line";
    const auto keys = order(text);
    EXPECT_LT(indexOf(keys, "vis_ped"), indexOf(keys, "menu_x")) << w.name;
    EXPECT_LT(indexOf(keys, "menu_x"), indexOf(keys, "addon_job_cap")) << w.name;
    EXPECT_LT(indexOf(keys, "addon_job_cap"), indexOf(keys, "big")) << w.name;
    EXPECT_LT(indexOf(keys, "big"), indexOf(keys, "last_foreign")) << w.name;
    // The file began with menu_x=0.5. The value now has the four decimals of a save, yet the line
    // still stands between vis_ped and addon_job_cap.
    EXPECT_NE(text.find("\nmenu_x=0.5000\n"), std::string::npos) << w.name << ": the menu's own key rewritten in place";
  }
}

// The key is the hotkey's own name with _pad added. An id outside the table, such as 99, has no
// name and leaves the bare suffix instead of failing.
TEST_F(SettingsLoad, PadIniKey) {
  EXPECT_EQ(settings::padIniKey(0), "menu_pad");
  EXPECT_EQ(settings::padIniKey(11), "reload_plugins_pad");
  EXPECT_EQ(settings::padIniKey(14), "favorite_row_pad");
  EXPECT_EQ(settings::padIniKey(99), "_pad");
}

}  // namespace
