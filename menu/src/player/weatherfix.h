// The weather fix of build 1.0.2.1: the season follows the story (or a picked
// season), weather a mission or script left forced goes back to the cycle,
// and a 3-byte patch lets timed script weather end when the script asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace weatherfix {

int32_t addPage(int32_t timeWeatherPage);
void tick(double now);
void shutdown();
// -1 when the fix cannot read the game, else 1 while a story mission runs.
int missionRunning();
bool ready();
bool isReadable(uintptr_t address, size_t length);
bool setSeason(int index, const char* reason, bool countIt);
void letGo(const char* reason);
// The readiness failure's reason (empty while ready or unchecked).
const std::string& reason();

// The settings bound to the rows.
struct Settings {
  bool fixOn = false;
  int32_t seasonPick = 0;
  bool letGoStuck = true;
  bool timedEnds = true;
};
Settings& settings();
// The "Fix Game Weather" toggle's change.
void fixSwitched();
// The "Timed Weather Ends Properly" toggle's change.
void timedSwitched();
void letGoNow();
bool patched();

// Row texts.
std::string statusText();
std::string seasonNowText();
std::string storySeasonText();
std::string weatherLockText();
std::string fixedThisSessionText();
int storySeason();
int seasonIndex();

// Tests: everything back to the values at load (readiness decided anew).
void resetState();

}  // namespace weatherfix
