// Tracker removal's preset tables: the menu's copy against the stand-in's,
// entry by entry, and the form both keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "menu/src/vehicles/trackertables.h"
#include "testgame/joaat.h"
#include "testgame/trackertables.h"

namespace {
template <size_t N>
void sameList(const uint32_t* menu, size_t count, const uint32_t (&game)[N], const char* what) {
  ASSERT_EQ(count, N) << what;
  for (size_t i = 0; i < N; ++i) EXPECT_EQ(menu[i], game[i]) << what << " entry " << i;
}

TEST(TrackerTables, TheMenusTablesMatchTheStandIns) {
  size_t n = 0;
  const uint32_t* tracker = trackers::trackerPresets(&n);
  sameList(tracker, n, tgtrackers::kTrackerPresets, "tracker presets");
  const uint32_t* free = trackers::trackerFreePresets(&n);
  sameList(free, n, tgtrackers::kTrackerFreePresets, "tracker-free presets");
  const trackers::ModelPreset* byModel = trackers::trackerFreeByModel(&n);
  const size_t game = sizeof tgtrackers::kByModel / sizeof tgtrackers::kByModel[0];
  ASSERT_EQ(n, game);
  for (size_t i = 0; i < game; ++i) {
    EXPECT_EQ(byModel[i].model, tgtrackers::kByModel[i].model) << "entry " << i;
    EXPECT_EQ(byModel[i].preset, tgtrackers::kByModel[i].preset) << "entry " << i;
  }
}

TEST(TrackerTables, SortedApartAndGroupedByModel) {
  size_t nt = 0, nf = 0, nm = 0;
  const uint32_t* tracker = trackers::trackerPresets(&nt);
  const uint32_t* free = trackers::trackerFreePresets(&nf);
  const trackers::ModelPreset* byModel = trackers::trackerFreeByModel(&nm);
  EXPECT_TRUE(std::is_sorted(tracker, tracker + nt));
  EXPECT_TRUE(std::is_sorted(free, free + nf));
  EXPECT_EQ(std::adjacent_find(tracker, tracker + nt), tracker + nt);
  EXPECT_EQ(std::adjacent_find(free, free + nf), free + nf);
  for (size_t i = 0; i < nt; ++i) EXPECT_FALSE(std::binary_search(free, free + nf, tracker[i])) << i;
  std::set<uint32_t> done;
  for (size_t i = 0; i < nm; ++i) {
    EXPECT_TRUE(std::binary_search(free, free + nf, byModel[i].preset)) << "entry " << i;
    if (i && byModel[i].model != byModel[i - 1].model) {
      EXPECT_FALSE(done.count(byModel[i].model)) << "model of entry " << i << " not grouped";
      done.insert(byModel[i - 1].model);
    }
  }
  // Its models are the stand-in's kit models by the name the menu hashes.
  const std::set<uint32_t> kitModels = {tghash::joaat("emerus"), tghash::joaat("buffalo"),
                                        tghash::joaat("0x0000000000002222")};
  for (size_t i = 0; i < nm; ++i) EXPECT_TRUE(kitModels.count(byModel[i].model)) << "entry " << i;
}
}  // namespace
