// The Time & Weather and Mission pages: game speed, the clock, the weather
// rows and Force Mission Fail.
#include "core/clock.h"
#include "core/log.h"
#include "core/native.h"
#include "core/world.h"
#include "player/player.h"
#include "player/weather.h"
#include "player/weatherfix.h"
#include "player/world.h"
#include "player/world_natives.h"
#include "ui/menu.h"

namespace world {

namespace {
// Builds the Time & Weather and Mission pages and keeps the clock rows and the game's clock in
// step. A change to a clock row goes through setClock, which sets the game's time and records it
// in runtime(). The other way round, clockTick reads the game's clock into the rows and, while
// Freeze Clock is on, puts the held time back if the clock has moved. Times are kept as minutes of
// the day, with -1 for none. Force Mission Fail stands apart and works on the player's health.
const float kPresetSpeeds[] = {1.0f, 0.5f, 0.25f, 0.1f};

int32_t readClock() {
  game::begin(natives::kClockHours);
  const int32_t h = game::readInt(game::call());
  game::begin(natives::kClockMinutes);
  const int32_t m = game::readInt(game::call());
  // One reading out of range makes the whole time -1, which callers take as not known. Hour 14 and
  // minute 37 give 877.
  return h >= 0 && h < 24 && m >= 0 && m < 60 ? h * 60 + m : -1;
}

// The rows as the game's clock reads (Minute in its steps of 5).
void showClock(int32_t minutes) {
  if (minutes < 0) return;
  runtime().gameClock = minutes;
  options().hour = minutes / 60;
  // Works from left to right and rounds down to the row's step: 877 % 60 is 37, 37 / 5 is 7, and 7
  // * 5 shows 35.
  options().minute = minutes % 60 / 5 * 5;
}

// Time of Day keeps the game's minute where the Minute row shows it.
void hourRow() {
  const int32_t was = runtime().gameClock;
  // With the game at 14:37 the Minute row shows 35, so moving Time of Day to 15 sets 15:37 and not
  // 15:35. When the row doesn't match the last known clock, its own value is used.
  const int minute = was >= 0 && was % 60 / 5 * 5 == options().minute ? was % 60 : options().minute;
  setClock(options().hour, minute);
}
void minuteRow() { setClock(options().hour, options().minute); }

void freezeRow() {
  Runtime& rt = runtime();
  game::invokeNative(natives::kPauseClock, options().freezeClock, false);
  // Taken from the game's clock because the Minute row is rounded. If the clock can't be read this
  // is -1, and clockTick holds the first good reading instead.
  rt.heldClock = options().freezeClock ? readClock() : -1;
  rt.nextClockHold = 0;
}

void preset(int hour) {
  options().hour = hour;
  options().minute = 0;
  setClock(hour, 0);
}
}  // namespace

void setClock(int hour, int minute) {
  game::invokeNative(natives::kSetClockTime, hour, minute, 0, 0);
  Runtime& rt = runtime();
  rt.gameClock = hour * 60 + minute;
  // Without this the next check in clockTick would see the new time as the clock running and put
  // the old one back.
  if (options().freezeClock) rt.heldClock = rt.gameClock;
}

void clockTick(double now) {
  Runtime& rt = runtime();
  const int32_t minutes = readClock();
  showClock(minutes);
  // Runs with Freeze Clock off as well, so a held time doesn't outlive the toggle.
  if (!options().freezeClock || minutes < 0) {
    rt.heldClock = -1;
    return;
  }
  if (rt.heldClock < 0) rt.heldClock = minutes;
  if (now < rt.nextClockHold) return;
  // The clock is compared at most twice a second, though the rows are refreshed on each call.
  rt.nextClockHold = now + 0.5;
  if (minutes == rt.heldClock) return;
  // The game ran its clock again (sleeping, a mission): held where it was frozen.
  game::invokeNative(natives::kSetClockTime, rt.heldClock / 60, rt.heldClock % 60, 0, 0);
  game::invokeNative(natives::kPauseClock, true, false);
  // The rows took the time the clock had run to further up, so they and gameClock are set back to
  // the held one.
  showClock(rt.heldClock);
  // The first ten corrections are logged. Later ones are still made and counted, but leave no
  // line.
  if (++rt.clockHolds <= 10)
    util::log("world: the game's clock ran to %02d:%02d while Freeze Clock is on: held at %02d:%02d", minutes / 60,
              minutes % 60, rt.heldClock / 60, rt.heldClock % 60);
}

void forceMissionFail() {
  Runtime& rt = runtime();
  const double now = world::clockNow();
  // The first press at 100 s stores 103. A second press at 102 s isn't past that and goes on,
  // while one at 104 s counts as a first press again.
  if (now > rt.missionConfirm) {
    rt.missionConfirm = now + 3.0;
    util::notify("Press Force Mission Fail again within 3 s to confirm");
    return;
  }
  rt.missionConfirm = 0;
  // Copied before God Mode is cleared, because applyOptions is handed the options as they were
  // before the change.
  const player::Options before = player::options();
  player::options().godMode = false;
  player::applyOptions(before);
  game::invokeNative(natives::kSetEntityHealth, game::playerPed(), 0, game::Entity{}, false, false);
}

int32_t registerTimeWeatherPage() {
  Options& o = options();
  const int32_t index = ui::addPage("Time & Weather", "time_weather");
  ui::Menu& m = ui::page(index);
  m.addList("Slow Motion Preset", &o.slowMotionPreset, {"1.0x (normal)", "0.5x", "0.25x", "0.1x"},
            "Game speed presets.",
            [] {
              const int p = options().slowMotionPreset;
              // The preset only writes gameSpeed, the field the Game Speed row is bound to. The
              // check keeps the index inside kPresetSpeeds, whose four values must stay in the
              // order of the row's texts.
              if (p >= 0 && p < 4) options().gameSpeed = kPresetSpeeds[p];
            })
      .noRemember();
  m.addFloat("Game Speed", &o.gameSpeed, 0.1f, 1.0f, 0.05f, "%.2fx",
             "Fine control of game speed (MISC::SET_TIME_SCALE, held every frame).", nullptr)
      .noRemember();
  m.addInt("Time of Day", &o.hour, 0, 23, 1, "%02d:00", "Scrub the clock: the game follows as you scroll.", hourRow)
      .noRemember();
  m.addInt("Minute", &o.minute, 0, 55, 5, ":%02d", "Fine-tune the minute.", minuteRow).noRemember().noWrap();
  m.addAction("Morning 07:00", "", [] { preset(7); });
  m.addAction("Noon 12:00", "", [] { preset(12); });
  m.addAction("Sunset 19:00", "", [] { preset(19); });
  m.addAction("Midnight 00:00", "", [] { preset(0); });
  m.addToggle("Freeze Clock", &o.freezeClock, "Stops time from passing.", freezeRow).noRemember();
  weather::addRows(index);
  weatherfix::addPage(index);
  return index;
}

int32_t registerMissionPage() {
  const int32_t index = ui::addPage("Mission", "mission");
  ui::Menu& m = ui::page(index);
  m.addAction("Force Mission Fail (Wasted)",
              "Fails the active mission the game's way: you get wasted (God Mode turns off first) and get the retry / "
              "skip screen. Press twice.",
              forceMissionFail)
      .experimental();
  m.addAction("Abort Mission Directly",
              "Not possible yet: no native to end a mission has been found. Force Mission Fail works instead.",
              nullptr)
      .notInThisBuild();
  m.addAction("Skip to Next Checkpoint", "Not possible yet: no checkpoint native in this build.", nullptr)
      .notInThisBuild();
  return index;
}

}  // namespace world
