// The Settings, Appearance, Advanced and Hotkeys pages.
#include "services/settingspages.h"

#include <string>
#include <vector>

#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/notices.h"
#include "core/process.h"
#include "core/updates.h"
#include "services/featurecalls.h"
#include "services/hotkeyrows.h"
#include "services/keybinds.h"
#include "services/remember.h"
#include "services/reset.h"
#include "services/settings.h"
#include "ui/drawsettings.h"
#include "ui/hotkeys.h"
#include "ui/layer.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/newtags.h"
#include "ui/theme.h"

namespace settings {

namespace {
// Page index of Settings, or -1 while the pages are not built. registerPages checks it against the
// page list before trusting it.
int32_t g_settings = -1;
// The Language row edits this index, while settings.ini keeps the language code. fillSettings
// turns code into index and setLanguage turns index back into code.
int32_t g_language = 0;

// The change callback for rows with nothing to do beyond storing the value. The menu has already
// written the bound variable by the time it runs.
void saveNow() { save(); }

// One row of the Hotkeys page. A null since means no version mark on the row. A null help is
// allowed just for the Reload Plugins entry, whose texts are written out in fillHotkeys.
struct HotkeyRow {
  int id;
  const char* help;
  const char* since;
};
// The Hotkeys page's rows, in order; 11 (Reload Plugins) has a row of its own.
const HotkeyRow kHotkeyRows[] = {
    {0, "Opens and closes the menu.", nullptr},
    {12, "Opens the menu on Search All, typing.", "0.13.0"},
    {13, "Opens the menu on Favorites (again: closes it).", "0.13.0"},
    {14,
     "With the menu open: adds the selected row to Favorites or removes it (Shift: the page you're on). = by "
     "default; a pad combo works too.",
     "0.13.0"},
    {3, "Noclip on and off.", nullptr},
    {4, "First Person on and off.", nullptr},
    {10, "Spooner Mode on and off.", "0.12.0"},
    {2, "Ghost Observer on and off.", nullptr},
    {1, "Clean Recording Mode on and off: nothing Lumicade draws shows while the menu is closed.", nullptr},
    {5, "Teleports you to the waypoint.", "0.11.0"},
    {6, "Takes you back to where you were before the last teleport.", "0.11.0"},
    {7, "Auto Drive to the waypoint, on and off.", "0.11.0"},
    {8, "Your vehicle hops.", "0.11.0"},
    {9, "Back to Jason or Lucia as they were (Restore Original Character).", "0.11.0"},
    {11, nullptr, "0.11.0"},
};

// Builds one row per table entry, then the pad combo window, the reset action and two information
// rows. The row callbacks outlive the loop, so they capture the id by value. Their value texts are
// lambdas, so a newly captured key shows without building the page again.
void fillHotkeys(ui::Menu& m, int32_t page) {
  for (const HotkeyRow& h : kHotkeyRows) {
    const int id = h.id;
    // This branch has to come before the general one: the entry has no help text to translate, and
    // its right action brings back Insert instead of leaving the hotkey empty.
    if (id == ui::kReloadHotkey) {
      m.addAction("Reload Plugins",
                  "Torvalen's key that reloads every plugin (Insert by default). Press this, then the new key; Esc: "
                  "no key (for OptiScaler, which uses Insert). Right: back to Insert.",
                  [id] { startHotkeyCapture(id); })
          .value([id] { return hotkeyText(id); })
          .onRight([id] { clearHotkey(id); }, "Back to Insert")
          .since(h.since);
      continue;
    }
    // The help is put together from two translated sentences: given as is.
    ui::Row& r = m.addRow(ui::RowType::Action, ui::hotkeyName(id), "");
    r.help = i18n::tr(h.help) + " " +
             i18n::tr("Press this, then a key (Esc: none), or hold one pad button and press another.");
    r.action = [id] { startHotkeyCapture(id); };
    // value, onRight and since called on the menu apply to the row added last, so they must follow
    // addRow before another row is added.
    m.value([id] { return hotkeyText(id); }).onRight([id] { clearHotkey(id); }, "Clear Hotkey");
    if (h.since) m.since(h.since);
  }
  // registerPages does not switch remember off for the Hotkeys page as it does for Settings,
  // Appearance and Advanced, so this row opts out by itself. Its value is stored through saveNow.
  m.addInt("Pad Combo Window", &ui::padComboWindow, 0, 400, 10, "%d ms",
           "How close together a pad combo's two buttons must be pressed. Until then neither reaches the game, so "
           "RB + Left won't take cover. 0: the game gets every button at once.",
           saveNow)
      .noRemember()
      .since("0.13.0");
  m.addAction("Reset Hotkeys",
              "Back to the automatic keys for your emulator (menu, clean recording, Ghost Observer, Noclip, First "
              "Person, Spooner). Other hotkeys and pad combos are cleared, except the menu's.",
              resetHotkeys);
  m.addInfo("Pad",
            "Any hotkey can be a pad combo: on its row, hold one button and press another (Xbox, PlayStation and "
            "Switch pads). The menu's is RB + d-pad left.",
            [] { return ui::padComboName(ui::hotkeyPadCombo(0), false); })
      .since("0.11.0");
  m.addInfo("Emulator",
            "Sets the automatic keys. Keys an emulator uses itself can't be hotkeys (darner F1-F3, F7, F8; larp and "
            "Vodka F5-F10; Vrel F1-F4, F6, F7, F9, F10; MiniXS F1, F3, F5-F8, F10, F12).",
            [] { return ui::layerName(); });
  (void)page;
}

// The rows are bound to the addresses of the variables that hold the settings, so a change takes
// hold at once and the callback has just the storing left to do. A new setting here needs a
// variable that lives as long as the page, and a callback that saves it.
void fillAppearance(ui::Menu& m) {
  m.addList("Accent Color", &ui::chosenTheme, ui::themeNames(),
            "The accent color for the selection bar and sliders. Christmas adds a holiday banner. Custom themes: put "
            "a .ini file in Lumicade\\themes (see its README).",
            [] {
              // The chosen theme is put into effect before the file is written, so whatever
              // themeChosen updates is settled when save runs.
              ui::themeChosen();
              saveNow();
            });
  m.addAction("Reload Themes", "Re-scan Lumicade\\themes for theme files (also done every time the menu opens).", [] {
    const int32_t n = ui::scanThemes();
    util::notify("%d custom theme%s found", (int)n, i18n::pluralS(n));
  });
  m.addFloat("Position X", &ui::menuX, 0.0f, 0.75f, 0.005f, "%.3f",
             "Horizontal position (0 = left edge). Saved automatically.", saveNow);
  m.addFloat("Position Y", &ui::menuY, 0.0f, 0.4f, 0.005f, "%.3f", "Vertical position (0 = top edge).", saveNow);
  m.addFloat("Menu Width", &ui::menuWidth, 0.2f, 0.34f, 0.005f, "%.3f", "Width as a fraction of the screen.", saveNow);
  m.addToggle("Picture Previews", &picturePreviews,
              "Shows the selected vehicle's picture from the game in a card beside the menu. Off: no card, and "
              "nothing is read from the game's files.",
              saveNow)
      .since("0.13.0");
  m.addToggle("Show Logo Banner", &ui::showLogo,
              "The Lumicade banner (Lumicade\\banner.png) in the header, or the drawn wordmark.", saveNow);
  m.addToggle("Pricedown Headings", &ui::pricedownHeadings,
              "Page titles in the GTA Pricedown font. Off: the overlay's Segoe UI.", saveNow);
  m.addToggle("Snow", &ui::snow2,
              "The Christmas banner's snow, twinkling lights and stars. Off: nothing moves, so the menu stays "
              "completely still.",
              saveNow);
  m.addToggle("Footer Key Hints", &ui::showHints, "Show the controls under the menu.", saveNow);
  m.addToggle("Warning & Error Notifications", &ui::warningNotifications,
              "Notifications that say why something didn't work or what to watch out for. Off: only confirmations "
              "show, and Torvalen.log keeps every message.",
              saveNow)
      .since("0.13.1");
  m.addToggle("NEW Tags", &ui::newTags,
              "A small NEW tag on what's new in this version until you've seen it, and a dot on pages that lead to "
              "something new.",
              saveNow);
  m.addAction("Mark All as Seen", "Takes every NEW tag of this version away at once.", [] {
     // Marking comes before saving so that the seen state is part of what is written. The other
     // way round, the tags could be back after a restart.
     ui::markAllSeen();
     save();
     util::notify("Every NEW tag marked as seen");
   }).value([] {
    // An empty text leaves the row without a number when nothing is new; with three new things it
    // shows "3".
    const int32_t n = ui::newCount();
    return n == 0 ? std::string() : util::format("%d", (int)n);
  });
  m.addFloat("Text Vertical Nudge", &ui::textNudge, -0.3f, 0.3f, 0.02f, "%+.2f",
             "Raise or lower text inside its rows if it sits off-centre on your setup.", saveNow);
  m.addAction("Reset UI", "Default position, size and colours; the language goes back to English.", resetUi);
}

// Fills Advanced once. The diagnostics page must already exist, because its index goes straight
// into a link.
void fillAdvanced(ui::Menu& m, int32_t diagnostics) {
  m.addToggle("Check for Updates", &updates::checkSetting(),
              "Checks for a new Lumicade version when the game starts. Green version in the banner: up to date. "
              "Red: an update is out. Nothing is downloaded or sent.",
              [] {
                // The new choice is stored first, whichever way it went. A check is started just
                // when the switch has been turned on; turning it off makes no request from here.
                save();
                if (updates::checkSetting()) updates::checkAgain();
              })
      .since("0.11.0");
  m.addAction("Latest Release",
              "The latest Lumicade release, as the menu's release server (or GitHub) reported it when the game "
              "started. Press to check again.",
              [] {
                // With the switch off a press gives a notice and stops, so this row can't be used
                // to go around the setting.
                if (!updates::checkSetting()) {
                  util::notify("Check for Updates is off");
                  return;
                }
                updates::checkAgain();
                util::notify("Checking for updates...");
              })
      .value([] { return updates::statusText(); });
  // A negative index means there is no addon page, and the link is left out. This is decided once,
  // while the page is being filled, so the addon page has to be registered before registerPages
  // runs.
  const int32_t addons = call::addonSettingsPage();
  if (addons >= 0)
    m.addLink("Addon Settings", addons, "Switch addons on and off, rescan for new ones, their limits.", nullptr);
  m.addLink("Diagnostics", diagnostics, "What this game build supports, checked live.", nullptr);
  m.addAction("Reload Data Files",
              "Re-read vehicles.txt, peds.txt, bookmarks.txt and locations.txt from the Lumicade folder.", [] {
                // The event is posted after the three loads, so whoever handles it finds the new
                // data rather than the old lists.
                call::loadModels();
                call::loadBookmarks();
                call::loadLocations();
                util::notify("Data files reloaded");
                call::postBareEvent(6);
              });
  m.addAction("Unload Lumicade",
              "Turns everything off and ignores the menu key until the game restarts (or Torvalen's Insert reload).",
              unload);
}

// The last six parameters are page indexes of the same type, so the compiler will not notice two
// of them swapped: the links would simply open the wrong pages. Keep the order in step with the
// call in registerPages.
void fillSettings(ui::Menu& m, int32_t appearance, int32_t hotkeys, int32_t keyBindings, int32_t resetPage,
                  int32_t advanced, int32_t about) {
  m.addLink("Appearance", appearance,
            "Theme, menu position and width, picture previews, banner, heading font, snow, key hints and NEW tags.",
            nullptr);
  m.addLink("Hotkeys", hotkeys,
            "Keys and pad combos for the menu, clean recording, Ghost Observer, Noclip, First Person, teleports, "
            "Auto Drive and more. Press one, then the new key or buttons.",
            nullptr);
  m.addLink("Key Bindings", keyBindings,
            "Run any menu row with the menu closed, from a key, a combo like Alt+E, or two pad buttons. Add Binding, "
            "pick the row, press Enter, then the key.",
            nullptr)
      .since("0.11.0");
  // Set before the list is added, so the row starts on the language that is loaded and not on
  // index 0.
  g_language = i18n::languageIndex(language);
  m.addList("Language", &g_language, i18n::languageNames(),
            "Saved to settings.ini; reload the plugin for the new language to take effect.", setLanguage);
  m.addToggle("Remember Options", remember::enabledFlag(),
              "Every switch, number and list you set comes back next time you play. A few, like Noclip and the "
              "freezes, always start off. Off: nothing comes back.",
              [] {
                // The toggle has already flipped the flag through its pointer when this runs, so
                // the value read here is the new one. setEnabled then gets the same value to act
                // on the change.
                const bool on = *remember::enabledFlag();
                remember::setEnabled(on);
                util::notify(on ? "Remember Options on: what you have set comes back next time"
                                : "Remember Options off: your options start as usual next time");
              })
      .since("0.11.0");
  m.addAction("Forget Remembered Options",
              "Clears every remembered option. What's on now stays on until you close the game.", [] {
                remember::forgetAll();
                util::notify("Remembered options forgotten");
              })
      .value([] { return util::format("%d", remember::count()); });
  m.addToggle("Experimental Options", &ui::experimentalOptions,
              "EXP options use natives whose GTA VI arguments aren't confirmed in game yet. Off: they're locked.",
              saveNow);
  m.addAction("Turn Everything Off",
              "Turns off every Lumicade effect: player and its locks, world, visuals, NPCs, freecam, noclip, Spooner "
              "Mode and the Sandbox. Hired bodyguards stay: Bodyguards > Dismiss All sends them away.",
              turnEverythingOff);
  m.addLink("Reset Lumicade", resetPage,
            "Every setting back to default, and Jason and Lucia back to how they were before Lumicade, together or "
            "separately. Your saves stay.",
            nullptr)
      .since("0.12.0");
  m.addLink("Advanced", advanced,
            "Updates, addon settings, diagnostics, reloading the data files, unloading Lumicade.", nullptr);
  m.addLink("About", about, "Version, credits and licences.", nullptr);
}
}  // namespace

// Calling it again is harmless while the pages stand. The stored index must be zero or more, lie
// inside the page list and still lead to the page with the id "menu_settings"; if the list was
// rebuilt and the index now belongs to another page, everything is made anew.
int32_t registerPages() {
  if (g_settings >= 0 && g_settings < ui::pageCount() && ui::page(g_settings).id == "menu_settings")
    return g_settings;
  // Every page is added before a row is filled, because the links in fillSettings and fillAdvanced
  // need the indexes. It also means the references from ui::page are taken after the list has
  // stopped growing here.
  g_settings = ui::addPage("Settings", "menu_settings");
  const int32_t appearance = ui::addPage("Appearance", "menu_appearance");
  const int32_t advanced = ui::addPage("Advanced", "menu_advanced");
  const int32_t diagnostics = ui::addPage("Diagnostics", "diagnostics");
  const int32_t about = ui::addPage("About", "about");
  const int32_t hotkeys = ui::addPage("Hotkeys", "hotkeys");
  // The rows on these three pages are kept out of the remembered options; the settings among them
  // are saved by their own callbacks.
  ui::page(g_settings).remember = false;
  ui::page(appearance).remember = false;
  ui::page(advanced).remember = false;
  ui::page(about).notSearched = true;
  const int32_t keyBindings = keybinds::registerPages();
  const int32_t resetPage = reset::registerPage();
  fillSettings(ui::page(g_settings), appearance, hotkeys, keyBindings, resetPage, advanced, about);
  fillAppearance(ui::page(appearance));
  fillAdvanced(ui::page(advanced), diagnostics);
  fillHotkeys(ui::page(hotkeys), hotkeys);
  // Diagnostics gets a builder function in place of fixed rows, since what it shows is checked
  // live. The other pages made here are filled once.
  ui::page(diagnostics).builder = buildDiagnostics;
  fillAbout(ui::page(about));
  return g_settings;
}

// Stores the choice without switching the running menu: the texts change after a reload, as the
// notice says. An index without a code falls back to "en-US", so language never takes a null
// pointer.
void setLanguage() {
  const char* code = i18n::languageCode(g_language);
  language = code ? code : "en-US";
  save();
  util::notify("Language saved: %s. Reload Lumicade to apply it.", language.c_str());
}

// Zero in both arrays means the user has chosen nothing for that hotkey. The loop covers every id,
// including Reload Plugins and the ones that have no automatic key.
void resetHotkeys() {
  for (int id = 0; id < ui::kHotkeyCount; ++id) {
    ui::hotkeyKeys[id] = 0;
    ui::hotkeyPadCombos[id] = 0;
  }
  save();
  // Names are looked up through ui::hotkeyKey and not the array, which has just been zeroed, so
  // the notice shows the keys that now apply.
  const auto name = [](int id) { return ui::hotkeyKeyName(ui::hotkeyKey(id)); };
  util::notify("Hotkeys reset: %s / %s / %s / %s / %s / %s", name(0).c_str(), name(1).c_str(), name(2).c_str(),
               name(3).c_str(), name(4).c_str(), name(10).c_str());
  ui::refresh();
}

void resetUi() {
  // resetDrawSettings would reset the NEW tags switch too, so the user's choice is carried across
  // the call.
  const bool newTags = ui::newTags;
  ui::resetDrawSettings();
  ui::newTags = newTags;
  ui::chosenTheme = ui::kHolidayTheme;
  ui::themeChosen();
  ui::warningNotifications = false;
  ui::padComboWindow = 150;
  app::cleanRecording = false;
  language = "en-US";
  g_language = i18n::languageIndex(language);  // the Language row shows it
  picturePreviews = true;
  updateBanner = 0;
  // One save after the last assignment writes the whole reset together; a save further up would
  // miss the values set below it.
  save();
  util::notify("Menu UI reset");
}

// Remembered options still waiting are dropped first, so that none of them can switch an effect on
// again after allOff has turned it off.
void allOffSequence() {
  remember::dropPending();
  call::allOff();
}

// Beyond the shared sequence it tells the remember part that everything is off, and posts an
// event. Unload does neither of these.
void turnEverythingOff() {
  allOffSequence();
  remember::everythingOff();
  util::notify("All Lumicade effects off. Hired bodyguards stay: Bodyguards > Dismiss All sends them away");
  call::postBareEvent(5);
}

// Runs from the effects outwards: toys and options off, then what must be given back, the player's
// own body, the addons, and last the menu. The unloaded flag is set after those steps, so they
// still run in a menu that counts as loaded.
void unload() {
  allOffSequence();
  call::giveBackAtUnload();
  call::putOwnBodyBack();
  call::shutdownAddons();
  ui::close();
  app::unloaded = true;
  util::notify("Lumicade unloaded");
}

// With the index at -1 the next registerPages builds the pages again. The null sources bring back
// the real clock and Spawning text.
void resetSettingsPages() {
  g_settings = -1;
  g_language = 0;
  setDiagnosticsSources(nullptr, nullptr);
}

}  // namespace settings
