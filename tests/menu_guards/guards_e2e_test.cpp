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
      HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
      PROCESSENTRY32W pe{};
      pe.dwSize = sizeof pe;
      for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
        if (_wcsicmp(pe.szExeFile, L"testgame.exe")) continue;
        const std::wstring name = L"Local\\LumicadeGuards-" + std::to_wstring(pe.th32ProcessID);
        if (HANDLE e = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str())) {
          SetEvent(e);
          CloseHandle(e);
          done = true;
        }
      }
      CloseHandle(snap);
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
