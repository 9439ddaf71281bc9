// Cards: the provider registry, the card memory with the entrance, the
// card's place beside the menu and its chips.
#include "ui/card.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/clock.h"
#include "core/i18n.h"
#include "ui/banner.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"
#include "ui/textmetrics.h"
#include "ui/theme.h"

namespace ui {

namespace {
// Shows a card beside the menu for the selected row. Each frame drawCard asks cardForFrame for the
// content, which finds the provider by the kind of the row's thing, then cardPlace for the
// position, and paints picture, chips and title in layers. The last card's id, texture and start
// time are shared between frames and drive the entrance animation. Providers have to be registered
// before their kind can show a card.
std::map<std::string, CardProvider> g_providers;
std::string g_lastId;
int32_t g_lastTexture = -1;
double g_shownAt = 0.0;
double (*g_clock)() = util::now;

// Once forgotten, the next card counts as new and plays its entrance again, even if it is the one
// shown before: an id holds at least the "|" and so never equals the empty string.
void forget() {
  g_lastId.clear();
  g_lastTexture = -1;
  g_shownAt = 0.0;
}
}  // namespace

// A second registration for the same kind replaces the first. An empty function is accepted here
// but treated by cardForFrame as no provider.
void registerCard(const std::string& kind, CardProvider provider) { g_providers[kind] = std::move(provider); }

// On false, out may already be partly overwritten and must not be drawn. On true, its ease runs
// from 0 for a card that has just appeared to 1 when the entrance is over.
bool cardForFrame(const Menu& page, const NavEntry& entry, double now, CardFrame& out) {
  const Row* row = entry.selected >= 0 && entry.selected < (int32_t)page.rows.size()
                       ? &page.rows[(size_t)entry.selected]
                       : nullptr;
  const auto provider = row && row->thing ? g_providers.find(row->thing->kind) : g_providers.end();
  if (provider == g_providers.end() || !provider->second) {
    forget();
    return false;
  }
  // The provider may rebuild pages (the row with them): what is needed of
  // the row is copied first.
  const Thing thing = *row->thing;
  const std::string label = row->label;
  row = nullptr;
  out.card = Card{};
  // A copy, so the function being run stays alive even if the call changes g_providers.
  const CardProvider fill = provider->second;
  if (!fill(thing.key, out.card)) {
    forget();
    return false;
  }
  if (out.card.title.empty()) out.card.title = label;
  out.id = thing.kind + "|" + thing.key;
  // While the same card reloads, its last picture stays up. Without this the texture would change
  // to none and back, restarting the entrance each time.
  if (out.card.loading && out.id == g_lastId && g_lastTexture >= 0) out.card.texture = g_lastTexture;
  if (out.id != g_lastId) {
    g_lastId = out.id;
    g_lastTexture = out.card.texture;
    g_shownAt = now;
  } else if (out.card.texture != g_lastTexture) {
    // A new picture on the same card, such as one that has finished loading, also starts the
    // entrance over.
    g_lastTexture = out.card.texture;
    g_shownAt = now;
  }
  const double t = std::min((now - g_shownAt) / 0.2, 1.0);
  // Fast at first, then slowing: 0.1 s into the 0.2 s, t is 0.5 and the ease already 1 - 0.5^3 =
  // 0.875. The lower bound covers a clock that reads earlier than g_shownAt.
  out.ease = (float)(1.0 - std::pow(1.0 - std::max(t, 0.0), 3.0));
  return true;
}

CardPlace cardPlace(float menuX, float menuWidth, float menuTop, float aspect, float ease, float borderPx,
                    float bannerH, float W, float H) {
  CardPlace p;
  p.width = menuWidth * 1.04f;
  const float gap = (borderPx + 14.0f) / W;
  p.left = menuX + menuWidth + gap;
  // Right of the menu is preferred. With menuX 0.75, width 0.22 and a gap of 0.008 the card would
  // end near 1.21, so it moves to the left side and starts at about 0.51.
  if (p.left + p.width > 0.995f) p.left = menuX - gap - p.width;
  // Room on neither side: the side with more room, held on the screen.
  if (p.left < 0.0f) {
    const bool right = 1.0f - menuX - menuWidth >= menuX;
    // The inner maximum keeps the upper bound from falling below the lower one when the card is
    // wider than the screen, which std::clamp does not allow. The card may overlap the menu here.
    p.left = std::clamp(right ? menuX + menuWidth + gap : p.left, 0.0f, std::max(0.0f, 1.0f - p.width));
  }
  p.left = std::round(p.left * W) / W;
  // W / H turns a width fraction into a height fraction. Clamping the aspect also keeps a zero
  // from reaching the division.
  p.pictureHeight = p.width / std::clamp(aspect, 0.5f, 4.0f) * W / H;
  // The card starts 6 pixels low and rises into place as ease nears 1. The rounding below keeps it
  // on whole pixels.
  p.top = menuTop + bannerH + (1.0f - ease) * 6.0f / H;
  p.top = std::round(p.top * H) / H;
  return p;
}

std::vector<Chip> cardChips(const std::vector<std::string>& lines, float left, float cardW, float W,
                            const std::function<std::string(const std::string&, float)>& fit,
                            const std::function<float(const std::string&)>& width) {
  std::vector<Chip> chips;
  float x = left + 14.0f / W;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    Chip c{fit(line, 0.45f * cardW), x, 0.0f};
    c.width = width(c.text) + 16.0f / W;
    // Stops at the first chip that does not fit instead of trying shorter ones after it, so the
    // chips shown are always the leading lines. On a 400 pixel card with 116 pixel chips, three
    // end at 130, 252 and 374; a fourth would end at 496, past the limit of 386.
    if (x + c.width > left + cardW - 14.0f / W) break;
    chips.push_back(c);
    x += c.width + 6.0f / W;
  }
  return chips;
}

namespace {
void drawPictureArea(const Card& c, const CardPlace& p, const ThemeValues& t, double now) {
  const float left = p.left, top = p.top, w = p.width, h = p.pictureHeight;
  if (c.texture >= 0) {
    drawPicture(c.texture, left, top, w, h, 1.0f);
    return;
  }
  drawVerticalGradient(left, top, w, h, t.title_bar, t.panel);
  if (c.loading) {
    // A band crossing the card every 1.1 s, clipped to the card.
    const float band = 0.35f * w;
    // The band starts just outside the left edge and ends just past the right one, so it enters
    // and leaves without a jump.
    const float bx = left - band + (band + w) * (float)(std::fmod(now, 1.1) / 1.1);
    const float x0 = std::max(bx, left), x1 = std::min(bx + band, left + w);
    if (x1 > x0) {
      const uint32_t from = withAlpha(t.accent, 0), to = withAlpha(t.accent, 0x26);
      // The end colours are taken at the clipped positions; using from and to directly would
      // squeeze the whole gradient into the visible part at the edges.
      drawGradient(x0, top, x1 - x0, h, lerpColor(from, to, (x0 - bx) / band), lerpColor(from, to, (x1 - bx) / band));
    }
  } else if (!c.note.empty()) {
    const std::string note = fitText(c.note, w - pxToX(28), t.text_small);
    drawText(note, left + w / 2, top + 0.42f * h, t.text_small, t.text_dim, 1);
  }
}

void drawChips(const Card& c, const CardPlace& p, const ThemeValues& t) {
  const float size = t.text_small * 0.92f;
  // Measuring and drawing must use the same size, or the text would not match its chip.
  const auto chips = cardChips(
      c.lines, p.left, p.width, drawW(), [&](const std::string& s, float maxW) { return fitText(s, maxW, size); },
      [&](const std::string& s) { return textWidth(s, size); });
  const float y = p.top + pxToY(12), h = pxToY(19), middle = y + h / 2;
  for (size_t i = 0; i < chips.size(); ++i) {
    const Chip& chip = chips[i];
    if (i == 0) {
      drawGradient(chip.x, y, chip.width, h, withAlpha(t.accent, 0xEE), withAlpha(t.accent2, 0xEE));
      drawText(chip.text, chip.x + chip.width / 2, middle, size, 0xFFFFFFFF, 1);
    } else {
      drawRect(chip.x, y, chip.width, h, 0x06040CB8);
      drawRect(chip.x, y, pxToX(2), h, withAlpha(t.accent2, 0xD0));
      // The extra pixel centres the text in what the 2 pixel stripe leaves free.
      drawText(chip.text, chip.x + chip.width / 2 + pxToX(1), middle, size, t.text_dim, 1);
    }
  }
}

bool plainAscii(const std::string& s) {
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and pass
  // the test.
  for (unsigned char ch : s)
    if (ch >= 0x80) return false;
  return true;
}

// The title in page-title letters: shrunk to the width, or broken at the
// space that keeps the wider half narrowest when one line would be too small.
void drawLetterTitle(const std::string& title, float x, float y0, float maxW, float pictureHeight) {
  constexpr float kTracking = 0.1f;
  const float h = std::min(pxToY(38), 0.15f * pictureHeight);
  const float w = lettersWidth(title, h, kTracking);
  std::vector<std::string> lines{title};
  float height = h;
  if (w > maxW) {
    // Width is taken to grow in step with height. For h 38, w 600 and maxW 300 this gives 19,
    // below 0.62 of h; if the best break has a wider half of 320, two lines could be 35.6 high,
    // are capped at 31.2, and win.
    const float oneLine = h * maxW / w;
    float bestWider = -1.0f;
    size_t bestAt = std::string::npos;
    for (size_t at = title.find(' '); at != std::string::npos; at = title.find(' ', at + 1)) {
      const float wider = std::max(lettersWidth(title.substr(0, at), h, kTracking),
                                   lettersWidth(title.substr(at + 1), h, kTracking));
      if (bestAt == std::string::npos || wider < bestWider) bestWider = wider, bestAt = at;
    }
    const float twoLines = bestAt != std::string::npos && bestWider > 0
                               ? std::min(h * maxW / bestWider, 0.82f * h)
                               : 0.0f;
    if (oneLine < 0.62f * h && twoLines > oneLine) {
      lines = {title.substr(0, bestAt), title.substr(bestAt + 1)};
      height = twoLines;
    } else {
      height = oneLine;
    }
  }
  // Each further line lifts the start by 1.32 heights, so the last line keeps its distance from
  // the accent line below the title.
  float cy = y0 - pxToY(9) - 0.5f * height - (float)(lines.size() - 1) * 1.32f * height;
  for (const std::string& line : lines) {
    drawLetters(line, x, cy, height, 0, 1.0f, 0, kTracking);
    cy += 1.32f * height;
  }
}

void drawCardTitle(const Card& c, const CardPlace& p, const ThemeValues& t, float ease) {
  const std::string title = i18n::trUpper(c.title);
  const float maxW = p.width - pxToX(28) - pxToX(4);
  const float x = p.left + pxToX(14) + (1.0f - ease) * pxToX(10);
  const float y0 = p.top + p.pictureHeight - pxToY(12) - pxToY(6);
  // Tested after translation, since the translated title may hold letters that the original did
  // not.
  if (lettersReady() && plainAscii(title)) {
    drawLetterTitle(title, x, y0, maxW, p.pictureHeight);
  } else {
    const float size = std::min(0.15f * p.pictureHeight, t.text_title * 1.35f);
    drawTextShadowed(fitText(title, maxW, size), x, y0 - pxToY(9) - 0.55f * size, size, t.text_selected, 0);
  }
  drawGradient(x, y0, pxToX(44), pxToY(3), t.accent, t.accent2);
}
}  // namespace

void drawCard(const Menu& page, const NavEntry& entry, float menuX, float menuWidth, float menuTop) {
  const double now = g_clock();
  CardFrame frame;
  if (!cardForFrame(page, entry, now, frame)) return;
  const float opacity = drawOpacity();
  // Multiplied into the current opacity, so a card inside a fading menu fades with it. The old
  // value must be put back at the end, or later drawing would inherit the card's.
  setDrawOpacity(opacity * (0.25f + 0.75f * frame.ease));
  const ThemeValues& t = currentTheme();
  const Card& c = frame.card;
  // Theme sizes are fractions of the height, as the menu's own border and glow read them.
  const float borderPx = t.border_width * drawH(), glowPx = t.glow_size * drawH();
  const CardPlace p =
      cardPlace(menuX, menuWidth, menuTop, c.aspect, frame.ease, borderPx, t.banner_height, drawW(), drawH());
  const float left = p.left, top = p.top, w = p.width, h = p.pictureHeight;
  if (t.glow_size > 0 && (t.glow_color & 0xFF)) {
    // Four growing rectangles, largest first, each with a fifth of the glow's alpha. They overlap
    // most near the card, so the glow is strongest there and thins outwards.
    for (int n = 4; n >= 1; --n) {
      const float s = (float)n * glowPx * 0.25f;
      drawRect(left - pxToX(s), top - pxToY(s), w + 2 * pxToX(s), h + 2 * pxToY(s),
               withAlpha(t.glow_color, (t.glow_color & 0xFF) / 5));
    }
  }
  drawRect(left - pxToX(1), top - pxToY(1), w + pxToX(2), h + pxToY(2), 0x00000060);
  drawPictureArea(c, p, t, now);
  // Darkens the lower 58% of the picture so the title stays readable; it has to come after the
  // picture and before the title.
  drawVerticalGradient(left, top + 0.42f * h, w, 0.58f * h, 0x06040C00, 0x06040CF0);
  drawGradient(left, top, w, pxToY(2), t.accent, t.accent2);
  drawGradient(left, top + h - pxToY(2), w, pxToY(2), t.accent2, t.accent);
  drawChips(c, p, t);
  drawCardTitle(c, p, t, frame.ease);
  if (t.border_width > 0 && (t.border_color & 0xFF)) {
    const float bx = pxToX(borderPx), by = pxToY(borderPx);
    drawRect(left - bx, top - by, w + 2 * bx, by, t.border_color);
    drawRect(left - bx, top + h, w + 2 * bx, by, t.border_color);
    // The side strips leave out the corners, which the top and bottom strips already cover; a
    // translucent border would otherwise be darker there.
    drawRect(left - bx, top, bx, h, t.border_color);
    drawRect(left + w, top, bx, h, t.border_color);
  }
  setDrawOpacity(opacity);
}

// Drops the providers as well as the card memory, so no card shows until kinds are registered
// again.
void resetCards() {
  g_providers.clear();
  forget();
  g_clock = util::now;
}

void setCardClock(double (*now)()) { g_clock = now ? now : util::now; }

}  // namespace ui
