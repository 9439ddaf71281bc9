// Loading and saving the menu's keys of settings.ini.
#include "services/settings.h"

#include <cctype>
#include <cmath>

#include "core/files.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/notices.h"
#include "core/updates.h"
#include "ui/drawsettings.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/newtags.h"
#include "ui/theme.h"

namespace settings {

// Moves the menu's settings between settings.ini and the variables that the ui code reads. load
// takes the language first, because later steps show translated texts, then clamps the numbers,
// picks the theme and resolves keys and pad combos. save reads the file again before it sets its
// own keys, so lines that belong to other code survive. Both end by passing the same Ini to
// keyKeepers(), where other code can read or add its keys.
const char kLongHeader[] =
    "# Lumicade settings (written by the menu; safe to edit while the game is closed)\n"
    "# Hotkeys (menu_key, clean_key, ghost_key, noclip_key, first_person_key, waypoint_key, undo_teleport_key,\n"
    "# auto_drive_key, vehicle_jump_key, restore_character_key, spooner_key, search_key, favorites_key,\n"
    "# favorite_row_key: the open menu's Add / Remove Favorite key, = unless changed):\n"
    "# F1-F12, B-Z (not W/A/S/D), 0-9, Home, End,\n"
    "# Page Up, Page Down, Delete, Insert (once Torvalen's plugin reload has another key), Num 9, Num *, Num /,\n"
    "# Num -, Num +, Num ., Scroll Lock, Pause, ; ' , . / [ ] =, none (no key; not for menu_key),\n"
    "# or auto (F7/F8/F9/F11/F5; F6/F10/F9/F11/F5 under darner;\n"
    "# F4/F3/F1/F11/F12 under larp (End for First Person under larp-more-better); F5/F8/Home/F11/F12 under\n"
    "# Vrel; F4/F2/Home/F11/End under MiniXS;\n"
    "# F4/F3/F2/F11/F12 under Vodka; F4/F3/F2/Home/F12 under SHADDER). Not the emulator's own keys: darner\n"
    "# F1-F3/F7/F8, larp F2/F5-F10, Vrel F1-F4/F6/F7/F9/F10, MiniXS F1/F3/F5-F8/F10/F12, Vodka F5-F10,\n"
    "# SHADDER F5-F11.\n"
    "# Pad combos (menu_pad, clean_pad, ...: two buttons held together): two of A B X Y LB RB LT RT LS RS\n"
    "# View Menu Up Down Left Right, as RB+Left; none (menu_pad: auto, RB+Left). Not RB+Right (Quenmoor's).\n"
    "# Reload Plugins: its key is Torvalen's own (Torvalen.ini beside Torvalen.dll: [keys] reload_key=Insert, or\n"
    "# none); reload_plugins_pad is Lumicade's.\n"
    "# Key Bindings: keybind.N=<[Ctrl+][Alt+][Shift+]key, or none>|<pad combo, or none>|<when: 0 always, 1 on\n"
    "# foot, 2 in a vehicle>|<keep from game: 0/1>|<page>|<row> (the page and row by their English names).\n";
const char kShortHeader[] = "# Lumicade settings (written by the menu; safe to edit while the game is closed)\n";

// These starting values are also what load falls back on when the file lacks the key.
bool picturePreviews = true;
std::string language = "en-US";
int updateBanner = 0;

namespace {
// Blanks are cut from both ends before lowering, so " F7 " becomes "f7" and a blank text becomes
// empty. The cast matters because tolower is undefined for negative char values.
std::string lowerTrim(const std::string& text) {
  size_t b = 0, e = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  std::string s = text.substr(b, e - b);
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

float clampUpperFirst(float v, float lo, float hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

int clampInt(int v, int lo, int hi) { return v > hi ? hi : v < lo ? lo : v; }

// A missing key keeps the current value, and any number other than 0 reads as true.
bool readBool(const util::Ini& ini, const char* key, bool current) {
  return util::iniGetInt(ini, key, current ? 1 : 0) != 0;
}

// Fills hotkeyKeys with three kinds of value: -1 for no key, 0 for the automatic key and a
// positive key code for a chosen one. save turns them back into text the same way.
void loadHotkeyKeys(const util::Ini& ini) {
  for (int id = 0; id < ui::kHotkeyCount; ++id) {
    // The reload key is not the menu's own, so it is neither read here nor written by save.
    if (id == ui::kReloadHotkey) continue;
    const std::string key = ui::hotkeyIniKey(id);
    const std::string raw = util::iniGet(ini, key, "auto");
    const std::string v = lowerTrim(raw);
    // The menu key has id 0 and may not be switched off, or the menu could no longer be opened by
    // keyboard; its "none" goes on to the parser.
    if (v == "none" && id != 0) {
      ui::hotkeyKeys[id] = -1;
    } else if (v.empty() || v == "auto") {
      ui::hotkeyKeys[id] = 0;
    } else {
      const int vk = ui::parseHotkeyKey(v);
      // An unreadable name parses to 0, which is the same as auto, so the hotkey still works with
      // its default.
      ui::hotkeyKeys[id] = vk;
      if (vk == 0)
        util::log("settings: %s = %s is not a key Lumicade can use; using %s", key.c_str(), v.c_str(),
                  ui::hotkeyKeyName(ui::layerDefaultKey(id)).c_str());
    }
  }
}

void loadPadCombos(const util::Ini& ini) {
  for (int id = 0; id < ui::kHotkeyCount; ++id) {
    const std::string key = padIniKey(id);
    const std::string v = lowerTrim(util::iniGet(ini, key, "none"));
    int mask = 0;
    if (!v.empty() && v != "none" && v != "auto") {
      mask = ui::parsePadCombo(v);
      // A combo that is reserved ends up as 0 like one that can't be parsed, and both are logged
      // by the same line.
      if (mask != 0 && ui::padComboReservedBy(mask)) mask = 0;
      if (mask == 0) util::log("settings: %s = %s is not two pad buttons Lumicade knows; none", key.c_str(), v.c_str());
    }
    ui::hotkeyPadCombos[id] = mask;
  }
  // Runs after every combo has been read. The lower id keeps a shared combo: if ids 2 and 5 both
  // have it, 5 loses it.
  for (int k = 0; k < ui::kHotkeyCount; ++k) {
    const int mask = ui::hotkeyPadCombos[k];
    if (mask == 0) continue;
    for (int l = 0; l < k; ++l) {
      // The earlier hotkey is asked through hotkeyPadCombo and not by its stored mask, because the
      // menu's 0 means auto and still stands for a real combo.
      if (ui::hotkeyPadCombo(l) != mask) continue;
      ui::hotkeyPadCombos[k] = 0;
      util::log("settings: %s = %s is %s's too; none", padIniKey(k).c_str(), ui::padComboName(mask, true).c_str(),
                ui::hotkeyName(l).c_str());
      break;
    }
  }
}

void dropReservedKeys() {
  for (int id = 0; id < ui::kHotkeyCount; ++id) {
    const int vk = ui::hotkeyKeys[id];
    // Only keys chosen in the file are checked; -1 and 0 hold no key code that could clash.
    if (id == ui::kReloadHotkey || vk <= 0) continue;
    std::string who;
    if (!ui::keyReservedBy(vk, &who)) continue;
    // Cleared before the new name is looked up, so that hotkeyKey(id) gives the replacement and
    // not the key just refused.
    ui::hotkeyKeys[id] = 0;
    const std::string oldName = ui::hotkeyKeyName(vk);
    const std::string newName = ui::hotkeyKeyName(ui::hotkeyKey(id));
    util::log("settings: %s = %s is %s; using %s instead", ui::hotkeyIniKey(id).c_str(), oldName.c_str(), who.c_str(),
              newName.c_str());
    util::toast("%s: %s is %s, so it's %s now", i18n::tr(ui::hotkeyName(id)).c_str(), oldName.c_str(),
                i18n::tr(who).c_str(), newName.c_str());
  }
}
}  // namespace

std::wstring iniPath() { return util::dataFolder() + L"settings.ini"; }

// Returns the file's pairs in their order, less those whose key begins with one of the prefixes;
// "keybind." drops keybind.3 but keeps menu_key. Nothing is written here.
util::Ini linesWithout(std::initializer_list<const char*> prefixes) {
  util::Ini ini;
  util::readIni(ini, iniPath());
  util::Ini out;
  for (auto& p : ini.pairs) {
    bool theirs = false;
    // rfind with position 0 can match only at the start, so a prefix found further inside a key
    // does not count.
    for (const char* prefix : prefixes) theirs = theirs || p.first.rfind(prefix, 0) == 0;
    if (!theirs) out.pairs.push_back(std::move(p));
  }
  return out;
}

// menu_key gives menu_pad, and a name without that ending gets _pad added. The length test comes
// first, since size() - 4 would wrap around for a shorter name.
std::string padIniKey(int id) {
  std::string k = ui::hotkeyIniKey(id);
  if (k.size() >= 4 && k.compare(k.size() - 4, 4, "_key") == 0)
    k.replace(k.size() - 4, 4, "_pad");
  else
    k += "_pad";
  return k;
}

void load() {
  util::Ini ini;
  util::readIni(ini, iniPath());

  i18n::loadLanguage(util::iniGet(ini, "language", "en-US"));
  // Takes the language that i18n reports after loading, which need not be the text in the file.
  language = i18n::language();
  // The texts the copy before a reload could not write, in this language.
  util::tellKeptTexts();

  // The current value is the default, so a missing key changes nothing, while a hand-edited value
  // is pulled back into range.
  ui::menuX = clampUpperFirst(util::iniGetFloat(ini, "menu_x", ui::menuX), 0.0f, 0.75f);
  ui::menuY = clampUpperFirst(util::iniGetFloat(ini, "menu_y", ui::menuY), 0.0f, 0.4f);
  ui::menuWidth = clampUpperFirst(util::iniGetFloat(ini, "menu_width", ui::menuWidth), 0.2f, 0.34f);

  ui::themeChosen();
  // The scan comes before the clamp below, whose upper end depends on the number of themes.
  ui::scanThemes();
  ui::chosenTheme = clampInt(util::iniGetInt(ini, "accent", ui::chosenTheme), 0, ui::themeCount() - 1);
  // A theme file named here wins over the accent number.
  const std::string file = util::iniGet(ini, "theme_file", "");
  if (!file.empty()) {
    const int32_t found = ui::findThemeFile(file);
    // Not there yet (an addon's theme before the addon is up): it waits.
    if (found >= 0)
      ui::chosenTheme = found;
    else
      ui::waitForThemeFile(file);
  }
  // While this key is absent or 0, theme 5 replaces whatever was chosen above. save writes 1, so
  // later loads keep the user's theme.
  if (util::iniGetInt(ini, "holiday_2026", 0) == 0) {
    ui::chosenTheme = 5;
    ui::themeChosen();
  }

  ui::showLogo = readBool(ini, "show_logo", ui::showLogo);
  ui::snow2 = readBool(ini, "snow2", ui::snow2);
  ui::showHints = readBool(ini, "show_hints", ui::showHints);
  ui::warningNotifications = readBool(ini, "warning_notifications", ui::warningNotifications);
  picturePreviews = readBool(ini, "picture_previews", picturePreviews);

  ui::padComboWindow = clampInt(util::iniGetInt(ini, "pad_combo_window", ui::padComboWindow), 0, 400);

  ui::pricedownHeadings = readBool(ini, "pricedown_headings", ui::pricedownHeadings);
  ui::textNudge = clampUpperFirst(util::iniGetFloat(ini, "text_nudge", ui::textNudge), -0.3f, 0.3f);
  ui::experimentalOptions = readBool(ini, "experimental", ui::experimentalOptions);
  ui::newTags = readBool(ini, "new_tags", ui::newTags);

  updates::checkSetting() = util::iniGetInt(ini, "update_check", 1) != 0;
  ui::loadSeenList(util::iniGet(ini, "new_seen", ""));

  loadHotkeyKeys(ini);
  loadPadCombos(ini);
  // Needs the keys from loadHotkeyKeys and the language loaded at the top, because it tells the
  // user in a translated toast what was replaced.
  dropReservedKeys();

  keyKeepers().load.tell(ini);
}

void save() {
  util::Ini ini;
  const std::wstring path = iniPath();
  // Starting from the file's present content keeps keys that are not set below, such as the recent
  // searches.
  util::readIni(ini, path);

  util::iniSetFloat(ini, "menu_x", ui::menuX);
  util::iniSetFloat(ini, "menu_y", ui::menuY);
  util::iniSetFloat(ini, "menu_width", ui::menuWidth);
  // A theme file that waits for its addon keeps its lines as they were read.
  if (ui::waitingThemeFile().empty()) {
    util::iniSetInt(ini, "accent", ui::chosenTheme);
    util::iniSet(ini, "theme_file", ui::themeFileId(ui::chosenTheme));
  }
  util::iniSetInt(ini, "holiday_2026", 1);
  util::iniSetInt(ini, "show_logo", ui::showLogo ? 1 : 0);
  util::iniSetInt(ini, "snow2", ui::snow2 ? 1 : 0);
  util::iniSetInt(ini, "show_hints", ui::showHints ? 1 : 0);
  util::iniSetInt(ini, "warning_notifications", ui::warningNotifications ? 1 : 0);
  util::iniSetInt(ini, "picture_previews", picturePreviews ? 1 : 0);
  util::iniSetInt(ini, "pad_combo_window", ui::padComboWindow);
  util::iniSetInt(ini, "pricedown_headings", ui::pricedownHeadings ? 1 : 0);
  util::iniSet(ini, "language", language.empty() ? std::string("en-US") : language);
  util::iniSetFloat(ini, "text_nudge", ui::textNudge);
  util::iniSetInt(ini, "experimental", ui::experimentalOptions ? 1 : 0);
  util::iniSetInt(ini, "new_tags", ui::newTags ? 1 : 0);
  util::iniSetInt(ini, "update_check", updates::checkSetting() ? 1 : 0);
  util::iniSet(ini, "new_seen", ui::seenListText());

  for (int id = 0; id < ui::kHotkeyCount; ++id) {
    if (id != ui::kReloadHotkey) {
      // A key that dropReservedKeys cleared is 0 by now and is written as auto, so the refused
      // name leaves the file with the next save.
      const int vk = ui::hotkeyKeys[id];
      util::iniSet(ini, ui::hotkeyIniKey(id), vk < 0 ? std::string("none") : vk == 0 ? std::string("auto")
                                                                                      : ui::hotkeyKeyName(vk));
    }
    // An empty name means no combo was chosen. For the menu that is written as auto, for the
    // others as none.
    const std::string combo = ui::padComboName(ui::hotkeyPadCombos[id], true);
    util::iniSet(ini, padIniKey(id), !combo.empty() ? combo : id == 0 ? std::string("auto") : std::string("none"));
  }

  // Called after the menu's own keys are set and before the write, so what the keepers add is part
  // of the same file.
  keyKeepers().save.tell(ini);
  util::writeIniAsync(ini, path, kLongHeader);
}

KeyKeepers& keyKeepers() {
  // Built on first use, so code that registers during static initialisation finds it ready
  // whatever the order of the source files.
  static KeyKeepers keepers;
  return keepers;
}

std::vector<game::SlotFill> keyKeeperFill() {
  // The build stops if KeyKeepers gains another list that is not added here. A list counts as
  // filled when its first slot is set.
  static_assert(sizeof(KeyKeepers) == sizeof(keyKeepers().load) + sizeof(keyKeepers().save), "a list is not named");
  return {{"load", keyKeepers().load.slots[0] != nullptr}, {"save", keyKeepers().save.slots[0] != nullptr}};
}

// Puts back only the three variables defined in this namespace; the ui values keep what load gave
// them.
void resetSettings() {
  picturePreviews = true;
  language = "en-US";
  updateBanner = 0;
}

}  // namespace settings
