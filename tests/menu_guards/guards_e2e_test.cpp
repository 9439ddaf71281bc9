// The Bodyguards page walked by the menu driver in the stand-in game: Spawn
// Squad at Tough in formation, and a hostile ped taken by the first guard
// while the other keeps following. Read back from the log and the state dump.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "e2e.h"
// after windows.h
#include <tlhelp32.h>

using e2e::count;
using e2e::find;

namespace {
void writeText(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fputs(text.c_str(), f);
  fclose(f);
}

// Sets the stand-in's input start event once the log holds text; the run's
// --end-after then ends it with its dump.
void endWhenLogged(const e2e::Game& g, const char* text, std::atomic<bool>& stop, std::atomic<bool>& done) {
  while (!stop) {
    if (find(e2e::hookLog(g), text) >= 0) {
      if (e2e::setProcessEvent(L"testgame.exe", L"Local\\LumicadeGuards-")) done = true;
      if (done) return;
    }
    Sleep(20);
  }
}

struct Played {
  std::vector<std::string> log, dump;
};

Played play(const std::string& name, const std::string& actions, const char* endOn, const std::wstring& more = L"") {
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\driver.txt", actions);
  std::atomic<bool> stop{false}, done{false};
  std::thread ender([&] { endWhenLogged(g, endOn, stop, done); });
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadeGuards --end-after 3 " + more,
                        180000);
  stop = true;
  ender.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(done);
  return {e2e::hookLog(g), e2e::dump(g)};
}

// Sets the stand-in's input start event once the menu is ready, so that the
// scripted keys' frames count from there.
void startInputWhenReady(const e2e::Game& g, std::atomic<bool>& stop, std::atomic<bool>& started) {
  while (!stop) {
    if (find(e2e::hookLog(g), "opens the menu") >= 0) {
      if (e2e::setProcessEvent(L"testgame.exe", L"Local\\LumicadeGuardsKeys-")) started = true;
      if (started) return;
    }
    Sleep(20);
  }
}

// The driver's actions and a key scenario (frames from the menu's ready
// line), ended endAfter input frames later; the state file read back too.
struct Reloaded {
  std::vector<std::string> log, dump;
  std::string state;
};
Reloaded playWithKeys(const std::string& name, const std::string& actions, const std::string& keys, int endAfter) {
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\driver.txt", actions);
  writeText(g.dir + L"\\keys.txt", keys);
  std::atomic<bool> stop{false}, started{false};
  std::thread starter([&] { startInputWhenReady(g, stop, started); });
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadeGuardsKeys --end-after " +
                            std::to_wstring(endAfter) + L" --scenario keys.txt",
                        150000);
  stop = true;
  starter.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(started);
  Reloaded out{e2e::hookLog(g), e2e::dump(g), ""};
  FILE* f = _wfopen((g.mods() + L"\\Lumicade\\state.ini").c_str(), L"rb");
  if (f) {
    char line[1024];
    while (fgets(line, sizeof line, f))
      if (!strncmp(line, "bodyguards=", 11)) out.state = line;
    fclose(f);
  }
  return out;
}

int lines(const std::vector<std::string>& dump, const std::string& a, const std::string& b = "") {
  int n = 0;
  for (const std::string& l : dump)
    n += l.rfind("ped ", 0) == 0 && l.find(a) != std::string::npos && l.find(b) != std::string::npos;
  return n;
}
}  // namespace

TEST(GuardsDriver, SpawnSquadOfTwoAtToughInFormation) {
  const Played p = play("guards-squad",
                        "open\n"
                        "go Spawner > Bodyguards > Spawn Squad\n"
                        "wait-idle\n"
                        "wait 30\n",
                        "driver: done");
  EXPECT_EQ(count(p.log, "[Lumicade] 2 bodyguards ready"), 1);
  // Set up once by the hire (the profile's calls then again at each regroup).
  EXPECT_EQ(lines(p.dump, "health 400/400 mission 1 invincible 0 ragdoll 1 group 6F0783F5 home 6F0783F5 member 1 "
                          "teleport 0 accuracy 100 rate 400 ability 2 movement 0 range 3 loss 1 attributes "),
            2);
  EXPECT_EQ(lines(p.dump, "mission 1", " attributes 13/22 floats 11 ") + lines(p.dump, "mission 1", " attributes 26/44 floats 22 "),
            2);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}

TEST(GuardsDriver, AHostilePedIsTakenByTheFirstGuardTheOtherKeepsFollowing) {
  const Played p = play("guards-hostile",
                        "open\n"
                        "go Spawner > Bodyguards > Spawn Squad\n"
                        "wait-idle\n"
                        "wait 40\n",
                        "driver: done", L"--world-at 2 peds 1 --story guards-fight 1");
  // The foe: the ped that is no guard and fights.
  std::string foe;
  for (const std::string& l : p.dump)
    if (l.rfind("ped ", 0) == 0 && l.find(" mission 0 ") != std::string::npos && l.find(" task 1 ") != std::string::npos)
      foe = l.substr(4, l.find(' ', 4) - 4);
  ASSERT_FALSE(foe.empty()) << e2e::joined(p.dump);
  EXPECT_EQ(lines(p.dump, "mission 1", "task 1 target " + foe), 1) << "one guard on the foe";
  EXPECT_EQ(lines(p.dump, "mission 1", "task 2 "), 1) << "the other follows";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}

// Two guards hired, then the hook's reload key: the new copy takes both back
// and writes state.ini again; the driver's second run dismisses them all.
TEST(GuardsDriver, AHotReloadTakesTheGuardsBackAndDismissAllEmptiesTheKey) {
  const std::string keys = "key-at 240 45 down\nkey-at 244 45 up\n";  // Insert: the hook's reload key
  const Reloaded p = playWithKeys("guards-reload",
                                  "open\n"
                                  "go Spawner > Bodyguards > Spawn Squad\n"
                                  "wait-idle\n"
                                  "wait 300\n"
                                  "go Spawner > Bodyguards > Dismiss All\n"
                                  "wait 10\n",
                                  keys, 800);
  const int unloaded = find(p.log, "plugins unloaded (");
  ASSERT_GE(unloaded, 0) << e2e::joined(p.log);
  EXPECT_LT(find(p.log, "[Lumicade] 2 bodyguards ready"), unloaded);
  const int back = find(p.log, "[Lumicade] bodyguards: 2 taken back after a reload", unloaded);
  EXPECT_GE(back, 0);
  EXPECT_GE(find(p.log, "[Lumicade] Bodyguards dismissed", back), 0);
  EXPECT_EQ(p.state, "bodyguards=\n");
  EXPECT_EQ(lines(p.dump, "mission 1"), 0) << "both deleted";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}

// A guard type whose models are police in this game hires nobody.
TEST(GuardsDriver, APoliceGuardTypeIsRefused) {
  const Played p = play("guards-police",
                        "open\n"
                        "go Spawner > Bodyguards > Guard Type\n"
                        "right 5\n"
                        "go Spawner > Bodyguards > Spawn Squad\n"
                        "wait-idle\n"
                        "wait 10\n",
                        "driver: done", L"--story guards-police cs_the_hitman --story guards-police cs_hitman");
  EXPECT_EQ(count(p.log, "[Lumicade] Hitman are police in this game: police can't be bodyguards"), 1);
  EXPECT_EQ(count(p.log, "is a police model (group A49E591C): not hired"), 2);
  EXPECT_EQ(lines(p.dump, "mission 1"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}
