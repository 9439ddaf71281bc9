// Heat over the stand-in's police records: clearing, the identification
// icons cleared and put back, one search at a time, and records counted once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/jobs.h"
#include "player/heat.h"
#include "player/profile_game.h"
#include "profile_fixture.h"
#include "testgame/profile.h"

using namespace profilefx;

namespace {
struct Heat : Fixture {};

uint32_t word(uintptr_t record, int offset) {
  // The address is a bare number, so memcpy reads the word without needing an aligned or typed
  // pointer.
  uint32_t w;
  memcpy(&w, (const void*)(record + offset), 4);
  return w;
}
// The record without its type and marker words (a copy that must not look
// like a record to the search).
std::vector<uint8_t> body(uintptr_t record) {
  // The copy stops just before offset 208, the word that clearing leaves at 0. Offsets 48 and 112,
  // which the icon tests check, lie inside it, so comparing two copies covers both icons.
  return std::vector<uint8_t>((const uint8_t*)record, (const uint8_t*)record + 208);
}
void runJobs() {
  onGame([] {
    // Runs until the queue is empty, so a job that queues another is followed to its end in the
    // same call.
    while (jobs::runNext()) {
    }
  });
}

TEST_F(Heat, ClearingReportsCountAndHighestLevel) {
  // The highest level is neither first nor last, so 4 in the notice can only come from comparing
  // all three.
  const int levels[] = {1, 4, 2};
  tgprofile::startChase(levels, 3);
  onGame([] { heat::clearHeat(); });
  runJobs();
  EXPECT_EQ(lastNotice(), "Heat cleared (3 police records, heat level 4)");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(word(tgprofile::policeRecord(i), 208), 0u) << i;
  // The same records are still in place, but with their word at 208 zeroed they no longer count as
  // heat.
  onGame([] { heat::clearHeat(); });
  runJobs();
  EXPECT_EQ(lastNotice(), "No heat to clear");
  const int one[] = {6};
  tgprofile::startChase(one, 1);
  onGame([] { heat::clearHeat(); });
  runJobs();
  EXPECT_EQ(lastNotice(), "Heat cleared (1 police record, heat level 6)");
}

TEST_F(Heat, VehicleIconOffThenOnPutsBackTheWords) {
  const int levels[] = {3, 5};
  tgprofile::startChase(levels, 2);
  const std::vector<uint8_t> before[2] = {body(tgprofile::policeRecord(0)), body(tgprofile::policeRecord(1))};
  *heat::vehicleIcon() = false;
  onGame([] { heat::applyIcons(); });
  runJobs();
  EXPECT_EQ(lastNotice(), "Clothing icon on, appearance icon on, vehicle icon off (2 police records)");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(word(tgprofile::policeRecord(i), 112), 0u);
    // The expected word differs by record, 0x2000 for the first and 0x2010 for the second, so
    // words written to the wrong record would show.
    EXPECT_EQ(word(tgprofile::policeRecord(i), 48), 0x2000u + 16 * i) << "clothing kept";
  }
  EXPECT_EQ(heat::levelText(), "5");
  *heat::vehicleIcon() = true;
  // No jobs are run this time: the first search kept its records, so the words go back and the
  // notice comes within this call.
  onGame([] { heat::applyIcons(); });
  EXPECT_EQ(lastNotice(), "Clothing icon on, appearance icon on, vehicle icon on (2 police records)");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(body(tgprofile::policeRecord(i)), before[i]) << i;
}

// Turn Everything Off's step: the icons back on the kept records, quietly.
TEST_F(Heat, TurnOffPutsTheIconsBack) {
  const int levels[] = {3, 5};
  tgprofile::startChase(levels, 2);
  const std::vector<uint8_t> before[2] = {body(tgprofile::policeRecord(0)), body(tgprofile::policeRecord(1))};
  onGame([] { heat::clearIdentification(); });
  runJobs();
  // Proves the icons were really cleared; without it the comparison with the earlier copies would
  // also pass if nothing had ever changed.
  ASSERT_EQ(word(tgprofile::policeRecord(0), 48), 0u);
  // Counted after the clearing has shown its own notices, so a difference at the end could only
  // come from turnOff.
  const size_t shown = notices().size();
  onGame([] { heat::turnOff(); });
  EXPECT_TRUE(*heat::clothingIcon() && *heat::appearanceIcon() && *heat::vehicleIcon());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(body(tgprofile::policeRecord(i)), before[i]) << i;
  EXPECT_EQ(notices().size(), shown);
}

TEST_F(Heat, AnIconChangeDuringTheSearchStartsNoSecondOne) {
  const int levels[] = {2};
  tgprofile::startChase(levels, 1);
  // Both changes are made in one call with no job run between them, so the second arrives while
  // the first search is still queued.
  onGame([] {
    heat::applyIcons();
    EXPECT_TRUE(heat::busy());
    EXPECT_EQ(heat::levelText(), "...");
    *heat::clothingIcon() = false;
    heat::applyIcons();
    EXPECT_EQ(jobs::queued(), 1u) << "one search";
  });
  runJobs();
  EXPECT_FALSE(heat::busy());
  // The search was queued with the clothing icon on. The word is 0 because the icons are read when
  // the search ends, not when it starts.
  EXPECT_EQ(word(tgprofile::policeRecord(0), 48), 0u) << "the change applied when the search ended";
  EXPECT_EQ(lastNotice(), "Clothing icon off, appearance icon on, vehicle icon on (1 police record)");
}

TEST_F(Heat, NoChaseSwitchesTheIconsBackOn) {
  // No chase was started. The clothing icon goes off at once, before the queued search has run,
  // and the search that finds nothing switches all three on again.
  onGame([] { heat::clearIdentification(); });
  EXPECT_FALSE(*heat::clothingIcon());
  runJobs();
  EXPECT_EQ(lastNotice(), "No heat: the icons only show while the police are searching");
  EXPECT_TRUE(*heat::clothingIcon() && *heat::appearanceIcon() && *heat::vehicleIcon());
  EXPECT_EQ(heat::levelText(), "-");
}

TEST_F(Heat, ARecordCountsOnceAcrossSearches) {
  const int levels[] = {1, 2};
  tgprofile::startChase(levels, 2);
  for (int round = 0; round < 3; ++round) {
    std::vector<uintptr_t> found;
    // Each round starts with an empty list, so a count above 2 would mean that a search took
    // something an earlier one left in memory for a record.
    onGame([&] { heat::search(&found, 32); });
    EXPECT_EQ(found.size(), 2u) << "round " << round;
  }
}

TEST_F(Heat, TheSearchEndEmptiesTheKeptList) {
  const int levels[] = {4};
  tgprofile::startChase(levels, 1);
  *heat::appearanceIcon() = false;
  onGame([] { heat::applyIcons(); });
  runJobs();
  ASSERT_EQ(heat::kept().size(), 1u);
  tgprofile::endSearch();
  // The tick is what notices that the police search is over: it drops the kept records and
  // switches the appearance icon back on.
  onGame([] { heat::tick(5000.0); });
  EXPECT_TRUE(heat::kept().empty());
  EXPECT_TRUE(*heat::appearanceIcon());
}

TEST_F(Heat, OtherBuildRefuses) {
  profilegame::useBuild(0x5E0A1B2C);
  // Both results start at values the refusal does not give, so -1 and 0 must have been written by
  // clearRecords.
  int top = 9;
  int n = 0;
  onGame([&] { n = heat::clearRecords(&top); });
  EXPECT_EQ(n, -1);
  EXPECT_EQ(top, 0);
  onGame([] { heat::clearHeat(); });
  EXPECT_EQ(lastNotice(), "Heat: needs game build 1.0.2.1");
}
}  // namespace
