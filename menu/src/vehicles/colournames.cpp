// Greys by lightness alone; other colours by hue, with lightness words and
// "Muted" for weak saturation.
#include "vehicles/colournames.h"

#include <cmath>

namespace modshop {
namespace {
// A row names the hues from the row before it up to, but not including, its own limit in degrees.
struct HueRow {
  float below;
  const char* name;
};
// The limits must rise, as the first one above the hue wins: 200 passes Cyan's 195 and stops at
// Sky Blue's 215. Red needs two rows because it lies on both sides of 0.
const HueRow kHues[] = {{12, "Red"},       {40, "Orange"},  {52, "Gold"},    {68, "Yellow"}, {90, "Lime"},
                        {150, "Green"},    {175, "Teal"},   {195, "Cyan"},   {215, "Sky Blue"}, {245, "Blue"},
                        {270, "Indigo"},   {290, "Purple"}, {320, "Magenta"}, {345, "Pink"},  {361, "Red"}};
}  // namespace

std::string colourWords(int r, int g, int b) {
  const float R = (float)r / 255.0f, G = (float)g / 255.0f, B = (float)b / 255.0f;
  const float max = std::fmax(R, std::fmax(G, B)), min = std::fmin(R, std::fmin(G, B));
  const float d = max - min, L = (max + min) * 0.5f;
  const float S = d < 0.0001f ? 0.0f : d / (1.0f - std::fabs(2.0f * L - 1.0f));
  // Near white the divisor of S is tiny and inflates it: 250, 240, 240 has S 0.5 but d only 0.04,
  // so the test on d still makes it White.
  if (d < 0.0001f || S < 0.12f || d < 0.06f) {
    if (L < 0.08f) return "Black";
    if (L > 0.92f) return "White";
    if (L < 0.3f) return "Dark Grey";
    if (L > 0.62f) return "Silver";
    return "Grey";
  }
  float h;
  if (max == R)
    h = std::fmod((G - B) / d, 6.0f);
  else if (max == G)
    h = (B - R) / d + 2.0f;
  else
    h = (R - G) / d + 4.0f;
  float degrees = h * 60.0f;
  // A red with more blue than green comes out negative: 255, 0, 128 gives about -30, which becomes
  // 330 and so Pink.
  if (degrees < 0) degrees += 360.0f;
  std::string base = "Red";
  for (const HueRow& row : kHues)
    if (row.below > degrees) {
      base = row.name;
      break;
    }
  std::string name;
  if (base == "Orange" && L < 0.35f)
    name = "Brown";
  else if (base == "Red" && L > 0.7f)
    name = "Pink";
  else if (L < 0.35f)
    name = "Dark " + base;
  else if (L > 0.75f)
    name = "Pale " + base;
  else if (L > 0.6f)
    name = "Light " + base;
  else
    name = base;
  if (S < 0.3f && L >= 0.35f && L <= 0.75f) name = "Muted " + name;
  return name;
}
}  // namespace modshop
