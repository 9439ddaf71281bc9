// The undo chain's options step at a reload: it changes the game, never a file
// the next copy reads as the player's choice (the remembered options, the
// Visuals switches, the training locks), and the game is left as the next
// copy's rows will show it.
#include <cstring>
#include <functional>
#include <string>

#include "app/alloff.h"
#include "app/app.h"
#include "core/files.h"
#include "core/hash.h"
#include "core/folders.h"
#include "core/notices.h"
#include "harness.h"
#include "menu_fixture.h"
#include "player/freecam.h"
#include "player/player.h"
#include "player/world.h"
#include "testgame/arsenal.h"
#include "testgame/entities.h"
#include "testgame/weather.h"
#include "testgame/weatherfix.h"
#include "player/training.h"
#include "player/weather.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "player_fixture.h"
#include "services/remember.h"
#include "services/settings.h"
#include "services/settingspages.h"
#include "ui/menu.h"
#include "weapons/weapons.h"

using namespace playerfx;

namespace {
constexpr double kFrame = 1.0 / 30;

std::wstring settingsPath() { return util::dataFolder() + L"settings.ini"; }
std::wstring trainingPath() { return util::dataFolder() + L"training.ini"; }
std::wstring statePath() { return util::dataFolder() + L"state.ini"; }
std::string text(const std::wstring& path) {
  util::flushWrites();
  return util::readFile(path).text;
}
// The line of a key in an ini text ("" when missing).
std::string line(const std::string& ini, const std::string& key) {
  const std::string t = "\n" + ini;
  const size_t at = t.find("\n" + key + "=");
  return at == std::string::npos ? "" : t.substr(at + 1, t.find('\n', at + 1) - at - 1);
}

struct NextCopy : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    ui::resetPages();
    remember::resetRemember();
    visuals::resetSettingsForTests();
    trainingMenu::resetState();
    DeleteFileW(trainingPath().c_str());
    DeleteFileW(statePath().c_str());
    app::unloaded = false;
  }
  void TearDown() override {
    DeleteFileW(statePath().c_str());
    ui::experimentalOptions = true;
    app::unloaded = false;
    app::loopParts() = app::defaultLoopParts();
    ui::resetPages();
    remember::resetRemember();
    visuals::resetSettingsForTests();
    trainingMenu::resetState();
    player::options() = player::Options{};
    Fixture::TearDown();
  }
};

TEST_F(NextCopy, TheOptionsStepTurnsOffInTheGameOnly) {
  struct Case {
    const char* what;
    const char* settings;  // settings.ini at start
    bool restored;         // this copy's restore ran
    bool godOn;            // God Mode switched on by the player (after the restore, or before it)
    bool unloaded;         // Settings > Unload came first
    bool everythingOff;    // the step turns everything off (Remember Options off)
    bool invincible;       // the player after the step, as the next copy's row shows God Mode
    bool godLine;          // remember.player.God Mode=1 in settings.ini after the step
  };
  const Case cases[] = {
      {"Remember Options off, ESP on and a training lock", "remember_options=0\nvis_ped=1\n", false, true, false, true,
       false, false},
      {"Unload, then the reload", "remember.player.God Mode=1\nvis_ped=1\n", true, false, true, false, false, true},
      {"God Mode switched on before this copy's restore", "vis_ped=1\n", false, true, false, false, false, false},
      {"God Mode switched on after the restore", "vis_ped=1\n", true, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    util::writeFileNow(settingsPath(), c.settings);
    trainingMenu::Lock& l = trainingMenu::lock(0, 1);
    l.locked = true;
    l.level = 3;
    l.points = 40;
    ASSERT_TRUE(trainingMenu::save());
    visuals::loadSettings();
    const int32_t page = ui::addPage("Player", "player");
    ui::page(page).rememberGroup = "player";
    ui::page(page).addToggle("God Mode", &player::options().godMode, "", nullptr);
    remember::load();
    remember::walkAllPages();
    double t = now();
    step(0, [t] { remember::tick(t); });
    if (c.restored) step(5.0, [t] { remember::tick(t + 5.0); });
    if (c.godOn) player::options().godMode = true;
    if (c.unloaded) {
      ASSERT_TRUE(player::options().godMode) << "restored from settings.ini";
      step(0, [] { app::allOff(); });
      app::unloaded = true;
    }
    run(2, kFrame, [](double at) { player::tick(at); });
    const std::string settingsBefore = text(settingsPath()), trainingBefore = text(trainingPath());
    step(0, [] { app::optionsOffForNextCopy(false); });
    const std::string settingsAfter = text(settingsPath());
    EXPECT_EQ(line(settingsAfter, "vis_ped"), line(settingsBefore, "vis_ped")) << settingsAfter;
    EXPECT_EQ(text(trainingPath()), trainingBefore);
    EXPECT_EQ(line(settingsAfter, "remember.player.God Mode"), c.godLine ? "remember.player.God Mode=1" : "")
        << settingsAfter;
    EXPECT_EQ(ped(playerPed()).invincible, c.invincible);
    EXPECT_EQ(player::options().godMode, c.invincible);
    if (c.everythingOff) {
      EXPECT_FALSE(visuals::settings().ped) << "ESP off in the game";
      EXPECT_FALSE(trainingMenu::lock(0, 1).locked) << "the lock no longer held";
    }
    TearDown();
  }
}

// Ghost Observer's switches are its own for the moment: the check keeps what
// the player set, so a quit during it brings none of them back next time.
TEST_F(NextCopy, AQuitDuringGhostObserverRestoresNoneOfItsSwitches) {
  remember::setHeldValues(freecam::playerSetValue);
  const auto pageOfSwitches = [] {
    player::Options& o = player::options();
    const int32_t page = ui::addPage("Player", "player");
    ui::page(page).rememberGroup = "player";
    ui::page(page)
        .addToggle("God Mode", &o.godMode, "", nullptr)
        .addToggle("Invisible", &o.invisible, "", nullptr)
        .addToggle("Freeze Player", &o.freeze, "", nullptr)
        .addToggle("Police Ignore You", &o.policeIgnore, "", nullptr)
        .addToggle("Everyone Ignores You", &o.everyoneIgnores, "", nullptr);
    remember::load();
    remember::walkAllPages();
  };
  pageOfSwitches();
  double t = now();
  step(0, [t] { remember::tick(t); });
  step(5.0, [t] { remember::tick(t + 5.0); });
  player::options().godMode = true;
  player::options().freeze = true;  // the player's own, kept through Ghost Observer
  step(0, [] { freecam::setGhostObserver(true); });
  ASSERT_TRUE(player::options().invisible && player::options().everyoneIgnores);
  run(4 * 30, kFrame, [](double at) { remember::tick(at); });
  const std::string ini = text(settingsPath());
  EXPECT_EQ(line(ini, "remember.player.God Mode"), "remember.player.God Mode=1") << ini;
  EXPECT_EQ(line(ini, "remember.player.Freeze Player"), "remember.player.Freeze Player=1") << ini;
  for (const char* held : {"Invisible", "Police Ignore You", "Everyone Ignores You"})
    EXPECT_EQ(line(ini, std::string("remember.player.") + held), "") << ini;

  // The next start, from that file.
  freecam::resetForTests();
  ui::resetPages();
  remember::resetRemember();
  player::options() = player::Options{};
  pageOfSwitches();
  t = now();
  step(0, [t] { remember::tick(t); });
  step(5.0, [t] { remember::tick(t + 5.0); });
  const player::Options& o = player::options();
  EXPECT_TRUE(o.godMode && o.freeze);
  EXPECT_FALSE(o.invisible || o.policeIgnore || o.everyoneIgnores);
  remember::setHeldValues(nullptr);
}

// Never remembered, whatever Remember Options says: the frozen crowd, the
// rioters and the stopped clock are let go for the next copy, which starts
// them off (Turn Everything Off, the step with Remember Options off, leaves
// the clock as it is).
TEST_F(NextCopy, TheOptionsStepLetsTheWorldOptionsGoWhateverRememberOptionsSays) {
  constexpr uint64_t kPauseClock = 0x6D40C881B2E5A6F3ull;
  constexpr uint64_t kFreeze = 0x294E68AB82610485ull;
  for (const bool remembering : {true, false}) {
    SCOPED_TRACE(remembering ? "Remember Options on" : "Remember Options off");
    SetUp();
    remember::setEnabled(remembering);
    const float at[3] = {110, -200, 30};
    const world::Entity p = entities::create(entities::kPed, 0x1111, at, 0, 0);
    ::world::Options& o = ::world::options();
    o.freeze = o.riot = true;
    step(0, [] {
      ::world::options().freezeClock = true;
      game::invokeNative(kPauseClock, true, false);
    });
    step(1.0, [] { ::world::tick(now()); });
    ASSERT_TRUE(ped({p.a, p.b}).frozen);
    worldfx::clear();
    step(0, [] { app::optionsOffForNextCopy(false); });
    EXPECT_FALSE(ped({p.a, p.b}).frozen);
    EXPECT_EQ(worldfx::lastWords(kFreeze), (std::vector<uint64_t>{p.a, p.b, 0}));
    EXPECT_EQ(worldfx::lastWords(kPauseClock), (std::vector<uint64_t>{0, 0}));
    EXPECT_FALSE(o.freeze || o.riot || o.freezeClock);
    ::world::resetState();
    TearDown();
  }
}

// Every remembered option with a lasting effect in the game, at a reload: the
// options step keeps it in the game when the next copy restores it, and
// undoes it otherwise, whenever it was set (before this copy's restore or
// after it) and whatever settings.ini held. The next copy is then started as
// far as its restore, and shows the option on exactly when the game still has it.
struct Lasting {
  const char* row;    // its label
  const char* value;  // the value the player sets, as settings.ini holds it
  const char* line;   // that line in settings.ini
  std::function<bool()> inGame;  // the game has it
  const char* offRow = nullptr;  // the action row that gives it back (else the row to its start value)
};
ui::Row* rowOf(const char* label) {
  for (int32_t p = 0; p < ui::pageCount(); ++p) {
    const int32_t r = ui::findRow(p, label);
    if (r >= 0) return &ui::page(p).rows[(size_t)r];
  }
  return nullptr;
}
// The pages that hold the rows, as the menu builds them.
void buildOptionPages() {
  ::world::registerWorldPages(::world::registerTimeWeatherPage());
  const int32_t ammo = ui::addPage("Ammo", "ammo"), modes = ui::addPage("Bullets & Gun Modes", "gun_modes");
  weapons::addOptionRows(ui::page(ammo), ui::page(modes));
  const int32_t page = ui::addPage("Player", "player");
  ui::page(page).rememberGroup = "player";
  // Its change as the Player page has it.
  ui::page(page).addToggle("God Mode", &player::options().godMode, "", [] {
    player::Options before = player::options();
    before.godMode = !before.godMode;
    player::applyOptions(before);
  });
}
void optionsAtStart() {
  player::options() = player::Options{};
  ::world::resetState();
  weather::resetState();
  weapons::options() = weapons::Options{};
}
// A copy's start as far as its first frame: its options at their start
// values, the pages, Remember Options read and walked, then what the copy
// before kept in the game taken over.
void startCopy() {
  ui::resetPages();
  remember::resetRemember();
  optionsAtStart();
  buildOptionPages();
  remember::load();
  remember::walkAllPages();
  step(0, [] { app::optionsFromCopyBefore(); });
}

constexpr uint64_t kCops = 0xFDB2AC92EFD1974Dull, kTrains = 0x817D5675EEA93911ull,
                   kFreezeWeather = 0x247EEB5028B53208ull;
// Every remembered option with a lasting effect in the game.
std::vector<Lasting> lastingOptions() {
  return {
      {"God Mode", "1", "remember.player.God Mode=1", [] { return ped(playerPed()).invincible; }},
      {"Gravity", "2|Very Low", "remember.world.Gravity=2|Very Low", [] { return tgweather::gravityLevel() != 0; }},
      {"No Random Police", "1", "remember.world.No Random Police=1",
       [] { return worldfx::lastWords(kCops) == std::vector<uint64_t>{0}; }},
      {"Traffic Density", "0|None", "remember.world.Traffic Density=0|None",
       [] { return worldfx::lastWords(kTrains) == std::vector<uint64_t>{0}; }},
      {"No Reload", "1", "remember.ammo.No Reload=1", [] { return tgarsenal::infiniteClip(); }},
      {"Keep This Weather", "1", "remember.time_weather.Keep This Weather=1",
       [] { return worldfx::lastWords(kFreezeWeather) == std::vector<uint64_t>{1}; }},
      {"Wind", "3|Windy", "remember.time_weather.Wind=3|Windy", [] { return tgweather::wind() >= 0.0f; }},
      {"Rain", "4|Rain", "remember.time_weather.Rain=4|Rain",
       [] { return tgweather::timecycleModifier() == util::joaat("w_mod_precip_100_rain"); }},
      {"Snow", "1|Flurries", "remember.time_weather.Snow=1|Flurries",
       [] { return tgweather::timecycleModifier() == util::joaat("w_mod_misc_hail"); }},
  };
}

TEST_F(NextCopy, TheOptionsStepKeepsWhatTheNextCopyRestoresAndUndoesTheRest) {
  const std::vector<Lasting> options = lastingOptions();
  struct When {
    const char* what;
    const char* settings;  // settings.ini at start
    bool restoreFirst;     // this copy's restore ran before the player set it (else in the first seconds)
    bool setsIt;           // the player sets it (else the restore alone)
    bool forget;           // Forget Everything after it was set
    bool kept;             // the game keeps it through the options step
  };
  const When whens[] = {
      {"set in the first seconds", "", false, true, false, false},
      {"set after the restore", "", true, true, false, true},
      {"restored from settings.ini", "*", true, false, false, true},
      {"set in the first seconds as settings.ini has it", "*", false, true, false, true},
      {"set after the restore, then Forget Everything", "", true, true, true, false},
      {"Remember Options off", "remember_options=0\n", true, true, false, false},
  };
  for (const Lasting& o : options)
    for (const When& w : whens) {
      SCOPED_TRACE(std::string(o.row) + ", " + w.what);
      SetUp();
      tgweather::reset();
      tgarsenal::reset();
      optionsAtStart();
      util::writeFileNow(settingsPath(), std::string(w.settings) == "*" ? std::string(o.line) + "\n" : w.settings);
      buildOptionPages();
      remember::load();
      remember::walkAllPages();
      // Half a second apart, in one frame of the game.
      const auto frames = [](double from, double to) {
        step(0, [from, to] {
          for (double t = from; t <= to; t += 0.5) {
            remember::tick(t);
            player::tick(t);
            ::world::tick(t);
            weapons::tick(t);
          }
        });
      };
      const double t = now(), setAt = w.restoreFirst ? t + 6 : t + 1;
      frames(t, setAt - 0.5);
      if (w.setsIt) {
        ui::Row* r = rowOf(o.row);
        ASSERT_NE(r, nullptr);
        step(0, [r, &o] {
          ASSERT_TRUE(remember::parseValue(*r, o.value, true));
          if (r->action) r->action();
          remember::noteChange();
        });
      }
      if (w.forget) remember::forgetAll();
      frames(setAt, setAt + 1);
      ASSERT_TRUE(o.inGame()) << "set in the game";
      step(0, [] { app::optionsOffForNextCopy(false); });
      const bool inGame = o.inGame();
      EXPECT_EQ(inGame, w.kept);
      // The next copy, up to its restore.
      util::flushWrites();
      startCopy();
      step(0, [t] {
        for (double n = 0; n <= 5; n += 0.5) remember::tick(t + 10 + n);
      });
      // The text gives nothing other than the row's value: the row holds it.
      const bool shown = !remember::parseValue(*rowOf(o.row), o.value, false);
      EXPECT_EQ(shown, inGame) << "the next copy shows it as the game has it";
      TearDown();
    }
}

// What the copy before a reload kept in the game for the next copy's options
// is that copy's from its start, before its restore (5 s in) as after it: its
// Unload, Turn Everything Off and the row switched off give it back; its rows
// show it as the game has it, Remember Options or Experimental Options
// switched off before the restore too; and its own reload keeps it for the
// copy after, which owns it the same way. The weather set from the Weather
// row is kept by every reload and owned the same way.
TEST_F(NextCopy, TheNextCopyOwnsWhatTheCopyBeforeKeptInTheGame) {
  std::vector<Lasting> options = lastingOptions();
  options.push_back({"Weather", "4|Sunny", "remember.time_weather.Weather=4|Sunny",
                     [] {
                       return tgweatherfix::at<int32_t>(tgweatherfix::kForced) ==
                              tgweather::typeIndex(util::joaat("am_sunny"));
                     },
                     "Back to Normal Weather"});
  enum Ending { kUnload, kUnloadThenReload, kEverythingOff, kRowOff, kRememberOff, kExperimentalOff, kSecondReload };
  struct Case {
    const char* what;
    double at;  // seconds into the next copy (its restore runs at 5)
    Ending ending;
  };
  const Case cases[] = {
      {"Unload before the restore", 2, kUnload},
      {"Unload after the restore", 6, kUnload},
      {"Unload before the restore, then a reload", 2, kUnloadThenReload},
      {"Turn Everything Off before the restore", 2, kEverythingOff},
      {"Turn Everything Off after the restore", 6, kEverythingOff},
      {"the row switched off before the restore", 2, kRowOff},
      {"Remember Options off before the restore", 2, kRememberOff},
      {"Experimental Options off before the restore", 2, kExperimentalOff},
      {"a second reload before the restore, then Unload", 2, kSecondReload},
      {"a second reload after the restore, then Unload", 6, kSecondReload},
  };
  // Half a second apart, in one frame of the game, from the copy's start.
  const auto frames = [](double from, double to) {
    step(0, [from, to] {
      for (double t = from; t <= to + 0.001; t += 0.5) {
        remember::tick(t);
        player::tick(t);
        ::world::tick(t);
        weapons::tick(t);
      }
    });
  };
  const auto shown = [](const Lasting& o) { return !remember::parseValue(*rowOf(o.row), o.value, false); };
  const auto unload = [] {
    step(0, [] { app::allOff(); });
    app::unloaded = true;
  };
  for (const Lasting& o : options)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(o.row) + ", " + c.what);
      SetUp();
      tgweather::reset();
      tgweatherfix::reset();
      tgarsenal::reset();
      util::writeFileNow(settingsPath(), "");
      // The copy before: the player sets it after that copy's restore.
      startCopy();
      ui::Row* r = rowOf(o.row);
      ASSERT_NE(r, nullptr);
      const std::string off = remember::valueText(*r);
      double t = now();
      frames(t, t + 5.5);
      step(0, [&o] {
        ui::Row* row = rowOf(o.row);
        ASSERT_TRUE(remember::parseValue(*row, o.value, true));
        if (row->action) row->action();
        remember::noteChange();
      });
      frames(t + 6, t + 7);
      ASSERT_TRUE(o.inGame()) << "set in the game";
      step(0, [] { app::optionsOffForNextCopy(false); });
      ASSERT_TRUE(o.inGame()) << "kept through the reload";
      util::flushWrites();
      // The next copy.
      t += 10;
      const uint64_t m = harness::mark();
      startCopy();
      const int remembered = remember::count();
      frames(t, t + c.at);
      EXPECT_TRUE(o.inGame()) << "still held";
      EXPECT_EQ(shown(o), o.inGame()) << "its row shows it as the game has it";
      if (c.at > 5)
        EXPECT_EQ(menufx::countMenuLines(m, "remember: " + std::to_string(remembered) + " option(s) restored"), 1)
            << "the restore counts what was taken over";
      switch (c.ending) {
        case kUnload:
          unload();
          EXPECT_FALSE(o.inGame()) << "Unload gives it back";
          break;
        case kUnloadThenReload:
          // Nothing held to hand on: the third copy restores it from settings.ini.
          unload();
          step(0, [] { app::optionsOffForNextCopy(false); });
          util::flushWrites();
          app::unloaded = false;
          t += 10;
          startCopy();
          frames(t, t + 2);
          EXPECT_FALSE(o.inGame()) << "not held before the third copy's restore";
          frames(t + 2.5, t + 6);
          // The Weather row is restored quietly: the game keeps its own weather.
          EXPECT_EQ(o.inGame(), !rowOf(o.row)->quietRestore) << "the third copy's restore";
          EXPECT_TRUE(shown(o));
          break;
        case kEverythingOff:
          step(0, [] { app::allOff(); });
          EXPECT_FALSE(o.inGame()) << "Turn Everything Off gives it back";
          frames(t + c.at + 0.5, t + 8);
          EXPECT_FALSE(o.inGame()) << "and the restore leaves it off";
          // The Weather row is a choice, not a switch: it keeps pointing at the last one.
          if (!o.offRow) EXPECT_FALSE(shown(o));
          break;
        case kRowOff:
          // The player switches off what the row shows on.
          step(0, [&o, &off] {
            ui::Row* row = o.offRow ? rowOf(o.offRow) : rowOf(o.row);
            if (o.offRow)
              row->action();
            else if (remember::parseValue(*row, off, true) && row->action)
              row->action();
          });
          // Traffic Density's trains come back at the world's next step.
          frames(t + c.at + 0.5, t + 8);
          EXPECT_FALSE(o.inGame()) << "switched off, and the restore leaves it off";
          break;
        case kRememberOff:
        case kExperimentalOff:
          step(0, [&c] {
            if (c.ending == kExperimentalOff) {
              ui::experimentalOptions = false;
              return;
            }
            *remember::enabledFlag() = false;
            remember::setEnabled(false);
          });
          frames(t + c.at + 0.5, t + 8);
          if (c.ending == kExperimentalOff && rowOf(o.row)->availability == 1) {
            // An experimental row holds nothing while they are off, and keeps its value.
            EXPECT_FALSE(o.inGame()) << "Experimental Options off give it back";
            EXPECT_TRUE(shown(o)) << "its row keeps the player's value";
            ui::experimentalOptions = true;
            frames(t + 8.5, t + 10);
          }
          // As either switched off after the restore: the options on stay on.
          EXPECT_TRUE(o.inGame());
          EXPECT_EQ(shown(o), o.inGame()) << "its row shows it as the game has it, past the restore";
          unload();
          EXPECT_FALSE(o.inGame()) << "Unload gives it back";
          break;
        case kSecondReload: {
          step(0, [] { app::optionsOffForNextCopy(false); });
          EXPECT_TRUE(o.inGame()) << "kept through the second reload";
          util::flushWrites();
          t += 10;
          startCopy();
          frames(t, t + 2);
          EXPECT_TRUE(shown(o)) << "the third copy's row shows it as the game has it";
          unload();
          EXPECT_FALSE(o.inGame()) << "the third copy's Unload gives it back";
          break;
        }
      }
      TearDown();
    }
}

// The record the chain leaves is the next copy's only within the same run of
// the game: a fresh start with remembered options takes nothing, whatever
// state.ini holds, and its Turn Everything Off before the restore leaves the
// gravity and the weather the game itself set.
TEST_F(NextCopy, AFreshStartTakesOverNothing) {
  struct Case {
    const char* what;
    const char* session;  // the record's run of the game (null: no record)
    bool taken;
  };
  const Case cases[] = {
      {"no record", nullptr, false},
      {"a record of another run", "another-run", false},
      {"a record of this run", "", true},
  };
  const uint32_t sunny = util::joaat("am_sunny");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    tgweather::reset();
    tgweatherfix::reset();
    util::writeFileNow(settingsPath(), "remember.world.Gravity=2|Very Low\nremember.time_weather.Weather=4|Sunny\n");
    if (c.session) {
      const std::string run = *c.session ? c.session : util::sessionId();
      char weather[160];
      snprintf(weather, sizeof weather, "4 %08X 00000000 00000000 0 0 0 0 0 -1 00000000 00000000 1.0000 -1 -0.0100",
               (unsigned)sunny);
      util::writeFileNow(statePath(), "held_option.world.Gravity=2|Very Low\nheld_options_session=" + run +
                                          "\nheld_weather=" + weather + "\nheld_weather_session=" + run + "\n");
    }
    // The game's own: a mission's gravity and weather.
    step(0, [sunny] {
      game::invokeNative(0x469B4D7149A5CD26ull, 2);
      game::invokeNative(0x01F6A4A5A6E8B0E5ull, sunny, 1, 1, 0, 0.0f, 0, 0);
    });
    startCopy();
    EXPECT_EQ(::world::options().gravity, c.taken ? 2 : 0);
    EXPECT_EQ(weather::state().current >= 0, c.taken);
    const std::string left = text(statePath());
    EXPECT_EQ(left.find("held_option.world.Gravity=2"), std::string::npos) << "read once: " << left;
    EXPECT_EQ(line(left, "held_weather"), c.session ? "held_weather=" : "") << left;
    step(0, [] { app::allOff(); });
    EXPECT_EQ(tgweather::gravityLevel(), c.taken ? 0 : 2);
    EXPECT_EQ(tgweatherfix::at<int32_t>(tgweatherfix::kForced) < 0, c.taken);
    TearDown();
  }
}
}  // namespace

namespace {
bool g_toggle = false;
int32_t g_level = 0;
void stepA(double, float) {}
void optionsOffThenUnload(double, float) {
  // As Unload's everything-off leaves the page's options.
  g_toggle = false;
  g_level = 0;
  settings::unload();
}
const app::Step kStepA{"test::a", stepA}, kUnloadRow{"test::unloadRow", optionsOffThenUnload};
const app::Step* rememberStep() {
  const app::StepList f = app::defaultLoopParts().features;
  for (size_t i = 0; i < f.count; ++i)
    if (!strcmp(f.rows[i].label, "remember::tick")) return &f.rows[i];
  return nullptr;
}
}  // namespace

// Unload in the frame whose remember check falls due (its 3 s check, or half
// a second after a noted change), from the menu or from a key bound to the
// row: the check would see every option off. The file keeps what the player
// had on, and the next copy of a reload restores every remembered option.
TEST_F(NextCopy, UnloadInTheFrameOfTheRememberCheckLeavesTheNextCopyEveryOption) {
  const app::Step* remembered = rememberStep();
  ASSERT_NE(remembered, nullptr);
  const std::string file = "kept=1\nremember.nextcopy.Level=7\nremember.nextcopy.Toggle=1\n";
  struct Case {
    const char* what;
    bool fromFeatures;  // a key bound to the row: Unload runs in keybinds::tick
    bool noted;         // a change noted: the check half a second later
  };
  const Case cases[] = {
      {"the 3 s check, Unload from the menu", false, false},
      {"a noted change, Unload from the menu", false, true},
      {"the 3 s check, Unload from a key binding", true, false},
      {"a noted change, Unload from a key binding", true, true},
  };
  // A copy's start: the page, its start values, the restore 5 s after the
  // player ped is first seen (a check follows at once).
  auto copyStarts = [] {
    g_toggle = false;
    g_level = 0;
    ui::resetPages();
    remember::resetRemember();
    const int32_t page = ui::addPage("Next Copy", "nextcopy");
    ui::page(page)
        .addToggle("Toggle", &g_toggle, "", nullptr)
        .addInt("Level", &g_level, 0, 10, 1, nullptr, "", nullptr);
    remember::load();
    remember::walkAllPages();
    step(0, [] { remember::tick(now()); });
    step(5.0, [] { remember::tick(now()); });
  };
  ASSERT_GE(menufx::onGame([] { instance::claim(); }), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::unloaded = false;
    ASSERT_TRUE(util::writeFileNow(settingsPath(), file));
    copyStarts();
    ASSERT_TRUE(g_toggle);
    ASSERT_EQ(g_level, 7);
    if (c.noted) remember::noteChange();
    const app::Step input[] = {kStepA, kUnloadRow};
    const app::Step features[] = {kUnloadRow, *remembered, kStepA};
    app::LoopParts& p = app::loopParts();
    p = app::defaultLoopParts();
    p.clock = menufx::clock;
    p.input = app::StepList{input, c.fromFeatures ? 1u : 2u};
    p.features = c.fromFeatures ? app::StepList{features, 3} : app::StepList{features + 1, 2};
    app::Loop loop;
    loop.prev = now();
    loop.recovered = true;
    step(c.noted ? 0.5 : 3.0, [&loop] { app::frame(loop); });
    p = app::defaultLoopParts();
    ASSERT_TRUE(app::unloaded);
    // The chain: the last values (none after Unload), then every queued text.
    remember::saveBeforeUnload();
    const std::string left = text(settingsPath());
    for (const char* want : {"\nremember.nextcopy.Level=7\n", "\nremember.nextcopy.Toggle=1\n", "kept=1\n"})
      EXPECT_NE(left.find(want), std::string::npos) << want << " in\n" << left;
    // The next copy.
    app::unloaded = false;
    const uint64_t m = harness::mark();
    copyStarts();
    EXPECT_TRUE(g_toggle);
    EXPECT_EQ(g_level, 7);
    EXPECT_EQ(menufx::countMenuLines(m, "remember: 2 option(s) restored"), 1);
    ui::clearNotices();
  }
}
