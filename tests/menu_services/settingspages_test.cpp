// The Settings pages' actions: Reset UI, language, Reset Hotkeys, Turn
// Everything Off and Unload through the feature table, and the pages' shape.
#include <windows.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/notices.h"
#include "core/process.h"
#include "hook_double.h"
#include "services/featurecalls.h"
#include "services/reset.h"
#include "services/settings.h"
#include "services/settingspages.h"
#include "services_fixture.h"
#include "ui/drawsettings.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/theme.h"

namespace {
using svcfx::hasNotice;

// What the feature table was asked, in order.
std::vector<std::string> g_calls;
// Appends to one shared list, so a test can compare a whole vector and check at once which entries
// ran, how often and in which order.
void note(const char* what) { g_calls.push_back(what); }

struct SettingsPages : svcfx::Services {
  void SetUp() override {
    svcfx::Services::SetUp();
    settings::resetSettingsPages();
    settings::resetFeatureCalls();
    reset::resetState();
    g_calls.clear();
    app::unloaded = false;
    // A reference to the live table, so each assignment takes effect at once for the code under
    // test.
    settings::FeatureCalls& c = settings::featureCalls();
    c.allOff = [] { note("allOff"); };
    c.putOwnBodyBack = [] { note("putOwnBodyBack"); };
    c.shutdownAll = [] { note("shutdownAll"); };
    // An unexpected type is recorded as "event ?" and so fails the comparison in the test, instead
    // of passing for 5 or 6.
    c.postBareEvent = [](int type) { note(type == 5 ? "event 5" : type == 6 ? "event 6" : "event ?"); };
    c.loadModels = [] { note("models"); };
    c.loadBookmarks = [] { note("bookmarks"); };
    c.loadLocations = [] { note("locations"); };
  }
  // The table is emptied before the base teardown, so the recording entries don't stay behind for
  // later tests.
  void TearDown() override {
    app::unloaded = false;
    settings::resetFeatureCalls();
    svcfx::Services::TearDown();
  }
  // The row of a page by its English label.
  static ui::Row& row(const char* pageId, const char* label) {
    // EXPECT is used because GoogleTest's ASSERT macros return without a value, which doesn't
    // compile in a function that returns a reference. The result refers to the live row, so it
    // must not be kept once the page's rows are rebuilt.
    const int32_t p = ui::findPage(pageId);
    EXPECT_GE(p, 0) << pageId;
    const int32_t r = ui::findRow(p, label);
    EXPECT_GE(r, 0) << label;
    return ui::page(p).rows[size_t(r)];
  }
};

// Every value is first moved off its default, so the expectations tell a reset field from one left
// alone. The experimental switch, the new tags and the hotkeys must come through with the values
// set here.
TEST_F(SettingsPages, ResetUiKeepsExperimentalNewTagsAndHotkeys) {
  ui::menuX = 0.5f;
  ui::menuWidth = 0.3f;
  ui::textNudge = 0.2f;
  ui::showHints = false;
  ui::chosenTheme = 2;
  ui::experimentalOptions = false;
  ui::newTags = false;
  ui::warningNotifications = true;
  ui::padComboWindow = 300;
  ui::hotkeyKeys[3] = 0x70;
  ui::hotkeyPadCombos[2] = 0x0201;
  app::cleanRecording = true;
  settings::language = "de-DE";
  settings::picturePreviews = false;
  settings::updateBanner = 2;

  settings::resetUi();

  EXPECT_FLOAT_EQ(ui::menuX, 0.03f);
  EXPECT_FLOAT_EQ(ui::menuWidth, 0.25f);
  EXPECT_FLOAT_EQ(ui::textNudge, 0.0f);
  EXPECT_TRUE(ui::showHints);
  EXPECT_EQ(ui::chosenTheme, ui::kHolidayTheme);
  EXPECT_FALSE(ui::warningNotifications);
  EXPECT_EQ(ui::padComboWindow, 150);
  EXPECT_FALSE(app::cleanRecording);
  EXPECT_EQ(settings::language, "en-US");
  EXPECT_TRUE(settings::picturePreviews);
  EXPECT_EQ(settings::updateBanner, 0);
  // Kept.
  EXPECT_FALSE(ui::experimentalOptions);
  EXPECT_FALSE(ui::newTags);
  EXPECT_EQ(ui::hotkeyKeys[3], 0x70);
  EXPECT_EQ(ui::hotkeyPadCombos[2], 0x0201);

  // No save is called here: resetUi writes the file itself. The kept switches must be written as 0
  // and the theme as accent 5.
  const std::string text = svcfx::readSettings();
  EXPECT_NE(text.find("\naccent=5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nexperimental=0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nnew_tags=0\n"), std::string::npos) << text;
  EXPECT_TRUE(hasNotice("Menu UI reset"));
}

// A theme of an addon chosen before the restart: settings.ini is read before
// any addon is up, so the theme waits, shown meanwhile as the accent says,
// and saves keep the choice; once the addon is up its theme is chosen
// again. A theme the player picks meanwhile (the Accent Color row, Reset UI)
// ends the wait.
std::vector<std::pair<std::string, std::string>> g_running;
// Hands the theme scan the current g_running, so a test starts or stops an addon by changing that
// list and calling scanThemes.
std::vector<std::pair<std::string, std::string>> runningAddons() { return g_running; }

// Each case loads the same file while the addon is down, perhaps picks another theme, saves, and
// then brings the addon up. Without a pick the addon's theme must come back; after a pick the
// later scan must not override it.
TEST_F(SettingsPages, AnAddonsThemeIsChosenAgainOnceTheAddonIsUp) {
  const std::wstring folder = util::dataFolder() + L"addons\\neon\\themes\\";
  // CreateDirectoryW makes one level at a time and fails when the parent is missing, so the
  // folders are made from the outside in.
  CreateDirectoryW((util::dataFolder() + L"addons").c_str(), nullptr);
  CreateDirectoryW((util::dataFolder() + L"addons\\neon").c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  ASSERT_TRUE(util::writeFileNow(folder + L"glow.ini", "name=Glow\nbase=neon pink\n"));
  ui::setAddonList(runningAddons);
  settings::registerPages();
  enum class Pick { None, Row, ResetUi };
  struct Case {
    const char* what;
    Pick pick;
    int32_t chosenAfter;  // -1: the addon's theme
  } cases[] = {{"the addon comes up", Pick::None, -1},
               {"the player picks a theme first", Pick::Row, 1},
               {"Reset UI first", Pick::ResetUi, ui::kHolidayTheme}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts with no addon running and no themes left from the case before, otherwise
    // glow.ini could be found during the load.
    g_running.clear();
    ui::resetThemes();
    svcfx::writeSettings("holiday_2026=1\naccent=6\ntheme_file=neon/glow.ini\n");
    settings::load();
    EXPECT_LT(ui::chosenTheme, ui::themeCount()) << "shown meanwhile as a theme that is there";
    if (c.pick == Pick::Row) {
      // Starting from 0 makes the result of one step certain: adjust by +1 lands on theme 1,
      // whatever was shown during the wait.
      ui::chosenTheme = 0;
      ui::Row::adjust(row("menu_appearance", "Accent Color"), +1);
    } else if (c.pick == Pick::ResetUi) {
      settings::resetUi();
    }
    // A save in the middle of the wait. With no pick it must write the waiting choice, accent 6
    // and neon/glow.ini, and not the theme shown in its place. After a pick it writes the new
    // accent and an empty theme_file, which ends the wait for later starts too.
    settings::save();
    const std::string text = svcfx::readSettings();
    if (c.pick == Pick::None) {
      EXPECT_NE(text.find("\naccent=6\n"), std::string::npos) << text;
      EXPECT_NE(text.find("\ntheme_file=neon/glow.ini\n"), std::string::npos) << "the choice kept until then";
    } else {
      EXPECT_NE(text.find("\naccent=" + std::to_string(c.chosenAfter) + "\n"), std::string::npos) << text;
      EXPECT_NE(text.find("\ntheme_file=\n"), std::string::npos) << text;
    }
    g_running = {{"neon", "Neon"}};
    ui::scanThemes();  // the addon is up
    // Here -1 stands for the addon's theme, which is looked up by its file id because its index
    // depends on how many themes the scan finds.
    if (c.chosenAfter < 0) {
      EXPECT_EQ(ui::themeFileId(ui::chosenTheme), "neon/glow.ini");
      ASSERT_LT((size_t)ui::chosenTheme, ui::themeNames().size());
      EXPECT_EQ(ui::themeNames()[(size_t)ui::chosenTheme], "Neon: Glow");
      // The addon switched off during play and on again: the same.
      g_running.clear();
      // The rescan drops the addon's theme, so the shown index falls back to 0. The choice is
      // remembered apart from that index, which is why the save below still names neon/glow.ini.
      ui::scanThemes();
      EXPECT_EQ(ui::chosenTheme, 0) << "shown as theme 0 meanwhile";
      settings::save();
      EXPECT_NE(svcfx::readSettings().find("\ntheme_file=neon/glow.ini\n"), std::string::npos);
      g_running = {{"neon", "Neon"}};
      ui::scanThemes();
      EXPECT_EQ(ui::themeFileId(ui::chosenTheme), "neon/glow.ini");
    } else {
      EXPECT_EQ(ui::chosenTheme, c.chosenAfter);
    }
  }
  // The addon list callback and the themes are global and would outlast this test, so both are put
  // back by hand.
  ui::setAddonList(nullptr);
  ui::resetThemes();
}

TEST_F(SettingsPages, LanguageRowSavesTheCode) {
  settings::registerPages();
  ui::Row& lang = row("menu_settings", "Language");
  ASSERT_TRUE(lang.intTarget);
  EXPECT_EQ(*lang.intTarget, i18n::languageIndex("en-US")) << "taken from the record when the pages are built";
  *lang.intTarget = i18n::languageIndex("de-DE");
  // Changing the row's number alone doesn't change the record. The action turns the index into a
  // language code, stores it, saves the file and shows the notice.
  lang.action();
  EXPECT_EQ(settings::language, "de-DE");
  EXPECT_NE(svcfx::readSettings().find("\nlanguage=de-DE\n"), std::string::npos);
  EXPECT_TRUE(hasNotice("Language saved: de-DE. Reload Lumicade to apply it."));
}

// The language is set before registerPages because the row takes its index from the record when
// the page is built. After the reset the same pointer is read again, so Reset UI has to update the
// row in place and not just the record.
TEST_F(SettingsPages, ResetUiShowsEnglishOnTheLanguageRowAndSaysSo) {
  settings::language = "de-DE";
  settings::registerPages();
  ui::Row& lang = row("menu_settings", "Language");
  ASSERT_TRUE(lang.intTarget);
  ASSERT_EQ(*lang.intTarget, i18n::languageIndex("de-DE"));
  const ui::Row& reset = row("menu_appearance", "Reset UI");
  EXPECT_NE(reset.help.find("language goes back to English"), std::string::npos) << reset.help;
  reset.action();
  EXPECT_EQ(settings::language, "en-US");
  EXPECT_EQ(*lang.intTarget, i18n::languageIndex("en-US")) << "the row shows the language now in force";
  EXPECT_EQ(ui::Row::valueText(lang), "English (US)");
}

// Resetting sets every entry to 0, automatic, and saves. For the menu's pad combo that means
// RB+Left (0x0204) again, not an empty combo. The notice lists the automatic keys, so the waypoint
// key, which has none, isn't in it.
TEST_F(SettingsPages, ResetHotkeysClearsKeysAndCombosAndNamesTheAutomaticOnes) {
  // Clears every combo first, so the two set below are the only ones in place when the reset runs.
  for (int id = 0; id < ui::kHotkeyCount; ++id) ui::hotkeyPadCombos[id] = 0;
  ui::hotkeyKeys[0] = 0x70;   // F1
  ui::hotkeyKeys[5] = 0x24;   // Home
  ui::hotkeyPadCombos[3] = 0x0201;
  ui::hotkeyPadCombos[0] = 0x0101;
  settings::resetHotkeys();
  for (int id = 0; id < ui::kHotkeyCount; ++id) {
    EXPECT_EQ(ui::hotkeyKeys[id], 0) << id;
    EXPECT_EQ(ui::hotkeyPadCombos[id], 0) << id;
  }
  EXPECT_EQ(ui::hotkeyPadCombo(0), 0x0204) << "the menu's own combo comes back";
  EXPECT_EQ(hookdouble::hookKeys[1], 45) << "the hook's reload key is not touched";
  EXPECT_TRUE(hasNotice("Hotkeys reset: F7 / F8 / F9 / F11 / F5 / F6"));
  const std::string text = svcfx::readSettings();
  EXPECT_NE(text.find("\nmenu_key=auto\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nwaypoint_key=auto\n"), std::string::npos) << text;
}

// Both actions begin with allOff. Turning everything off then posts event 5 and leaves the menu
// loaded; unloading instead puts the player's own body back before shutting everything down, and
// posts no event.
TEST_F(SettingsPages, TurnEverythingOffAndUnloadRunTheSequenceInOrder) {
  settings::turnEverythingOff();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"allOff", "event 5"}));
  EXPECT_TRUE(hasNotice("All Lumicade effects off. Hired bodyguards stay: Bodyguards > Dismiss All sends them away"));
  EXPECT_FALSE(app::unloaded);

  g_calls.clear();
  settings::registerPages();
  // The menu is opened first, so that finding it closed afterwards shows that unload closed it.
  ui::open();
  ASSERT_TRUE(ui::isOpen());
  settings::unload();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"allOff", "putOwnBodyBack", "shutdownAll"}));
  EXPECT_FALSE(ui::isOpen());
  EXPECT_TRUE(app::unloaded);
  EXPECT_TRUE(hasNotice("Lumicade unloaded"));
}

// An empty entry is a wiring fault: logged once by the slot's name, never
// shown as a state of the game.
TEST_F(SettingsPages, UnsetEntriesAnswerNothingThereAndAreLoggedAsNotWired) {
  // Removes the entries that SetUp filled in, so every call below meets an empty slot.
  settings::resetFeatureCalls();
  // Lines logged before this point are left out of the count further down.
  const size_t logsBefore = svcfx::logs().size();
  settings::turnEverythingOff();  // nothing to call: no crash
  // Each call has a neutral answer for an empty slot: true for the model check, 0 for counts, -1
  // for a page, false for a question.
  EXPECT_TRUE(settings::call::modelsAllChecked());
  EXPECT_EQ(settings::call::acceptedCount(0), 0u);
  EXPECT_EQ(settings::call::listedCount(1), 0u);
  EXPECT_EQ(settings::call::addonSettingsPage(), -1);
  EXPECT_FALSE(settings::call::hasPoint(0));
  EXPECT_EQ(settings::call::restoreBoth(true), 0);
  std::string why;
  // A leftover text must be cleared, so a caller can't show an old reason as the current one. The
  // second call below shows that the same slot is not logged again.
  why = "stale";
  EXPECT_FALSE(settings::call::carryAvailable(&why));
  EXPECT_EQ(why, "");
  EXPECT_FALSE(settings::call::carryAvailable(&why));
  // Without a name the hash itself is shown, padded to sixteen hex digits.
  EXPECT_EQ(settings::call::modelName(0x1234), "0x0000000000001234");
  // These are the table's slot names, which can differ from the calls above: modelsAllChecked uses
  // allChecked, and addonSettingsPage uses settingsPageId.
  for (const char* slot : {"allOff", "allChecked", "acceptedCount", "listedCount", "settingsPageId", "hasPoint",
                           "restoreBoth", "carryAvailable", "modelName"}) {
    const std::string line = std::string("settings: ") + slot + " is not wired";
    const std::vector<std::string> logs = svcfx::logs();
    size_t n = 0;
    // Adds 1 for each exact match. Comparing whole lines keeps a longer message from counting for
    // a slot.
    for (size_t i = logsBefore; i < logs.size(); ++i) n += logs[i] == line;
    EXPECT_EQ(n, 1u) << line;
  }
}

// registerPages can be called again: the second call returns the same page index and builds
// nothing new. The rows are compared by their keys, in order, so a moved row fails as well as a
// missing one.
TEST_F(SettingsPages, PagesRowsAndLinks) {
  const int32_t s = settings::registerPages();
  EXPECT_EQ(settings::registerPages(), s) << "made once";
  EXPECT_EQ(ui::page(s).id, "menu_settings");
  struct Case {
    const char* page;
    bool remember;
    std::vector<const char*> labels;
  } cases[] = {
      {"menu_settings", false,
       {"Appearance", "Hotkeys", "Key Bindings", "Language", "Remember Options", "Forget Remembered Options",
        "Experimental Options", "Turn Everything Off", "Reset Lumicade", "Advanced", "About"}},
      {"menu_advanced", false,
       {"Check for Updates", "Latest Release", "Diagnostics", "Reload Data Files", "Unload Lumicade"}},
      {"hotkeys", true, {}},
  };
  for (const Case& c : cases) {
    const int32_t p = ui::findPage(c.page);
    ASSERT_GE(p, 0) << c.page;
    EXPECT_EQ(ui::page(p).remember, c.remember) << c.page;
    std::vector<std::string> labels;
    for (const ui::Row& r : ui::page(p).rows) labels.push_back(r.key);
    // An empty list means the rows aren't compared here; the hotkeys page gets its own checks
    // further down.
    if (!c.labels.empty()) {
      EXPECT_EQ(labels, std::vector<std::string>(c.labels.begin(), c.labels.end())) << c.page;
    }
  }
  EXPECT_FALSE(ui::page(ui::findPage("menu_appearance")).remember);
  EXPECT_TRUE(ui::page(ui::findPage("about")).notSearched);
  // SetUp leaves settingsPageId unset, so the page number is -1 and the link is left out.
  EXPECT_EQ(ui::findRow(ui::findPage("menu_advanced"), "Addon Settings"), -1) << "no link while the page is -1";

  // Hotkeys: fifteen hotkey rows in the table's order, then the four rows.
  const ui::Menu& h = ui::page(ui::findPage("hotkeys"));
  // 15 hotkey rows and 4 others make 19. Row order isn't id order: row 1 shows hotkey 12.
  ASSERT_EQ(h.rows.size(), 19u);
  EXPECT_EQ(h.rows[0].key, ui::hotkeyName(0));
  EXPECT_EQ(h.rows[1].key, ui::hotkeyName(12));
  EXPECT_EQ(h.rows[14].key, "Reload Plugins");
  // The plugin reload key belongs to the hook and goes back to Insert, while ordinary hotkey rows
  // such as row 4 offer to clear the key.
  EXPECT_EQ(h.rows[14].rightLabel, "Back to Insert");
  EXPECT_EQ(h.rows[4].rightLabel, "Clear Hotkey");
  EXPECT_EQ(h.rows[15].key, "Pad Combo Window");
  EXPECT_FALSE(h.rows[15].remember);
  EXPECT_EQ(ui::Row::valueText(h.rows[17]), "RB + Left") << "the pad family's words";

  // Reload Data Files: the three loads, the notice, then event 6.
  ui::Row& reload = row("menu_advanced", "Reload Data Files");
  // The event comes last, so whoever receives it finds the models, bookmarks and locations already
  // loaded again.
  reload.action();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"models", "bookmarks", "locations", "event 6"}));
  EXPECT_TRUE(hasNotice("Data files reloaded"));
}

// The link is decided while the page is built, so both the table entry and main_menu must exist
// before registerPages runs. main_menu is the first page added, which is why the link's target is
// index 0.
TEST_F(SettingsPages, AddonSettingsLinkWhenTheHostGivesItsPage) {
  settings::featureCalls().settingsPageId = [] { return ui::findPage("main_menu"); };
  ui::addPage("Main Menu", "main_menu");
  settings::registerPages();
  const int32_t r = ui::findRow(ui::findPage("menu_advanced"), "Addon Settings");
  ASSERT_GE(r, 0);
  EXPECT_EQ(ui::page(ui::findPage("menu_advanced")).rows[size_t(r)].targetPage, 0);
}

}  // namespace
