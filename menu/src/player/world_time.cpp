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
const float kPresetSpeeds[] = {1.0f, 0.5f, 0.25f, 0.1f};

void clockRow() { setClock(options().hour, options().minute); }

void preset(int hour) {
  options().hour = hour;
  options().minute = 0;
  setClock(hour, 0);
}
}  // namespace

void setClock(int hour, int minute) { game::invokeNative(natives::kSetClockTime, hour, minute, 0, 0); }

void forceMissionFail() {
  Runtime& rt = runtime();
  const double now = world::clockNow();
  if (now > rt.missionConfirm) {
    rt.missionConfirm = now + 3.0;
    util::notify("Press Force Mission Fail again within 3 s to confirm");
    return;
  }
  rt.missionConfirm = 0;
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
              if (p >= 0 && p < 4) options().gameSpeed = kPresetSpeeds[p];
            })
      .noRemember();
  m.addFloat("Game Speed", &o.gameSpeed, 0.1f, 1.0f, 0.05f, "%.2fx",
             "Fine control of game speed (MISC::SET_TIME_SCALE, held every frame).", nullptr)
      .noRemember();
  m.addInt("Time of Day", &o.hour, 0, 23, 1, "%02d:00", "Scrub the clock: the game follows as you scroll.", clockRow)
      .noRemember();
  m.addInt("Minute", &o.minute, 0, 55, 5, ":%02d", "Fine-tune the minute.", clockRow).noRemember().noWrap();
  m.addAction("Morning 07:00", "", [] { preset(7); });
  m.addAction("Noon 12:00", "", [] { preset(12); });
  m.addAction("Sunset 19:00", "", [] { preset(19); });
  m.addAction("Midnight 00:00", "", [] { preset(0); });
  m.addToggle("Freeze Clock", &o.freezeClock, "Stops time from passing.",
              [] { game::invokeNative(natives::kPauseClock, options().freezeClock, false); })
      .noRemember();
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
