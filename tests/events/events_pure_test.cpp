// Event name and payload rules, and the watcher's comparison.
#include <gtest/gtest.h>

#include <string>

#include "eventtext.h"
#include "eventwatch.h"

using events::Facts;
using events::Posted;
using events::WatchState;

// Both checks run on the same names, and their answers differ in one row: "*" selects every event,
// so it can be subscribed to but not emitted. The star has no meaning inside a longer name, so
// "a*" and "**" are refused by both.
TEST(EventNames, Rules) {
  // 128 characters is the longest accepted name; the second row adds one more and is refused.
  const std::string n128(128, 'a');
  struct Case {
    std::string name;
    bool emit, subscribe;
  } cases[] = {
      {n128, true, true},
      {n128 + "a", false, false},
      {"", false, false},
      {"a/b", false, false},
      {"a b", false, false},
      {"*", false, true},
      {"**", false, false},
      {"a*", false, false},
      {"Mod-2:state.Ready_x", true, true},
      {"caf\xC3\xA9", false, false},
      {"tab\t", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(events::validName(c.name.c_str()), c.emit) << c.name;
    EXPECT_EQ(events::validSubscription(c.name.c_str()), c.subscribe) << c.name;
  }
  // Null is checked apart from the table because a std::string can't be built from a null pointer.
  EXPECT_FALSE(events::validName(nullptr));
  EXPECT_FALSE(events::validSubscription(nullptr));
}

// The text is not parsed as JSON: an empty string and a run of x's both pass. What counts is the
// length in bytes and whether each UTF-8 lead byte is followed by its continuation bytes.
TEST(EventPayloads, LengthAndUtf8Structure) {
  // The limit counts bytes, not characters: 32766 x's and one two-byte character make 32768 and
  // still pass.
  const std::string max(32768, 'x');
  struct Case {
    std::string json;
    bool ok;
  } cases[] = {
      {"", true},
      {"{}", true},
      {max, true},
      {max + "x", false},
      {std::string(32766, 'x') + "\xC3\xA9", true},  // ends exactly at the limit
      {"\x80", false},
      {"abc\xC3", false},                    // a sequence running past the end
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
      {"\xE2\x82", false},
      {"\xE2\x28\xA1", false},               // a continuation byte missing
      {"\xF8\x88\x80\x80\x80", false},       // no 5-byte leads
      {"\xFF", false},
      {"\xC0\xAF", true},                    // overlong: structure only
      {"\xED\xA0\x80", true},                // surrogate: structure only
      {"\xF4\x90\x80\x80", true},            // above U+10FFFF: structure only
  };
  // A failure prints the length, since the payload may be 32 KB long or not valid UTF-8.
  for (const Case& c : cases) EXPECT_EQ(events::validPayload(c.json.c_str()), c.ok) << c.json.size();
  EXPECT_FALSE(events::validPayload(nullptr));
}

// The new level comes first and the earlier one second; a negative level keeps its sign.
TEST(EventPayloads, Wanted) {
  EXPECT_EQ(events::wantedPayload(3, 0), "{\"level\":3,\"was\":0}");
  EXPECT_EQ(events::wantedPayload(-1, 5), "{\"level\":-1,\"was\":5}");
}

namespace {
// The ped's first word is fixed at 1, so at(2) and at(3) differ in the second word alone. Mission
// and save default to -1, unknown.
Facts at(uint64_t ped, bool dead = false, bool veh = false, int wanted = 0, int mission = -1, int save = -1) {
  return Facts{{1, ped}, dead, veh, wanted, mission, save};
}
// Joins the names with single spaces, so one comparison covers which events came, how many and in
// what order; no events give "".
std::string names(const std::vector<Posted>& out) {
  std::string s;
  for (const Posted& p : out) s += std::string(s.empty() ? "" : " ") + p.name;
  return s;
}
// The output list is new on each call while the state carries over, so the result names just this
// frame's events.
std::string step(WatchState& s, const Facts& f) {
  std::vector<Posted> out;
  events::observe(s, f, out);
  return names(out);
}
}  // namespace

// A dead player in a vehicle with wanted level 4 posts nothing on the first frame, because there
// is no earlier frame to compare with. The values are still stored as the base for the next one.
TEST(Watcher, FirstFrameOnlyRecords) {
  WatchState s;
  EXPECT_EQ(step(s, at(2, true, true, 4, 1, 1)), "");
  EXPECT_TRUE(s.havePrevious);
  EXPECT_EQ(s.wanted, 4);
  EXPECT_EQ(s.mission, 1);
  EXPECT_EQ(s.save, 1);
}

// A zero ped is tried before and after a real frame. The second time, the wanted level 3 must not
// replace the stored 0. The list is shared by both calls, so one check at the end covers them.
TEST(Watcher, ZeroPedRecordsNothing) {
  WatchState s;
  std::vector<Posted> out;
  events::observe(s, Facts{{0, 0}, true, true, 3, 1, 1}, out);
  EXPECT_FALSE(s.havePrevious);
  step(s, at(2));
  events::observe(s, Facts{{0, 0}, true, true, 3, 1, 1}, out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(s.dead);
  EXPECT_EQ(s.wanted, 0);
}

// A fresh state records the first facts silently, and the second facts then give the events. When
// several things change at once the order is fixed: a new ped that is already dead posts the spawn
// before the death.
TEST(Watcher, ChangesInOrder) {
  struct Case {
    const char* what;
    Facts before, after;
    const char* events;
  } cases[] = {
      {"same", at(2), at(2), ""},
      {"new ped", at(2), at(3), "player_spawned"},
      {"dies", at(2), at(2, true), "player_died"},
      {"respawns", at(2, true), at(2), "player_spawned"},
      {"new ped already dead", at(2), at(3, true), "player_spawned player_died"},
      {"enters", at(2), at(2, false, true), "entered_vehicle"},
      {"leaves", at(2, false, true), at(2), "left_vehicle"},
      {"wanted", at(2), at(2, false, false, 3), "wanted_changed"},
      {"mission starts", at(2, false, false, 0, 0), at(2, false, false, 0, 1), "mission_started"},
      {"mission ends", at(2, false, false, 0, 1), at(2, false, false, 0, 0), "mission_ended"},
      {"mission unknown", at(2, false, false, 0, 1), at(2, false, false, 0, -1), ""},
      {"save starts", at(2, false, false, 0, -1, 0), at(2, false, false, 0, -1, 1), "save_started"},
      {"save done", at(2, false, false, 0, -1, 1), at(2, false, false, 0, -1, 0), "save_done"},
      {"all", at(2, false, false, 0, 0, 0), at(3, true, true, 2, 1, 1),
       "player_spawned player_died entered_vehicle wanted_changed mission_started save_started"},
  };
  for (const Case& c : cases) {
    WatchState s;
    step(s, c.before);
    EXPECT_EQ(step(s, c.after), c.events) << c.what;
  }
}

TEST(Watcher, WantedPayloadAndUnknownStatesKeepTheLastKnown) {
  WatchState s;
  step(s, at(2));
  std::vector<Posted> out;
  events::observe(s, at(2, false, false, 3), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].payload, "{\"level\":3,\"was\":0}");

  // From the initial unknown, the first known save state is only recorded.
  EXPECT_EQ(step(s, at(2, false, false, 3, -1, 1)), "");
  EXPECT_EQ(s.save, 1);
  // Unknown again: nothing posted, the last known value kept.
  EXPECT_EQ(step(s, at(2, false, false, 3, -1, -1)), "");
  EXPECT_EQ(s.save, 1);
  // The unknown reading in between is bridged: after 1, -1, 0 the new 0 is compared with the kept
  // 1, which ends the save.
  EXPECT_EQ(step(s, at(2, false, false, 3, -1, 0)), "save_done");

  // A reset also forgets the known mission and save states, so the next frame counts as a first
  // one again.
  events::resetWatch(s);
  EXPECT_FALSE(s.havePrevious);
  EXPECT_EQ(s.mission, -1);
  EXPECT_EQ(s.save, -1);
}
