// The holiday banner's layers. Every placement is a fixed function of an
// index and the stepped time t, so the scene has no state per flake and t = 0
// holds it still.
#include "ui/holiday.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/clock.h"
#include "core/log.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"
#include "ui/theme.h"

namespace ui {

double (*holidayClock)() = util::now;

namespace {
const char* const kNames[23] = {
    "flake_0",    "flake_1",    "flake_2",     "flake_3",     "dot",        "bulb_red",    "bulb_gold",  "bulb_green",
    "bulb_blue",  "bulb_white", "glow_red",    "glow_gold",   "glow_green", "glow_blue",   "glow_white", "bokeh_red",
    "bokeh_gold", "bokeh_green", "star",       "holly_left",  "holly_right", "snowcap",    "stripe"};

struct Spot {
  float x, y, size;
  int picture;
};
const Spot kBokeh[6] = {{0.10f, 0.55f, 0.70f, kBokehGold}, {0.33f, 0.35f, 0.55f, kBokehRed},
                        {0.52f, 0.62f, 0.62f, kBokehGreen}, {0.70f, 0.38f, 0.50f, kBokehGold},
                        {0.90f, 0.55f, 0.66f, kBokehRed},   {0.20f, 0.30f, 0.40f, kBokehGreen}};
const Spot kStars[8] = {{0.05f, 0.35f, 0.14f, kStar}, {0.16f, 0.18f, 0.10f, kStar}, {0.24f, 0.52f, 0.08f, kStar},
                        {0.38f, 0.20f, 0.09f, kStar}, {0.63f, 0.16f, 0.10f, kStar}, {0.77f, 0.55f, 0.08f, kStar},
                        {0.86f, 0.22f, 0.13f, kStar}, {0.97f, 0.42f, 0.09f, kStar}};

HolidayPictures g_pictures;
float g_x0 = 0, g_y0 = 0, g_w = 0, g_bh = 0;

float ratio() { return drawH() / drawW(); }  // H / W
float fract(float v) { return v - std::floor(v); }
int positiveMod(long long v, int m) { return int(((v % m) + m) % m); }
}  // namespace

bool holidayOn() { return chosenTheme == kHolidayTheme; }
bool snowingOn() { return (holidayOn() || currentTheme().snow) && snow2; }

const HolidayPictures& holidayPictures() {
  if (g_pictures.tried) return g_pictures;
  g_pictures.tried = true;
  int missing = 0;
  for (int i = 0; i < 23; ++i) {
    g_pictures.tex[i] = loadPicture(std::string("xmas\\") + kNames[i] + ".png");
    if (g_pictures.tex[i] < 0) ++missing;
  }
  g_pictures.allLoaded = missing == 0;
  if (missing == 0)
    util::log("xmas: the holiday banner's pictures loaded");
  else
    util::log("xmas: %d picture(s) missing from Lumicade\\xmas: plain snow", missing);
  return g_pictures;
}

double animTime(bool on) { return on ? std::floor(holidayClock() * 20.0) / 20.0 : 0.0; }

void setBannerRect(float x, float y, float w, float h) {
  g_x0 = x;
  g_y0 = y;
  g_w = w;
  g_bh = h;
}

float hash01(float n) { return fract(std::sin(n * 12.9898f) * 43758.547f); }

void drawBannerPicture(int32_t texture, float cx, float cy, float size, float aspect, float alpha) {
  if (alpha <= 0.004f) return;
  const float pw = size * aspect * ratio();
  float left = cx - pw / 2, top = cy - size / 2;
  left = std::max(g_x0, std::min(left, g_x0 + g_w - pw));
  top = std::max(g_y0, std::min(top, g_y0 + g_bh - size));
  drawPicture(texture, left, top, pw, size, std::min(alpha, 1.0f));
}

void drawBokehAndStars() {
  const float t = (float)animTime(snowingOn());
  const HolidayPictures& p = holidayPictures();
  for (int i = 0; i < 6; ++i) {
    const Spot& b = kBokeh[i];
    const float x = (0.02f * std::sin(1.7f * i + 0.11f * t) + b.x) * g_w + g_x0;
    const float y = (0.05f * std::sin(i + 0.07f * t) + b.y) * g_bh + g_y0;
    const float alpha = 0.07f * std::sin(2.1f * i + 0.35f * t) + 0.17f;
    drawBannerPicture(p.tex[b.picture], x, y, b.size * g_bh, 1, alpha);
  }
  for (int k = 0; k < 8; ++k) {
    const Spot& s = kStars[k];
    const float n = 200.0f + k;
    const float speed = (1.3f * hash01(n + 100) + 0.9f) * t;
    const float sv = std::max(0.0f, std::sin(speed + 6.28f * hash01(n)));
    const float alpha = t != 0 ? 0.82f * sv * sv * sv + 0.18f : 0.6f;
    const float size = s.size * g_bh * (0.2f * sv + 0.8f);
    drawBannerPicture(p.tex[kStar], s.x * g_w + g_x0, s.y * g_bh + g_y0, size, 1, alpha);
  }
}

float bulbBrightness(int l, double t) {
  if (t == 0) return 0.85f;
  const int pattern = positiveMod((long long)(t / 7), 3);
  if (pattern == 0) return hash01(float(13 * l + 7 * (long long)(2.5 * t))) > 0.35f ? 1.0f : 0.15f;
  if (pattern == 1) return positiveMod(l - (long long)(6 * t) + 100, 3) == 0 ? 1.0f : 0.2f;
  return 0.45f * std::sin(0.5f * l + 2.2f * (float)t) + 0.55f;
}

void drawLights() {
  const double t = animTime(snowingOn());
  const HolidayPictures& p = holidayPictures();
  const float g = std::max(pxToY(1.6f), 0.0012f * g_bh), b = 0.17f * g_bh;
  const float starts[2] = {0.045f, 0.775f};
  auto at = [&](float a, float e, float* x, float* y) {
    *x = (a + 0.18f * e) * g_w + g_x0;
    *y = (1.2f * e * (1 - e) + 0.17f) * g_bh + g_y0;
  };
  for (float a : starts)
    for (int j = 0; j <= 26; ++j) {
      float x, y;
      at(a, j / 26.0f, &x, &y);
      drawRect(x - pxToX(1), y - g / 2, pxToX(2), g, 0x0E3A1CE6u);
    }
  for (int garland = 0; garland < 2; ++garland)
    for (int j = 0; j < 5; ++j) {
      const int l = garland * 5 + j;
      float x, y;
      at(starts[garland], (j + 0.5f) / 5, &x, &y);
      const float L = bulbBrightness(l, t);
      drawBannerPicture(p.tex[kGlow0 + l % 5], x, y + 0.62f * b, 0.46f * g_bh, 1, 0.95f * L);
      drawBannerPicture(p.tex[kBulb0 + l % 5], x, y + 0.5f * b, b, 0.6363636f, 0.45f * L + 0.55f);
    }
  drawBannerPicture(p.tex[kHollyLeft], g_x0, g_y0 + 0.22f * g_bh, 0.44f * g_bh, 1.5f, 1);
  drawBannerPicture(p.tex[kHollyRight], g_x0 + g_w, g_y0 + 0.22f * g_bh, 0.44f * g_bh, 1.5f, 1);
}

void drawPictureSnow(bool foreground) {
  const float t = (float)animTime(snowingOn());
  if (t == 0) return;
  const HolidayPictures& p = holidayPictures();
  const int n = foreground ? 9 : 24;
  for (int f = 0; f < n; ++f) {
    const float i = float(foreground ? 100 + f : f), l = float(foreground ? 301 + 3 * f : 1 + 3 * f),
                m = float(foreground ? 702 + 7 * f : 2 + 7 * f), o = float(foreground ? 503 + 5 * f : 3 + 5 * f);
    const float speed = foreground ? 0.12f * hash01(l) + 0.2f : 0.08f * hash01(l) + 0.07f;
    const float E = fract(speed * t + hash01(i));
    const float sway = foreground ? 0.035f : 0.02f;
    const float X = fract(hash01(m) + sway * std::sin((0.8f * hash01(i) + 0.6f) * t + i));
    const float M = E < 0.12f ? E / 0.12f : E > 0.88f ? (1 - E) / 0.12f : 1.0f;
    if (!foreground) {
      drawBannerPicture(p.tex[kDot], X * g_w + g_x0, E * g_bh + g_y0, (0.03f * hash01(o) + 0.035f) * g_bh, 1,
                        0.65f * M);
      continue;
    }
    const float s = (0.06f * hash01(o) + 0.1f) * g_bh;
    const int turn = positiveMod((long long)((2 * hash01(i + 9) + 3) * t + i), 4);
    drawBannerPicture(p.tex[kFlake0 + turn], X * g_w + g_x0, (g_bh - s) * E + s / 2 + g_y0, s, 1, 0.88f * M);
  }
}

void drawPlainSnow(int count, int alpha) {
  const float t = (float)(std::floor(holidayClock() * 20.0) / 20.0);
  for (int i = 0; i < count; ++i) {
    const float E = fract((0.16f * hash01(float(1 + 3 * i)) + 0.1f) * t + hash01(float(i)));
    const float X = fract(hash01(float(2 + 7 * i)) + 0.025f * std::sin((0.9f * hash01(float(i)) + 0.8f) * t + i));
    const float z = hash01(float(3 + 5 * i)) > 0.75f ? 3.0f : 2.0f;
    const float N = E < 0.15f ? E / 0.15f : E > 0.85f ? (1 - E) / 0.15f : 1.0f;
    drawRect(X * g_w + g_x0, E * (g_bh - pxToY(z)) + g_y0, pxToX(z), pxToY(z),
             0xFFFFFF00u | uint32_t(std::max(0.0f, alpha * N)));
  }
}

void drawSnowCapAndStripe() {
  const HolidayPictures& p = holidayPictures();
  drawPicture(p.tex[kSnowcap], g_x0, g_y0, g_w, 0.21f * g_bh, 1);
  const float s = std::max(0.035f * g_bh, pxToY(3));
  const long n = std::max(1L, std::lround(g_w / (s * 42.666668f * ratio())));
  const float tile = g_w / float(n);
  for (long i = 0; i < n; ++i) drawPicture(p.tex[kStripe], g_x0 + tile * float(i), g_y0 + g_bh - s, tile, s, 1);
}

void drawSnowLedge() {
  drawRect(g_x0, g_y0, g_w, pxToY(3), 0xF4F8FFF0u);
  const int n = std::max(6, int(g_w / pxToX(26)));
  for (int i = 0; i < n; ++i) {
    const float lw = pxToX(22 * hash01(float(i + 40)) + 10), lh = pxToY(3 * hash01(float(i + 80)) + 1);
    const float left = g_x0 + (g_w - lw) * float(i) / float(n - 1), top = g_y0 + pxToY(3);
    drawRect(left, top, lw, lh, 0xE8F0FFD8u);
    drawRect(left + 0.2f * lw, top + lh, 0.6f * lw, pxToY(1), 0xE8F0FF70u);
  }
}

void resetHolidayForTest() {
  g_pictures = HolidayPictures{};
  holidayClock = util::now;
}

}  // namespace ui
