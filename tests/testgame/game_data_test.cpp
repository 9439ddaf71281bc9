// The menu's copies of game data against the stand-in's own, entry by entry:
// a wrong entry on either side fails here.
#include <gtest/gtest.h>

#include <cstring>

#include "menu/src/peds/catalogue_synthetic.h"
#include "menu/src/player/weathertable.h"
#include "testgame/pedmodels.h"
#include "testgame/weathertypes.h"

TEST(GameData, WeatherTypesMatchTheStandIns) {
  const size_t game = sizeof tgweather::kGameTypes / sizeof tgweather::kGameTypes[0];
  ASSERT_EQ((size_t)weather::kTypeCount, game);
  for (size_t i = 0; i < game; ++i)
    EXPECT_STREQ(weather::kTypes[i].name, tgweather::kGameTypes[i]) << "entry " << i;
}

TEST(GameData, SyntheticPedsMatchTheStandIns) {
  const size_t menu = sizeof catalogue::kSyntheticPeds / sizeof catalogue::kSyntheticPeds[0];
  const size_t game = sizeof pedscombat::kGamePeds / sizeof pedscombat::kGamePeds[0];
  ASSERT_EQ(menu, game);
  for (size_t i = 0; i < game; ++i) {
    const catalogue::SyntheticPed& m = catalogue::kSyntheticPeds[i];
    const pedscombat::GamePed& g = pedscombat::kGamePeds[i];
    EXPECT_STREQ(m.name, g.name) << "entry " << i;
    EXPECT_EQ(m.police, g.police) << m.name;
    EXPECT_EQ(m.animal, g.animal) << m.name;
  }
}
