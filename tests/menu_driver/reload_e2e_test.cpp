// What the menu holds or made in the game while its features are busy, with
// a reload (and, in the second pass, Settings > Unload) in the middle: the
// player free and mortal, every entity mortal with gravity and collision, no
// hidden helper, no script camera, no blip, and the next copy's Delete All
// reaching what the old copy spawned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
struct Result;
// One game run: its rows start things (the last one is still waiting in its
// job when the copy goes), then the copy goes.
struct GameRun {
  const char* name;
  const char* rows;
  const char* unloadEnd;  // the log line that ends the Unload pass (none: not run there)
  const char* adopted[4];  // the reload pass: lists the next copy takes over
  const char* afterReload = "";  // the reload pass: what the next copy waits for
  const char* story = "";  // more of the stand-in's settings
  const char* afterAdopt = "";  // the reload pass: the next copy's checks before its Delete All
  void (*check)(const Result&) = nullptr;  // what else the reload pass shows
};
void lateCreatesChecked(const Result& r);
void worldLetGo(const Result& r);
const GameRun kRuns[] = {
    {"busy",
     "begin inverter\n"
     "begin black-hole\n"
     "begin telekinesis\n"
     "begin freeze-gun\n"
     "begin gravity-gun\n"
     "begin shield\n"
     "begin slam\n"
     "begin ejector\n"
     "begin spooner-take\n"
     "begin car\nwait-log Spawned Car\n"
     "begin low-gravity\n"
     "wait-sandbox\n"
     "begin spooner-fixed\nwait-log driver: fixed prop\n"
     "begin spooner\nwait-spooner\n"
     "begin object\nwait-log crate spawned\n"
     "begin ped\nwait-log Spawned Guard\n"
     "begin teleport-void\nwait-running\n",
     "teleport: the open sea: ",
     {"objects", "peds", "vehicles", "spooner"}},
    {"helper", "begin hidden-ped\nwait-hidden-ped\n", "way back: the hidden ped", {}},
    // The first six blips reach minimap_blips.txt at once, the next six only
    // 5 s later: the copy goes before that.
    {"blips", "begin blips\nwait-blips 12\n", "Lumicade unloaded", {}},
    // Every create takes 15 s: the rain's first drop is given up on after 12
    // s and lands after the copy went.
    {"rain", "begin rain\nwait-log still being made by the game after\n",
     "spawn: the vehicle given up on", {},
     "wait-log gave up on was made after all: removed\n", " --story task-frames 900 --story task-population 7"},
    // A ped, and 6 s later a vehicle and an object, given up on before the
    // reload, land 28 s after they were asked for (of a mission's population,
    // as a script's creates are). Ambient peds and a car of
    // their models come in elsewhere before the ped lands; the player sat in
    // a car of the game's of the vehicle's model at the next copy's first
    // look and gets out; a second reload comes after the ped landed and
    // before the vehicle and the object do. A game entity of each create's
    // kind and model, of a mission's population too, stands 1.5 m from the
    // spot asked for from the ask on. (After Unload the copy follows its own
    // tasks: nothing of this.)
    {"late", "begin late-creates\nwait-log-count 3 still being made by the game after\nbegin sit\n", nullptr, {},
     "begin get-out\nwait-log the ped the copy before the reload gave up on was made after all\nreload\n"
     "wait-log-count 3 plugin Lumicade.asi loaded\n"
     "wait-log-count 3 the copy before the reload gave up on was made after all: removed\n",
     " --story task-frames 1680 --story task-population 7 --world-at 30 vehicles 1 --world-at 1380 peds 2 "
     "--world-at 1380 vehicles 1 --story task-mission-beside 1.5",
     "", lateCreatesChecked},
    // Indestructible held on the world's car (no Delete All reaches it), then
    // the player spawns into another car and leaves it behind; a crate placed
    // frozen rides the new car solid with Collision While Attached off: it
    // gets its collision back, and the next copy lists it frozen.
    {"left",
     "begin indestructible\nwait 40\n"
     "begin car\nwait-log Spawned Car\n"
     "begin spooner-solid\nwait-log driver: solid prop\n",
     "Lumicade unloaded",
     {"vehicles", "spooner"},
     "",
     " --world-at 5 driver 1",
     "wait-log made: 1 spooner from the copy before the reload\ncheck-spooner\n"},
    // The crowd frozen, its peds set on each other and the clock stopped
    // (none of them remembered), for three seconds.
    {"world", "begin world-held\nwait 180\n", "Lumicade unloaded", {}, "", "", "", worldLetGo},
};

std::string field(const std::string& line, const char* name) {
  const size_t at = line.find(std::string(" ") + name + " ");
  if (at == std::string::npos) return "";
  const size_t from = at + strlen(name) + 2;
  return line.substr(from, line.find(' ', from) - from);
}

struct Result {
  std::vector<std::string> log, dump;
  std::vector<std::string> settings, training;  // the data folder's files at the end
  bool timedOut = true, done = false;
};

// settings: more of settings.ini; reloaded: what a copy loaded by a reload
// the driver did not ask for runs.
Result runOnce(const std::string& name, const std::string& script, const char* endOn, const char* story = "",
               const char* settings = "", const char* reloaded = nullptr) {
  e2e::Game g = e2e::makeGame(name.c_str(), {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  // The camera type the stand-in renders.
  writeText(data + L"\\settings.ini", std::string("freecam_cam_hash=0xFFE1773D\n") + settings);
  writeText(data + L"\\driver.txt", "wait 10\n" + script);
  if (reloaded) writeText(data + L"\\driver-reloaded.txt", reloaded);
  const e2e::DriverRun d =
      e2e::runDriver(g, L"testgame.exe",
                     L"--load-hook --fps 60 --frames 200000 --story crowd 12" + std::wstring(story, story + strlen(story)),
                     240000, endOn);
  Result r;
  r.timedOut = d.run.timedOut;
  r.done = d.done;
  r.log = e2e::hookLog(g);
  r.dump = e2e::dump(g);
  r.settings = e2e::lines(data + L"\\settings.ini", false);
  r.training = e2e::lines(data + L"\\training.ini", false);
  return r;
}

// The game as every option off says, from the stand-in's dump.
void expectGivenBack(const Result& r, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(count(r.log, "driver: stopped"), 0);
  const int me = find(r.dump, "ped-state ");
  ASSERT_GE(me, 0);
  EXPECT_EQ(field(r.dump[(size_t)me], "frozen"), "0") << "the player: " << r.dump[(size_t)me];
  EXPECT_EQ(field(r.dump[(size_t)me], "invincible"), "0") << "the player (God Mode off): " << r.dump[(size_t)me];
  int entities = 0;
  for (const std::string& l : r.dump) {
    EXPECT_NE(l.rfind("blip ", 0), 0u) << "a minimap blip outlived the copy: " << l;
    if (l.rfind("entity ", 0) != 0) continue;
    ++entities;
    EXPECT_EQ(field(l, "gravity"), "1") << l;
    // A placed object stays where Freeze Objects put it.
    if (l.find(" object model ") == std::string::npos) {
      EXPECT_EQ(field(l, "frozen"), "0") << l;
    }
    EXPECT_EQ(field(l, "invincible"), "0") << l;
    const bool hiddenHelper = l.find(" ped model ") != std::string::npos && field(l, "visible") == "0" &&
                              field(l, "frozen") == "1" && field(l, "mission") == "1";
    EXPECT_FALSE(hiddenHelper) << l;
  }
  EXPECT_GT(entities, 0);
  for (const std::string& l : r.dump)
    if (l.rfind("entity ", 0) == 0) EXPECT_EQ(field(l, "collision"), "1") << "left without collision: " << l;
  EXPECT_GE(find(r.dump, "script-cams render 0 "), 0) << "a script camera still renders";
  for (const std::string& l : r.dump)
    if (l.rfind("script-cam ", 0) == 0) EXPECT_EQ(field(l, "destroyed"), "1") << "a script camera left: " << l;
}
// The late creates are gone; the game's peds and cars of their models (the
// crowd, the arrivals, the car the player sat in, those standing by the
// spots) are all there.
void lateCreatesChecked(const Result& r) {
  int beside = 0;
  for (const std::string& l : r.dump) {
    const size_t at = l.find(" beside ");
    if (l.rfind("story task ", 0) != 0 || at == std::string::npos) continue;
    ++beside;
    EXPECT_GE(find(r.dump, "entity " + l.substr(at + 8) + " "), 0) << "the game's entity by the spot is gone: " << l;
  }
  EXPECT_EQ(beside, 3) << "a ped, a vehicle and an object by the spots";
  EXPECT_EQ(count(r.dump, " population 7 "), beside) << "a late create is left";
  EXPECT_EQ(count(r.dump, " ped model 0x1111 "), 15) << "the crowd of 12, 2 arrivals and the one by the spot";
  EXPECT_EQ(count(r.dump, " vehicle model 0x2222 "), 3) << "the player's car, an arrival and the one by the spot";
  for (const char* kind : {"ped", "vehicle", "object"}) {
    const std::string line =
        std::string("spawn: the ") + kind + " the copy before the reload gave up on was made after all: removed";
    EXPECT_EQ(count(r.log, line), 1) << line;
  }
}

// Nobody frozen, nobody fighting, the clock running.
void worldLetGo(const Result& r) {
  const int pop = find(r.dump, "population peds ");
  ASSERT_GE(pop, 0);
  EXPECT_EQ(field(r.dump[(size_t)pop], "frozen"), "0") << r.dump[(size_t)pop];
  EXPECT_EQ(field(r.dump[(size_t)pop], "combat"), "0") << r.dump[(size_t)pop];
  const int clock = find(r.dump, "clock epoch ");
  ASSERT_GE(clock, 0);
  EXPECT_EQ(field(r.dump[(size_t)clock], "paused"), "0") << r.dump[(size_t)clock];
}

// The first failing run's log and dump (each run still checked).
void printOnFirstFailure(const Result& r, const char* name, bool* printed) {
  if (*printed || !::testing::Test::HasFailure()) return;
  *printed = true;
  ADD_FAILURE() << name << "\n" << e2e::joined(r.log) << "\n" << e2e::joined(r.dump);
}
}  // namespace

// Each run reloads with its rows busy (the old copy stops at the wait, the
// next copy goes on from it); the next copy takes over the spawners' lists
// and its Delete All leaves nothing the old copy made.
TEST(ReloadDriver, AReloadLeavesNothingHeldAndNothingWithoutAnOwner) {
  bool printed = false;
  for (const GameRun& run : kRuns) {
    const Result r = runOnce(std::string("menu-reload-") + run.name,
                             std::string(run.rows) +
                                 "reload\nwait-log-count 2 plugin Lumicade.asi loaded\n" + run.afterAdopt +
                                 "delete-all\n"
                                 "wait-log driver: deleted all\nwait-blip-check\n" + run.afterReload,
                             "driver: done", run.story);
    expectGivenBack(r, run.name);
    if (run.check) run.check(r);
    for (const char* list : run.adopted) {
      if (!list) continue;
      EXPECT_GE(find(r.log, std::string("[Lumicade] made: 1 ") + list + " from the copy before the reload"), 0)
          << run.name << ": " << list;
    }
    for (const std::string& l : r.dump)
      if (l.rfind("entity ", 0) == 0) {
        EXPECT_EQ(field(l, "mission"), "0") << run.name << ": left as a mission entity: " << l;
      }
    printOnFirstFailure(r, run.name, &printed);
  }
}

// The same runs, then Settings > Unload: a job in flight finishes on its own
// and gives back what it held; everything else is off at once.
TEST(ReloadDriver, UnloadLeavesNothingHeld) {
  bool printed = false;
  for (const GameRun& run : kRuns) {
    if (!run.unloadEnd) continue;
    const Result r =
        runOnce(std::string("menu-unload-") + run.name, std::string(run.rows) + "unload\n", run.unloadEnd, run.story);
    expectGivenBack(r, run.name);
    if (run.check) run.check(r);
    EXPECT_GE(find(r.log, "[Lumicade] Lumicade unloaded"), 0);
    printOnFirstFailure(r, run.name, &printed);
  }
}

// Spooner Mode on and minimap blips shown, the .asi taken away and the menu
// reloaded: no copy comes after, and the old one's chain alone gives the
// camera and the player back and takes its blips off the minimap.
TEST(ReloadDriver, AReloadWithNoNextCopyGivesTheCameraBack) {
  const Result r = runOnce("menu-reload-noasi",
                           "begin blips\nwait-blips 12\n"
                           "begin spooner\nwait-spooner\nbegin spooner-take\ndrop-asi\nreload\n",
                           "plugins unloaded");
  expectGivenBack(r, "no next copy");
  EXPECT_LT(find(r.log, "[Lumicade] driver: resumed after a reload"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(r.log) << "\n" << e2e::joined(r.dump);
}

// ---- What only this copy holds, put down by its chain ----
// Each run reloads (with a next copy, or with the .asi taken away so that no
// copy comes after) or unloads with the player held: options the next copy
// will not restore (Remember Options off), a teleport's ground search, a
// spawn freezing the car the player sits in, Ghost Observer, Noclip.
namespace {
struct HeldRun {
  const char* name;
  const char* rows;
  const char* unloadEnd;  // the log line that ends the Unload pass
  const char* story;      // more of the stand-in's options
  bool noNextCopy;        // the reload pass takes the .asi away first
  void (*reloadCheck)(const Result&) = nullptr;  // what else the reload pass shows
  bool standing = false;  // the player ends on the stand-in's flat ground (z 30), unhurt
};
void playerFilesKept(const Result& r);
const HeldRun kHeldRuns[] = {
    // In the stand-in's car from the start: Indestructible on it, the
    // teleport moves it. ESP and a training lock, saved by their rows, stay
    // in their files for the next copy, which loads them whatever Remember
    // Options says.
    {"unremembered",
     "begin unremembered\nbegin player-files\nwait 120\nbegin teleport-void\nwait-running\n",
     "teleport: the open sea: ", " --world-at 5 driver 1", false, playerFilesKept},
    // Every create takes 15 s: the reload comes while the car is frozen.
    {"spawn", "begin car\nwait-log spawn \"Car\": model loaded\nwait 20\n", "Couldn't spawn Car",
     " --world-at 5 driver 1 --story task-frames 900", false},
    {"ghost", "begin ghost\nwait-log freecam: camera type 0xFFE1773D renders\n", "Lumicade unloaded", "", true},
    // 50 m up, with the stand-in's gravity and falls that hurt.
    {"noclip", "begin noclip\nwait 30\nbegin noclip-up\nwait 30\n", "Lumicade unloaded", " --story physics 1", true,
     nullptr, true},
};

void playerFilesKept(const Result& r) {
  EXPECT_GE(find(r.settings, "vis_ped=1"), 0) << e2e::joined(r.settings);
  EXPECT_GE(find(r.training, "jason.cardio.level=3"), 0) << e2e::joined(r.training);
  EXPECT_GE(find(r.training, "jason.cardio.points=40"), 0) << e2e::joined(r.training);
}

// x, y, z after "at " in a dump or log line.
bool at(const std::string& line, float* p) {
  const size_t i = line.find(" at ");
  return i != std::string::npos && sscanf(line.c_str() + i + 4, "%f %f %f", &p[0], &p[1], &p[2]) == 3;
}

void expectPutDown(const Result& r, const HeldRun& run, bool reloaded) {
  expectGivenBack(r, run.name);
  const int me = find(r.dump, "ped-state ");
  ASSERT_GE(me, 0);
  const std::string& state = r.dump[(size_t)me];
  EXPECT_EQ(field(state, "visible"), "1") << state;
  EXPECT_EQ(field(state, "collision"), "1") << state;
  const std::string health = field(state, "health");
  EXPECT_EQ(health.substr(0, health.find('/')), health.substr(health.find('/') + 1)) << "hurt: " << state;
  for (const std::string& l : r.dump)
    if (l.rfind("entity ", 0) == 0) EXPECT_EQ(field(l, "collision"), "1") << l;
  if (run.standing) {
    const int ped = find(r.dump, "player-ped ");
    ASSERT_GE(ped, 0);
    float p[3];
    ASSERT_TRUE(at(r.dump[(size_t)ped], p)) << r.dump[(size_t)ped];
    EXPECT_NEAR(p[2], 30.0f, 0.1f) << "not on the ground: " << r.dump[(size_t)ped];
  }
  // The ground search let go where the teleport started, on the ground.
  const int from = find(r.log, "driver: teleport from ");
  if (!reloaded || from < 0) return;
  const std::string& fromLine = r.log[(size_t)from];
  float start[3];
  ASSERT_EQ(sscanf(fromLine.c_str() + fromLine.find(" from ") + 6, "%f %f %f", &start[0], &start[1], &start[2]), 3);
  const int car = find(r.dump, " model 0x2222 ");
  ASSERT_GE(car, 0);
  float now[3];
  ASSERT_TRUE(at(r.dump[(size_t)car], now)) << r.dump[(size_t)car];
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(now[i], start[i], 0.05f) << fromLine << "\n" << r.dump[(size_t)car];
}
}  // namespace

TEST(ReloadDriver, TheChainPutsDownWhatOnlyThisCopyHeld) {
  bool printed = false;
  for (const HeldRun& run : kHeldRuns) {
    const std::string reload =
        run.noNextCopy ? std::string("drop-asi\nreload\n")
                       : std::string("reload\nwait-log-count 2 plugin Lumicade.asi loaded\n");
    const Result r = runOnce(std::string("menu-held-reload-") + run.name, std::string(run.rows) + reload,
                             run.noNextCopy ? "plugins unloaded" : "driver: done", run.story);
    expectPutDown(r, run, true);
    if (run.reloadCheck) run.reloadCheck(r);
    printOnFirstFailure(r, run.name, &printed);
    const Result u = runOnce(std::string("menu-held-unload-") + run.name, std::string(run.rows) + "unload\n",
                             run.unloadEnd, run.story);
    expectPutDown(u, run, false);
    EXPECT_GE(find(u.log, "[Lumicade] Lumicade unloaded"), 0) << run.name;
    printOnFirstFailure(u, run.name, &printed);
  }
}

// Settings > Unload with God Mode remembered, then the hook's reload key:
// the chain writes nothing after Unload, so the next copy restores God Mode
// as a restart of the game would, and settings.ini keeps its line. (This
// copy's driver stops at its wait: the frame does no work after Unload.)
TEST(ReloadDriver, UnloadThenTheReloadKeyKeepsTheRememberedOptions) {
  const Result r = runOnce("menu-unload-reload",
                           "wait-log remember: 1 option(s) restored\nbegin unload-reload\nwait 1\n", "driver: done", "",
                           "remember.player.God Mode=1\n", "wait-log-count 2 option(s) restored\n");
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(r.done);
  const int unloaded = find(r.log, "[Lumicade] Lumicade unloaded");
  ASSERT_GE(unloaded, 0);
  EXPECT_GE(find(r.log, "[Lumicade] driver: the reload key after Unload", unloaded), 0);
  EXPECT_EQ(count(r.log, "[Lumicade] remember: on, 1 option(s) in settings.ini"), 2);
  EXPECT_EQ(count(r.log, "[Lumicade] remember: 1 option(s) restored"), 2);
  EXPECT_GE(find(r.settings, "remember.player.God Mode=1"), 0) << e2e::joined(r.settings);
  const int me = find(r.dump, "ped-state ");
  ASSERT_GE(me, 0);
  EXPECT_EQ(field(r.dump[(size_t)me], "invincible"), "1") << "God Mode restored: " << r.dump[(size_t)me];
  if (HasFailure()) ADD_FAILURE() << e2e::joined(r.log) << "\n" << e2e::joined(r.dump);
}

// settings.ini held by another program (reads work, writes are refused) while
// a setting changes, then a reload: the next copy starts from the change and
// says again that it is not saved; once the file is let go its next save
// writes both. A third change refused and let go without a save is written
// when the game closes.
TEST(ReloadDriver, ASettingTheDiskRefusedGoesThroughTheReloadAndLands) {
  const Result r = runOnce("menu-reload-refused",
                           "hold-file settings.ini\n"
                           "go Settings > Appearance > Footer Key Hints\n"
                           "wait-kept settings.ini\n"
                           "wait-notice Couldn't save settings.ini:\n"
                           "reload\n"
                           "wait-log-count 2 plugin Lumicade.asi loaded\n"
                           "wait-notice Couldn't save settings.ini:\n"
                           "let-go-file\n"
                           "go Settings > Appearance > NEW Tags\n"
                           "wait-written settings.ini\n"
                           "hold-file settings.ini\n"
                           "go Settings > Appearance > Snow\n"
                           "wait-kept settings.ini\n"
                           "let-go-file\n"
                           "close\n",
                           "driver: done");
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(count(r.log, "driver: stopped"), 0);
  const int reloaded = find(r.log, "[Lumicade] driver: resumed after a reload");
  ASSERT_GE(reloaded, 0);
  const int handed = find(r.log, "settings.ini: not written yet; its text goes to the next copy");
  const int taken = find(r.log, "settings.ini: its text the copy before the reload could not write is kept");
  EXPECT_GE(handed, 0);
  EXPECT_GT(taken, handed);
  EXPECT_LT(taken, reloaded) << "taken over at the next copy's start-up, before its driver runs";
  EXPECT_GE(find(r.log, "[Lumicade] driver: notice shown: Couldn't save settings.ini: the change is written with the "
                        "next save, and is lost if the game closes before one works",
                 reloaded),
            0)
      << "told again in the next copy";
  EXPECT_GE(find(r.settings, "show_hints=0"), 0) << "the change made before the reload\n" << e2e::joined(r.settings);
  EXPECT_GE(find(r.settings, "new_tags=0"), 0) << "the next copy's change\n" << e2e::joined(r.settings);
  EXPECT_GE(find(r.settings, "snow2=1"), 0) << "written as the game closed\n" << e2e::joined(r.settings);
  EXPECT_GE(find(r.settings, "freecam_cam_hash=0xFFE1773D"), 0) << e2e::joined(r.settings);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(r.log);
}
