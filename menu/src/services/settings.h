// The settings file (settings.ini) of the menu.
#pragma once

namespace settings {

// Reads the menu's keys of settings.ini at the UI script's start.
void load();
// Rewrites the menu's keys of settings.ini, other keys kept.
void save();

}  // namespace settings
