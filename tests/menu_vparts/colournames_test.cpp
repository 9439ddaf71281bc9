// Colour names in 32-bit floats: the bounds of the hue, grey and lightness
// rules, and random colours against Python's colorsys (colour_cases.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "vehicles/colournames.h"

namespace {
TEST(ColourNames, GreysLightnessWordsAndBounds) {
  struct Case {
    int r, g, b;
    const char* name;
  } cases[] = {
      {0, 0, 0, "Black"},
      {255, 255, 255, "White"},
      {128, 128, 128, "Grey"},
      {200, 200, 200, "Silver"},
      {60, 60, 60, "Dark Grey"},
      {20, 20, 20, "Black"},
      {240, 240, 240, "White"},
      {255, 0, 0, "Red"},
      {255, 128, 128, "Pink"},  // Red above 0.7 before Pale
      {128, 64, 0, "Brown"},
      {255, 128, 0, "Orange"},
      {0, 0, 128, "Dark Blue"},
      {160, 200, 230, "Pale Sky Blue"},
      {100, 149, 237, "Light Blue"},
      {140, 160, 180, "Muted Light Sky Blue"},
      {120, 140, 160, "Muted Sky Blue"},
      {255, 51, 0, "Orange"},  // exactly 12 degrees: the Red row's bound is not above it
      {255, 50, 0, "Red"},
      {255, 0, 60, "Red"},     // above 345 degrees: the last row
      {255, 0, 128, "Pink"},
      {100, 100, 110, "Grey"},  // d below 0.06
      {0, 255, 0, "Green"},
      {0, 0, 255, "Blue"},
      {255, 255, 0, "Yellow"},
      {128, 0, 0, "Dark Red"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(modshop::colourWords(c.r, c.g, c.b), c.name) << c.r << " " << c.g << " " << c.b;
}

TEST(ColourNames, RandomColoursNameAsColorsysWorksThemOut) {
  FILE* f = fopen(COLOUR_CASES, "r");
  ASSERT_TRUE(f) << COLOUR_CASES;
  char line[128];
  int n = 0;
  while (fgets(line, sizeof line, f)) {
    if (line[0] == '#') continue;
    int r, g, b, used = 0;
    ASSERT_EQ(sscanf(line, "%d %d %d %n", &r, &g, &b, &used), 3) << line;
    std::string want = line + used;
    while (!want.empty() && (want.back() == '\n' || want.back() == '\r')) want.pop_back();
    EXPECT_EQ(modshop::colourWords(r, g, b), want) << r << " " << g << " " << b;
    ++n;
  }
  fclose(f);
  EXPECT_EQ(n, 1000);
}
}  // namespace
