// settings.ini: the menu's own keys, read once at start and written back with
// every other key of the file kept where it stands.
#pragma once

#include <initializer_list>
#include <string>

#include "core/ini.h"
#include "core/listeners.h"

namespace settings {

// The header settings::save writes, and the one line the other writers of
// the file write.
extern const char kLongHeader[];
extern const char kShortHeader[];

// Fields of the settings record that no other part keeps.
extern bool picturePreviews;  // picture_previews
extern std::string language;  // language, the code actually loaded
extern int updateBanner;      // 0 no result, 1 up to date, 2 update out; not stored

std::wstring iniPath();
// The file's lines whose keys start with none of the prefixes, in file order:
// what a writer of its own numbered lines keeps before it adds them again.
util::Ini linesWithout(std::initializer_list<const char*> prefixes);
void load();
void save();
// Areas that keep keys of their own in the file (the addon host): read after
// the menu's keys, written before the file is. Set by the app.
struct KeyKeepers {
  game::ListenerList<void (*)(const util::Ini&)> load;
  game::ListenerList<void (*)(util::Ini&)> save;
};
KeyKeepers& keyKeepers();
// Its two lists by name, filled when they hold a keeper.
std::vector<game::SlotFill> keyKeeperFill();
// The hotkey's settings key with "_key" replaced by "_pad".
std::string padIniKey(int id);

// The record back to its start values (tests).
void resetSettings();

}  // namespace settings
