// settings.ini: the menu's own keys, read once at start and written back with
// every other key of the file kept where it stands.
#pragma once

#include <string>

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
void load();
void save();
// The hotkey's settings key with "_key" replaced by "_pad".
std::string padIniKey(int id);

// The record back to its start values (tests).
void resetSettings();

}  // namespace settings
