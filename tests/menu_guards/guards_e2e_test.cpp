// The Bodyguards page walked by the menu driver in the stand-in game: Spawn
// Squad at Tough in formation, a hostile ped taken by the first guard while
// the other keeps following, the page's rows, seats, a guard killed and a
// guard turning on the player. Read back from the log and the state dump.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e.h"
// after windows.h
#include <tlhelp32.h>

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
struct Played {
  std::vector<std::string> log, dump;
  std::vector<std::string> stamped;  // the log with its time stamps
};

Played play(const std::string& name, const std::string& actions, const char* endOn, const std::wstring& more = L"",
            const std::string& settings = "") {
  e2e::Game g = e2e::makeGame(name, {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  writeText(g.mods() + L"\\Lumicade\\driver.txt", actions);
  if (!settings.empty()) writeText(g.mods() + L"\\Lumicade\\settings.ini", settings);
  std::atomic<bool> stop{false}, done{false};
  std::thread ender([&] {
    e2e::setEventOnceLogged(g, L"testgame.exe", L"Local\\LumicadeGuards-", {endOn}, stop, done);
  });
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --fps 60 --frames 100000 --input-start-event LumicadeGuards --end-after 3 " + more,
                        180000);
  stop = true;
  ender.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(done);
  return {e2e::hookLog(g), e2e::dump(g), e2e::lines(g.mods() + L"\\Torvalen.log", false)};
}

// Seconds of the day of a log line's "[HH:MM:SS.mmm] " stamp, or -1.
double stampOf(const std::string& line) {
  int h = 0, m = 0, sec = 0, ms = 0;
  if (sscanf(line.c_str(), "[%d:%d:%d.%d]", &h, &m, &sec, &ms) != 4) return -1;
  return h * 3600.0 + m * 60.0 + sec + ms / 1000.0;
}

// The handle words of a dump's "A:B" text, as numbers.
std::pair<unsigned long long, unsigned long long> handle(const std::string& text) {
  unsigned long long a = 0, b = 0;
  sscanf(text.c_str(), "%llx:%llx", &a, &b);
  return {a, b};
}
// The handles of the guards (the peds with the mission flag) in the dump.
std::vector<std::pair<unsigned long long, unsigned long long>> guardHandles(const std::vector<std::string>& dump) {
  std::vector<std::pair<unsigned long long, unsigned long long>> out;
  for (const std::string& l : dump)
    if (l.rfind("ped ", 0) == 0 && l.find(" mission 1 ") != std::string::npos) out.push_back(handle(l.substr(4)));
  return out;
}
// The text after key in line, up to the next blank.
std::string field(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size(), end = line.find(' ', from);
  return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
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
  std::thread starter([&] {
    e2e::setEventOnceLogged(g, L"testgame.exe", L"Local\\LumicadeGuardsKeys-", {"opens the menu"}, stop, started);
  });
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

// A reload while the hire waits for a task that never ends, and the game's
// collector rewriting every held task record each 30 frames: the old copy's
// holds are released at its unload, so the collector never writes into its
// worker's freed fiber, and the game runs to its end.
TEST(GuardsDriver, AReloadWhileAHireWaitsForTheGameLeavesTheGameRunning) {
  const Played p = play("guards-reload-waiting",
                        "open\n"
                        "go Spawner > Bodyguards > Spawn Squad\n"
                        "wait 60\n"
                        "reload\n"
                        "wait 300\n",
                        "driver: done", L"--story task-frames 100000 --story gc-every 30");
  const int unloaded = find(p.log, "plugins unloaded (");
  ASSERT_GE(unloaded, 0) << e2e::joined(p.log);
  EXPECT_LT(find(p.log, "bodyguards ready"), 0) << "no task ever finished";
  EXPECT_GE(find(p.log, "driver: resumed after a reload", unloaded), 0);
  EXPECT_GE(find(p.dump, "exit ok"), 0);
  // The game collected after the reload, and no task is held any more.
  int gc = -1;
  for (const std::string& l : p.dump)
    if (l.rfind("story machine ", 0) == 0) gc = atoi(field(l, " gc ").c_str());
  EXPECT_GE(gc, 10);
  EXPECT_GE(find(p.dump, "story pins 0 "), 0);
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

// With no guards the page holds its 17 rows and Spawn Squad shows "0 / 7";
// with Experimental Options off, Hold Position is refused and the squad keeps
// following.
TEST(GuardsDriver, TheEmptyPageHas17RowsAndHoldPositionIsRefusedWhileExperimentalIsOff) {
  const Played p = play("guards-rows",
                        "open\n"
                        "go Spawner > Bodyguards\n"
                        "rows\n"
                        "go Spawner > Bodyguards > Hold Position\n"
                        "rows\n"
                        "wait 30\n",
                        "driver: done", L"", "experimental=0\n");
  const int first = find(p.log, "[Lumicade] driver: rows of bodyguards: ");
  ASSERT_GE(first, 0) << e2e::joined(p.log);
  EXPECT_EQ(p.log[first], "[Lumicade] driver: rows of bodyguards: 17");
  EXPECT_EQ(find(p.log, "[Lumicade] driver: row 5 Spawn Squad = 0 / 7", first), first + 5);
  EXPECT_EQ(find(p.log, "[Lumicade] driver: row 17 Orders = Following you", first), first + 17);
  const int refused = find(p.log, "[Lumicade] Experimental options are off (Settings > Experimental Options)", first);
  EXPECT_GT(refused, first);
  const int second = find(p.log, "[Lumicade] driver: rows of bodyguards: ", first + 1);
  EXPECT_GT(second, refused);
  EXPECT_GE(find(p.log, "[Lumicade] driver: row 17 Orders = Following you", second), 0);
  EXPECT_EQ(find(p.log, "Holding position"), -1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log);
}

// In the player's car with Ride With You (on by default), the two guards
// hired take seats 0 and 1.
TEST(GuardsDriver, RideWithYouSeatsTheSquadInSeatsZeroAndOne) {
  const Played p = play("guards-ride",
                        "open\n"
                        "go Spawner > Bodyguards > Spawn Squad\n"
                        "wait-idle\n"
                        "wait 20\n",
                        "driver: done", L"--story guards-car 1");
  EXPECT_EQ(count(p.log, "[Lumicade] 2 bodyguards ready"), 1);
  const auto guards = guardHandles(p.dump);
  ASSERT_EQ(guards.size(), 2u) << e2e::joined(p.dump);
  std::string car;
  for (const std::string& l : p.dump)
    if (l.rfind("entity ", 0) == 0 && l.find(" vehicle model 0x2222 ") != std::string::npos) car = l;
  ASSERT_FALSE(car.empty()) << e2e::joined(p.dump);
  const auto seat0 = handle(field(car, " seat0 ")), seat1 = handle(field(car, " seat1 "));
  // In hiring order; the dump lists peds by handle, so either way round.
  EXPECT_TRUE((seat0 == guards[0] && seat1 == guards[1]) || (seat0 == guards[1] && seat1 == guards[0])) << car;
  EXPECT_EQ(field(car, " seat2 "), "0:0") << car;
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}

// A guard killed: the notice, its row "Down", and 10 s later its body and
// its row are gone while the other guard stays.
TEST(GuardsDriver, AKilledGuardIsDownThenGoneTenSecondsLater) {
  const Played p = play("guards-killed",
                        "open\n"
                        "go Spawner > Bodyguards > Spawn Squad\n"
                        "wait-idle\n"
                        "wait-value Down\n"
                        "rows\n"
                        "wait-rows 18\n"
                        "rows\n",
                        "driver: done", L"--story guards-kill-guard 60");
  // The row shows "Down" as soon as the guard is dead; the squad's next pass
  // gives the notice.
  const int shown = find(p.log, "[Lumicade] driver: rows of bodyguards: ", find(p.log, "driver: wait-value Down:"));
  ASSERT_GE(shown, 0) << e2e::joined(p.log);
  EXPECT_EQ(p.log[shown], "[Lumicade] driver: rows of bodyguards: 19");
  int downRows = 0, hpRows = 0;
  for (int i = shown + 18; i <= shown + 19 && i < (int)p.log.size(); ++i) {
    downRows += p.log[i].size() > 7 && p.log[i].compare(p.log[i].size() - 7, 7, " = Down") == 0;
    hpRows += p.log[i].find(" = HP ") != std::string::npos;
  }
  EXPECT_EQ(downRows, 1);
  EXPECT_EQ(hpRows, 1);
  const int down = find(p.log, "[Lumicade] Bodyguard down (1 left)");
  EXPECT_GE(down, 0);
  EXPECT_EQ(count(p.log, "[Lumicade] Bodyguard down ("), 1);
  const int gone = find(p.log, "[Lumicade] driver: rows of bodyguards: 18", shown);
  ASSERT_GT(gone, down);
  EXPECT_NE(p.log[gone + 18].find(" = HP 400 "), std::string::npos) << p.log[gone + 18];
  // The body is removed 10 s after the guard was found dead, not sooner.
  const int downStamped = find(p.stamped, "Bodyguard down (1 left)");
  const int goneStamped = find(p.stamped, "driver: rows of bodyguards: 18");
  ASSERT_GE(downStamped, 0);
  ASSERT_GE(goneStamped, 0);
  EXPECT_GE(stampOf(p.stamped[goneStamped]) - stampOf(p.stamped[downStamped]), 10.0);
  EXPECT_EQ(guardHandles(p.dump).size(), 1u) << "the dead guard deleted, the other kept";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}

// A guard that keeps shooting the player is put back on the player's side
// twice, and sent away at its third turn within 30 s.
TEST(GuardsDriver, AGuardTurningOnYouIsPutBackThenSentAway) {
  const Played p = play("guards-turning",
                        "open\n"
                        "go Spawner > Bodyguards > Spawn One Bodyguard\n"
                        "wait-idle\n"
                        "wait 100000\n",
                        "kept turning on you: sent away", L"--story guards-turn-guard 30");
  const int hired = find(p.log, "[Lumicade] bodyguards: hired ");
  ASSERT_GE(hired, 0) << e2e::joined(p.log);
  const std::string& h = p.log[hired];
  const size_t from = strlen("[Lumicade] bodyguards: hired ");
  const std::string name = h.substr(from, h.find(" (", from) - from);
  const int first = find(p.log, "[Lumicade] bodyguards: " + name + " turned on you (", hired);
  ASSERT_GE(first, 0);
  EXPECT_NE(p.log[first].find("): put back on your side"), std::string::npos) << p.log[first];
  const int second = find(p.log, " turned on you (", first + 1);
  ASSERT_GT(second, first);
  EXPECT_NE(p.log[second].find("): put back on your side"), std::string::npos) << p.log[second];
  const int third = find(p.log, " turned on you (", second + 1);
  ASSERT_GT(third, second);
  EXPECT_NE(p.log[third].find("): sent away"), std::string::npos) << p.log[third];
  EXPECT_GT(find(p.log, "[Lumicade] " + name + " kept turning on you: sent away", third), third);
  EXPECT_EQ(count(p.log, " turned on you ("), 3);
  EXPECT_EQ(guardHandles(p.dump).size(), 0u) << "sent away: deleted";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(p.log) << "\n" << e2e::joined(p.dump);
}
