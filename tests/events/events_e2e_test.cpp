// The stand-in's player changes (wanted level, death and respawn, a
// vehicle, a new ped) reach a plugin subscribed to "*", across a reload.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

TEST(EventsE2E, GameStateEventsReachASubscriberAcrossAReload) {
  e2e::Game g = e2e::makeGame("events", {"listener"}, true);
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 1100 --fps 200 --world-at 800 wanted 2 --world-at 820 dead 1 "
                        L"--world-at 840 dead 0 --world-at 860 vehicle 1 --world-at 880 vehicle 0 "
                        L"--world-at 1000 ped 5 --world-at 1020 wanted 0");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  ASSERT_GE(find(dump, "exit ok"), 0) << e2e::joined(dump);
  // The listener was running well before the first change.
  int running = find(log, "listener: running at frame ");
  ASSERT_GE(running, 0) << e2e::joined(log);
  EXPECT_LT(std::stoi(log[running].substr(log[running].rfind(' ') + 1)), 780) << log[running];

  const char* expected[] = {
      "listener: got wanted_changed {\"level\":2,\"was\":0} at frame 80",
      "listener: got player_died {} at frame 82",
      "listener: got player_spawned {} at frame 84",
      "listener: got entered_vehicle {} at frame 86",
      "listener: got left_vehicle {} at frame 88",
      "plugins unloaded (1), loading them again",
      "listener: got player_spawned {} at frame 100",
      "listener: got wanted_changed {\"level\":0,\"was\":2} at frame 102",
  };
  int at = running;
  for (const char* e : expected) {
    int i = find(log, e, at);
    EXPECT_GT(i, at) << e;
    if (i > at) at = i;
  }
  // Each change once: the subscription of the first load went with it.
  EXPECT_EQ(count(log, "listener: got "), 7) << e2e::joined(log);
  EXPECT_EQ(count(log, "listener: subscribed as "), 2);
  EXPECT_EQ(count(log, "plugin listener.asi loaded"), 2);

  EXPECT_EQ(count(log, "listener: burst refused 6"), 1);
  EXPECT_EQ(count(log, "listener: burst delivered 1024"), 1);
  EXPECT_EQ(count(log, "events: more than 1024 in one frame, \"burst\" and later ones dropped"), 1);
  EXPECT_EQ(count(log, "events: the autosave job's state -2 -> 0"), 1);
  EXPECT_GE(find(dump, "player-state dead 0 vehicle 0 wanted 0"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
