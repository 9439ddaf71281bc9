// Jason's and Lucia's strength, cardio and focus: found in the game's script
// heap, set with compare-then-write, held by locks kept in training.ini.
#pragma once

#include <cstdint>
#include <string>

namespace trainingMenu {

struct Triple {
  int32_t level = 0, points = 0, workouts = 0;
  bool operator==(const Triple& o) const {
    return level == o.level && points == o.points && workouts == o.workouts;
  }
  bool operator!=(const Triple& o) const { return !(*this == o); }
};

struct Lock {
  bool locked = false;
  int32_t level = 0, points = 0, workouts = 0;
  int32_t levelShown = 1, workoutsShown = 0;
};

struct Vitals {
  double time = -1.0;
  int32_t maxHealth = -1, maxStamina = -1, muscle = -1, weight = -1;
  int32_t health = -1, healthMax = -1;
};

int32_t registerPage();
void tick(double now);
// Every lock off and training.ini written without them.
void clearLocks();
// Every lock off in this copy only: training.ini keeps them for the next one.
void releaseLocks();
bool readStat(int slot, int stat, Triple* out);
bool writeStat(int slot, int stat, const Triple& value);
int locate(double now, int wanted);
int characterIndex(int slot);
int attribute(int index, int attribute);
void setAttribute(int slot, int index, int attribute, int value);
Vitals vitals(int slot);
void maxOut(int slot);
void load();
bool save();
bool parseWholeNumber(const std::string& text, int32_t* out);

// The six locks, slot x 3 + stat.
Lock& lock(int slot, int stat);
// The available bits of the last search and the time the next scan may start.
int available();
double nextScan();
// Row actions of the character pages.
void levelChanged(int slot, int stat);
void workoutsChanged(int slot, int stat);
void lockChanged(int slot, int stat);
// keptLevel: the level read when the entry began (-1 any).
void pointsEntered(int slot, int stat, const std::string& text, int32_t keptLevel);
// The training page's slot (0, 1; -1 the root page, -2 none of them).
int pageSlotOf(int32_t page);
bool isTrainingPage(int32_t page);
// Tests: everything back to the start (the loaded mark too).
void resetState();

}  // namespace trainingMenu
