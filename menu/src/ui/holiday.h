// The holiday banner: lights, stars, garlands, holly, snow cap and candy
// stripe from the 23 pictures of the data folder's xmas folder, falling snow,
// and the plain snow and ledge drawn from rectangles without them.
#pragma once

#include <cstdint>

namespace ui {

struct HolidayPictures {
  int32_t tex[23];
  bool allLoaded = false;
  bool tried = false;
};
enum : int {
  kFlake0 = 0, kDot = 4, kBulb0 = 5, kGlow0 = 10, kBokehRed = 15, kBokehGold = 16, kBokehGreen = 17, kStar = 18,
  kHollyLeft = 19, kHollyRight = 20, kSnowcap = 21, kStripe = 22
};

// The frame's switches: the built-in holiday theme, and snow falling.
bool holidayOn();
bool snowingOn();

const HolidayPictures& holidayPictures();
// t: the time in steps of 0.05 s while on, else 0.
double animTime(bool on);
// The clock the animation reads (util::now; tests put their own).
extern double (*holidayClock)();

// The banner rectangle of the frame, set by the banner block.
void setBannerRect(float x, float y, float w, float h);

float hash01(float n);
void drawBannerPicture(int32_t texture, float cx, float cy, float size, float aspect, float alpha);
void drawBokehAndStars();
void drawPictureSnow(bool foreground);
void drawPlainSnow(int count, int alpha);
void drawLights();
void drawSnowCapAndStripe();
void drawSnowLedge();
// Brightness of bulb l at time t (0.85 when still).
float bulbBrightness(int l, double t);

void resetHolidayForTest();

}  // namespace ui
