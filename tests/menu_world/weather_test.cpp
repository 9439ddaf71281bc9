// The weather engine against the stand-in's weather: setting a type from a
// category page, keeping it against a mission, remapped and missing types,
// snow with its wind, and the way back to the game's weather.
#include <gtest/gtest.h>

#include <cstring>

#include "core/hash.h"
#include "harness.h"
#include "menu_fixture.h"
#include "player/weather.h"
#include "player/weathertable.h"
#include "player/world.h"
#include "story_fixture.h"
#include "testgame/weather.h"
#include "testgame/weatherfix.h"
#include "ui/menu.h"
#include "world_fixture.h"
#include "world_natives.h"

using namespace worldtest;
using worldfx::count;
using worldfx::lastWords;

namespace {
constexpr uint64_t kSetWeatherType = 0x01F6A4A5A6E8B0E5ull;
constexpr uint64_t kFreeze = 0x247EEB5028B53208ull;
constexpr uint64_t kWind = 0x23FB56602FF3D27Dull;
constexpr uint64_t kClearPersist = 0xECE1B51627A201A3ull;

// Returns the first entry of that name, or -1. The table holds "sandstorm" twice, so this can't
// reach the second one; look that up by category as well.
int typeIndex(const char* name) {
  for (int i = 0; i < weather::kTypeCount; ++i)
    if (!strcmp(weather::kTypes[i].name, name)) return i;
  return -1;
}
// The seven argument words of one recorded set-weather call. Only the type, persist and overTime
// differ between callers: a pick from the menu passes 2 for overTime, a put-back by Keep passes 0.
std::vector<uint64_t> setWords(const char* name, uint64_t persist, uint64_t overTime) {
  return {util::joaat(name), 1, persist, 0, 0, overTime, 0};
}

struct Weather : Fixture {};

TEST_F(Weather, TheTableHasEveryTypeOnce) {
  EXPECT_EQ(weather::kTypeCount, 166);
  EXPECT_EQ(util::joaat("am_highpressure"), 0x631A746Fu);
  EXPECT_EQ(util::joaat("am_mission_stealsafe"), 0x628E100Au);
  int main = 0, sandstorms = 0;
  for (const weather::Type& t : weather::kTypes) {
    main += t.category == 0;
    // strcmp gives 0 on a match, so the negation adds 1 for each entry of that name. Two are
    // expected, which makes the name alone no unique key.
    sandstorms += !strcmp(t.name, "sandstorm");
  }
  EXPECT_EQ(main, 33);
  EXPECT_EQ(sandstorms, 2);
}

TEST_F(Weather, ACategoryRowSetsItsTypeAndShowsOnAloneLeavingTheList) {
  ui::resetPages();
  int32_t page = -1;
  onGame([&] { page = ::world::registerTimeWeatherPage(); });
  ASSERT_GE(page, 0);
  // A value the Fog row would not leave by chance: it must still be 5 after the row's action.
  weather::state().listSelection = 5;
  const int32_t winter = ui::findPage("Winter");
  ASSERT_GE(winter, 0);
  ui::Menu& w = ui::page(winter);
  int fogRow = -1;
  for (size_t i = 0; i < w.rows.size(); ++i)
    if (w.rows[i].label == "Fog") fogRow = (int)i;
  ASSERT_GE(fogRow, 0);
  EXPECT_EQ(w.rows[(size_t)fogRow].help, "Winter weather (am_fog_w).");
  onGame([&] { w.rows[(size_t)fogRow].action(); });
  EXPECT_EQ(lastWords(kSetWeatherType), setWords("am_fog_w", 1, 2));
  EXPECT_EQ(weather::state().listSelection, 5);
  // Checks the whole page, so exactly the Fog row may read "On" and the others must be empty.
  for (size_t i = 0; i < w.rows.size(); ++i)
    EXPECT_EQ(ui::Row::valueText(w.rows[i]), (int)i == fogRow ? "On" : "") << w.rows[i].label;
  // The Classic Sandstorm is its own entry: the list stays where it was.
  onGame([] { weather::setWeather(typeIndex("am_clear")); });
  // Setting am_clear does move the list, to 2. That gives the sandstorm check below a known place
  // the list must not leave.
  EXPECT_EQ(weather::state().listSelection, 2);
  int classicSandstorm = -1;
  for (int i = 0; i < weather::kTypeCount; ++i)
    if (!strcmp(weather::kTypes[i].name, "sandstorm") && weather::kTypes[i].category == 1) classicSandstorm = i;
  onGame([&] { weather::setWeather(classicSandstorm); });
  EXPECT_EQ(weather::state().listSelection, 2);
  onGame([] { EXPECT_EQ(weather::currentWeatherText(), "Sandstorm"); });
}

TEST_F(Weather, KeepPutsTheWeatherBackWithinHalfASecondOfAMission) {
  weather::state().keep = true;
  onGame([] { weather::setWeather(typeIndex("am_sunny")); });
  tgweather::configure("mission-weather-at", std::to_string(fixture::frames() + 1));
  menufx::frame();
  EXPECT_EQ(tgweather::next(), util::joaat("am_rain"));
  // Forgets the calls made so far, among them the player's own am_sunny, so the count of 1 below
  // is the put-back alone.
  worldfx::clear();
  tickUntil(now + 0.5);
  EXPECT_EQ(count(kSetWeatherType), 1);
  EXPECT_EQ(lastWords(kSetWeatherType), setWords("am_sunny", 1, 0));
  EXPECT_EQ(lastWords(kFreeze), std::vector<uint64_t>{1});
  EXPECT_EQ(tgweather::next(), util::joaat("am_sunny"));
  tickUntil(now + 2.0);
  // The recorded calls are not cleared in between, so still 1 means the later passes found the
  // weather in place and set nothing.
  EXPECT_EQ(count(kSetWeatherType), 1) << "back in place: not set again";
}

TEST_F(Weather, ARemappedTypeIsComparedByWhatTheGameTookAndAMissingOneIsNotTaken) {
  weather::state().keep = true;
  uint64_t m = harness::mark();
  onGame([] { weather::setWeather(typeIndex("am_seafog_w")); });
  EXPECT_EQ(menufx::countMenuLines(m, " (remapped)"), 1);
  // The game took am_seafog for am_seafog_w. Keep has to compare with takenHash; compared with the
  // type asked for, the weather would look wrong on each pass and be set again during these three
  // seconds.
  tickUntil(now + 3.0);
  EXPECT_EQ(count(kSetWeatherType), 1);
  EXPECT_EQ(weather::state().takenHash, util::joaat("am_seafog"));

  m = harness::mark();
  onGame([] { weather::setWeather(typeIndex("am_mission_takendeal")); });
  // The expected text stops after "0x", so the line is matched without spelling out the hash.
  EXPECT_EQ(menufx::countMenuLines(m, "weather: Taken Deal (am_mission_takendeal 0x"), 1);
  EXPECT_EQ(menufx::countMenuLines(m, " (NOT TAKEN: not a loaded weather type)"), 1);
  EXPECT_TRUE(hasNotice("Taken Deal (Mission Weather) isn't a weather this game has loaded"));
  EXPECT_EQ(weather::state().current, typeIndex("am_mission_takendeal")) << "still counts as set";
}

TEST_F(Weather, BlizzardBringsAGaleLightTakesItBackAndOffRestoresTheWeather) {
  // Gives the snow a weather to return to; snowOff below must bring back this one, not the
  // am_heavyrain or am_drizzle the snow levels set.
  onGame([] { weather::setWeather(typeIndex("am_overcast")); });
  // One mark covers both snowOn calls, hence the counts at the end: the reason for the missing
  // level is logged once, the line about snow without it once per call, so twice.
  const uint64_t m = harness::mark();
  onGame([] { weather::snowOn(5); });
  EXPECT_EQ(lastWords(kWind), std::vector<uint64_t>{floatWord(12.0f)});
  EXPECT_EQ(weather::state().wind, 5);
  EXPECT_EQ(weather::state().current, typeIndex("am_heavyrain"));
  onGame([] { weather::snowOn(2); });
  // -1 hands the wind back to the weather, and the state's wind returns to 0. Floats are compared
  // as the argument words they were passed in.
  EXPECT_EQ(lastWords(kWind), std::vector<uint64_t>{floatWord(-1.0f)});
  EXPECT_EQ(weather::state().wind, 0);
  EXPECT_EQ(weather::state().current, typeIndex("am_drizzle"));
  // No snow code in this program: snow without the level, said once.
  EXPECT_EQ(menufx::countMenuLines(m, "weather: snow level off: "), 1);
  EXPECT_EQ(menufx::countMenuLines(m, "weather: snow without the snow level (not 1.0.2.1)"), 2);
  onGame([] { weather::snowOff(); });
  EXPECT_EQ(weather::state().current, typeIndex("am_overcast"));
  EXPECT_EQ(lastWords(kSetWeatherType), setWords("am_overcast", 1, 2));
  EXPECT_EQ(weather::state().snowActive, 0);
}

TEST_F(Weather, BackToNormalHandsTheForcedWeatherBack) {
  onGame([] { weather::setWeather(typeIndex("am_thunder")); });
  EXPECT_GE(tgweatherfix::at<int32_t>(tgweatherfix::kForced), 0);
  const uint64_t m = harness::mark();
  onGame([] { weather::backToNormal(); });
  EXPECT_EQ(count(kClearPersist), 1);
  EXPECT_EQ(tgweatherfix::at<int32_t>(tgweatherfix::kForced), -1);
  EXPECT_FALSE(weather::isActive());
  EXPECT_EQ(menufx::countMenuLines(m, "weather: back to the game's (persistent now 0x00000000, next 0x"), 1);
}
TEST_F(Weather, RainIsPutBackWhenAScriptChangesTheModifier) {
  constexpr uint64_t kTransition = 0x0B7E27F3006D85F6ull;
  weather::state().rain = 2;  // Drizzle
  ui::resetPages();
  int32_t page = -1;
  onGame([&] { page = ::world::registerTimeWeatherPage(); });
  const int32_t row = ui::findRow(page, "Rain");
  ASSERT_GE(row, 0);
  uint64_t m = harness::mark();
  onGame([&] { ui::page(page).rows[(size_t)row].action(); });
  EXPECT_EQ(menufx::countMenuLines(m, "weather: timecycle module w_mod_precip_100_drizzle (0x"), 1);
  EXPECT_EQ(lastWords(kTransition), (std::vector<uint64_t>{util::joaat("w_mod_precip_100_drizzle"), floatWord(1.0f)}));
  // Noted before the script changes the modifier, because the put-back line is expected to name
  // this index as the one restored.
  const int32_t noted = weather::state().modifierIndex;
  tgweather::configure("timecycle-script-at", std::to_string(fixture::frames() + 1));
  menufx::frame();
  // A new mark after the script's frame leaves out the line logged when the row was first used, so
  // only the put-back is counted.
  m = harness::mark();
  tickUntil(now + 2.0);
  EXPECT_EQ(menufx::countMenuLines(m, "weather: timecycle module 0x"), 1);
  // The script's modifier sits 500 above the noted index: had the rain been at 3, the line would
  // read "was index 503, now 3".
  EXPECT_EQ(menufx::countMenuLines(m, "put back (was index " + std::to_string(noted + 500) + ", now " +
                                          std::to_string(noted) + ")"),
            1);
  // The put-back passes 0.5 where the player's own pick passed 1.0.
  EXPECT_EQ(lastWords(kTransition), (std::vector<uint64_t>{util::joaat("w_mod_precip_100_drizzle"), floatWord(0.5f)}));
  tickUntil(now + 2.0);
  EXPECT_EQ(weather::state().putBacks, 1) << "in place again: not put back";
}

// Experimental Options off during play: Rain and Snow give back what they hold
// (the rain's timecycle modifier; the snow's hail, its weather and its wind)
// once, as Weather Decides and Off give it back; the rows keep the player's values, and on again each holds again.
TEST_F(Weather, ExperimentalOptionsOffGiveRainAndSnowBack) {
  // Rain holds only a modifier, so its weather column is the am_overcast set beforehand. Snow also
  // swaps the weather, to am_heavyrain.
  struct Case {
    const char* row;
    int32_t value;
    const char* modifier;  // held
    const char* weather;   // held; the weather before stays otherwise
  };
  const Case cases[] = {{"Rain", 2, "w_mod_precip_100_drizzle", "am_overcast"},
                        {"Snow", 5, "w_mod_misc_hail", "am_heavyrain"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Each case gets a fresh fixture so that Snow doesn't start with what Rain left. gtest runs
    // SetUp and TearDown around the whole test as well, so both must stand being repeated.
    SetUp();
    ui::resetPages();
    int32_t page = -1;
    onGame([&] { page = ::world::registerTimeWeatherPage(); });
    const int32_t row = ui::findRow(page, c.row);
    ASSERT_GE(row, 0);
    // This refers into the page's own rows, so the pages must not be rebuilt before the case ends.
    ui::Row& r = ui::page(page).rows[(size_t)row];
    onGame([] { weather::setWeather(typeIndex("am_overcast")); });
    *r.intTarget = c.value;
    onGame([&] { r.action(); });
    tickUntil(now + 1.0);
    EXPECT_EQ(tgweather::timecycleModifier(), util::joaat(c.modifier));
    EXPECT_EQ(weather::state().current, typeIndex(c.weather));

    // Only the switch changes and no function is called: the ticks have to notice it. Three
    // seconds also leave time for a put-back pass, which must not bring the modifier back.
    ui::experimentalOptions = false;
    tickUntil(now + 3.0);
    EXPECT_EQ(tgweather::timecycleModifier(), 0u) << "given back and not put back";
    EXPECT_EQ(weather::state().current, typeIndex("am_overcast")) << "the weather before";
    EXPECT_EQ(tgweather::wind(), -1.0f) << "the weather's own wind";
    EXPECT_EQ(*r.intTarget, c.value) << "the row keeps the player's value";

    // The row is not used again, so what returns here comes from the value it kept.
    ui::experimentalOptions = true;
    tickUntil(now + 1.0);
    EXPECT_EQ(tgweather::timecycleModifier(), util::joaat(c.modifier)) << "held again";
    EXPECT_EQ(weather::state().current, typeIndex(c.weather));
    TearDown();
  }
}

}  // namespace
