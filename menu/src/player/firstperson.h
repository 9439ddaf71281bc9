// The game's hidden first-person view: the camera component is caught
// through a briefly redirected call and its requested view held at 2.
#pragma once

#include <cstdint>
#include <string>

namespace firstperson {

void addRows(int32_t page);
void tick(double now);
void setEnabled(bool on);
bool isOn();
// The switch the First Person row flips (rowToggled puts it back).
bool* switchTarget();
bool available(std::string* reason);
// A reason of available() as the player reads it: translated, a reason with
// a number through the translation of its form.
std::string shownReason(const std::string& why);
std::string statusText();
std::string statusTextTranslated();
std::string statusRowText();
void turnOff();
// Each frame after Unload: a turn-off that asked the game for the normal view
// in place of no request of its own puts "none" back once the view has left
// first person (the game's frames do that, not this copy's steps).
void afterUnload(double now);
void shutdown(bool processEnding = false);
void saveSettings();
void rowToggled();
std::string pauseReason();
// first_person_vehicles.
bool& inVehicles();

// The UI script's step.
void tickStep(double now, float dt);

// Tests: the image to bind against instead of the hook's game base (null:
// the hook's), and everything back to the start.
void setImageForTests(void* base);
void resetForTests();
// The caught component (0 none) and whether the call site is redirected.
uintptr_t component();
bool armed();

}  // namespace firstperson
