// The banner block: gradient, theme picture, holiday layers, lines, the logo
// or the drawn wordmark, the version coloured by the update check and the
// site text.
#include "ui/banner.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "core/process.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/site.h"
#include "core/updates.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"
#include "ui/holiday.h"
#include "ui/theme.h"

namespace ui {

namespace {
// Draws the banner from back to front each time drawBanner is called: background, snow and holiday
// layers, logo, corner texts, then the layers that lie over them. Positions and sizes are
// fractions of the screen, and the pxTo helpers turn pixel distances into them. The state kept
// here is the outcome of the one attempt at banner.png, which bannerPicture makes on first use and
// drawLogo reads.
bool g_bannerTried = false;
int32_t g_banner = -1;
float g_bannerAspect = 1;

// Width and height of a PNG from its header (bytes 16 to 23, big-endian).
bool pngSize(const std::wstring& path, uint32_t* w, uint32_t* h) {
  // The wide-character open lets the data folder's path hold characters outside the system code
  // page.
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  unsigned char b[24];
  const size_t n = fread(b, 1, sizeof b, f);
  fclose(f);
  // A file shorter than 24 bytes leaves w and h untouched, so the caller must test the result
  // first. The PNG signature is not checked.
  if (n < sizeof b) return false;
  *w = uint32_t(b[16]) << 24 | uint32_t(b[17]) << 16 | uint32_t(b[18]) << 8 | b[19];
  *h = uint32_t(b[20]) << 24 | uint32_t(b[21]) << 16 | uint32_t(b[22]) << 8 | b[23];
  return true;
}

void drawLogo(float x, float y, float w, float bh, const ThemeValues& t) {
  int32_t picture = -1;
  float aspect = 1;
  if (showLogo) {
    if (t.logo_image >= 0) {
      picture = t.logo_image;
      // The comma expression runs bannerPicture first so that g_bannerAspect is filled in, then
      // uses it for a theme logo without an aspect of its own.
      aspect = t.logo_aspect > 0 ? t.logo_aspect : (bannerPicture(), g_bannerAspect);
    } else {
      picture = bannerPicture();
      aspect = g_bannerAspect;
    }
  }
  // Heights are fractions of the screen height and widths of its width, so an aspect needs this
  // factor. At 1920x1080 it is 0.5625: a logo 0.1 high with aspect 2 becomes 0.1125 wide.
  const float ratio = drawH() / drawW();
  if (picture >= 0) {
    float h = bh * 0.7f * t.logo_scale;
    float pw = h * aspect * ratio;
    // A wide logo is held to 80% of the banner, and its height is worked out again from the new
    // width to keep the proportions.
    if (pw > 0.8f * w) {
      pw = 0.8f * w;
      h = pw / (aspect * ratio);
    }
    drawPicture(picture, snapX(x + (w - pw) / 2), snapY(y + (bh - h) * 0.45f), pw, h, 1);
    return;
  }
  const float cx = x + w / 2, cy = y + 0.46f * bh;
  drawText("LUMICADE", cx + pxToX(3), cy + pxToY(3), 0.044f, withAlpha(accent2Color(), 0xB0), 1);
  drawText("LUMICADE", cx, cy, 0.044f, accentColor(), 1);
}

void drawVersion(float x, float y, float w, float bh, const ThemeValues& t) {
  const std::string text = std::string("v") + app::kVersion;
  const uint32_t result = updates::shownResult();
  const float vx = x + w - pxToX(12), vy = y + bh - pxToY(17), size = t.text_footer - 0.001f;
  // Any result other than the two tested below keeps this dim colour and gets no shadow.
  uint32_t colour = withAlpha(t.text_dim, 0xC0);
  if (result == updates::kCurrent) colour = 0x5BE38AFFu;
  if (result == updates::kUpdateOut) colour = 0xFF5468FFu;
  if (result == updates::kCurrent || result == updates::kUpdateOut)
    drawText(text, vx + pxToX(1), vy + pxToY(1), size, 0x00000090u, 2);
  drawText(text, vx, vy, size, colour, 2);
}

void drawSite(float x, float y, float bh, const ThemeValues& t) {
  const float sx = snapX(x + pxToX(12)), sy = snapY(y + bh - pxToY(17)), size = t.text_footer - 0.001f;
  const std::string site = app::kSite;
  // The passes must stay in this order: shadow, four glow copies one pixel to each side, then the
  // solid text that covers their middle.
  drawText(site, sx + pxToX(1), sy + pxToY(1), size, 0x000000B0u, 0);
  const uint32_t glow = withAlpha(accentColor(), 0x4A);
  drawText(site, sx - pxToX(1), sy, size, glow, 0);
  drawText(site, sx + pxToX(1), sy, size, glow, 0);
  drawText(site, sx, sy - pxToY(1), size, glow, 0);
  drawText(site, sx, sy + pxToY(1), size, glow, 0);
  drawText(site, sx, sy, size, withAlpha(lerpColor(accentColor(), 0xFFFFFFFFu, 0.35f), 0xFF), 0);
  // Painted again in white from the same start, so it only covers the right letters while kSite
  // begins with this very word.
  drawText("lumicade", sx, sy, size, 0xFFFFFFFFu, 0);
}
}  // namespace

int32_t bannerPicture() {
  if (g_bannerTried) return g_banner;
  // Set before loading, so a missing picture is not looked for again on every frame.
  g_bannerTried = true;
  g_banner = loadPicture("banner.png");
  uint32_t w = 0, h = 0;
  // A picture whose header gives no usable size counts as missing, even if loadPicture returned a
  // handle. The zero test also guards the division below.
  if (!pngSize(util::dataFolder() + L"banner.png", &w, &h) || w == 0 || h == 0)
    g_banner = -1;
  else
    g_bannerAspect = float(w) / float(h);
  if (g_banner >= 0)
    util::log("banner.png loaded");
  else
    util::log("Lumicade\\banner.png not found: drawing the wordmark");
  return g_banner;
}

// Stays 1 until bannerPicture has run and found a size.
float bannerAspect() { return g_bannerAspect; }

void drawBanner(float x, float y, float w) {
  const ThemeValues& t = currentTheme();
  const float bh = t.banner_height;
  const bool holiday = holidayOn(), snowing = snowingOn();
  // Comes before the snow and holiday calls, which are given no position of their own.
  setBannerRect(x, y, w, bh);
  bool pictures = false;
  if (holiday || snowing) pictures = holidayPictures().allLoaded;
  const bool holidayPics = holiday && pictures, snowPics = snowing && pictures;

  if (holiday)
    drawVerticalGradient(x, y, w, bh, 0x7A1426FFu, 0x0D2617FFu);
  else
    drawVerticalGradient(x, y, w, bh, t.banner_top, t.banner_bottom);
  if (t.banner_image >= 0) drawPicture(t.banner_image, x, y, w, bh, t.banner_image_opacity);
  if (holidayPics) drawBokehAndStars();
  if (snowPics)
    drawPictureSnow(false);
  else if (snowing)
    drawPlainSnow(34, 200);
  if (t.banner_lines) {
    const uint32_t a2 = accent2Color();
    drawRect(x, y + bh - pxToY(7), w, pxToY(1), withAlpha(a2, 0x34));
    drawRect(x, y + bh - pxToY(13), w, pxToY(1), withAlpha(a2, 0x24));
    drawRect(x, y + bh - pxToY(19), w, pxToY(1), withAlpha(a2, 0x14));
  }
  drawGradient(x, y, w, pxToY(2), accentColor(), accent2Color());
  drawLogo(x, y, w, bh, t);
  if (t.show_version) drawVersion(x, y, w, bh, t);
  if (t.show_site) drawSite(x, y, bh, t);

  if (holidayPics) drawLights();
  if (snowPics) drawPictureSnow(true);
  if (holidayPics) {
    // Takes the place of the snow cap and the lower accent line, hence the early return.
    drawSnowCapAndStripe();
    return;
  }
  if (snowPics)
    drawPicture(holidayPictures().tex[kSnowcap], x, y, w, 0.21f * bh, 1);
  else if (snowing)
    drawSnowLedge();
  drawGradient(x, y + bh - pxToY(2), w, pxToY(2), accentColor(), accent2Color());
}

void resetBannerForTest() {
  g_bannerTried = false;
  g_banner = -1;
  g_bannerAspect = 1;
}

}  // namespace ui
