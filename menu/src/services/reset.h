// Reset Lumicade: every setting back to its default (the settings files moved
// into a dated backup folder, then a plugin reload), Jason and Lucia back to
// their first good points, or both; each pressed twice within 5 s.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
struct Menu;
}

namespace reset {

// The page, made on the first call; later calls return it.
int32_t registerPage();
void buildPage(ui::Menu& page);
// True on the second press of the same action within 5 s; else arms it and
// shows the message.
bool confirm(int action, const char* message);
// Queues the characters reset; everything: the settings reset follows.
void startCharacters(bool everything);
// True when every settings file was moved aside or was not there.
bool resetSettings();

// "Lumicade\backup\<folder>" of the last reset of this run, empty before.
const std::string& lastBackupText();
// A characters reset is queued or running.
bool running();
// The clock of the 5 s (tests; null: util::now).
void setClock(double (*clock)());
// Everything back to the start (tests).
void resetState();

}  // namespace reset
