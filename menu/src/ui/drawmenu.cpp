// The open menu's frame: layout of the blocks top to bottom, the search bar,
// the rows area with its selection and scroll bar, the description panel,
// the footer hints, glow, border, card and the text-entry box.
#include "ui/drawmenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "services/favorites.h"
#include "ui/banner.h"
#include "ui/card.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/nav.h"
#include "ui/newtags.h"
#include "ui/textentry.h"
#include "ui/textmetrics.h"
#include "ui/theme.h"
#include "ui/tick.h"

namespace ui {

namespace {
// Draws the open menu as a column of blocks, with drawMenu passing a running y from the banner
// down to the footer. It first measures the description, because that height decides how far the
// whole column must move up. Position, height and theme flags are kept in g_frame, which the title
// bar, the entry box and noticeLook read, and whose height the next frame's glow uses. The wrapped
// description is kept in g_desc, so layoutDescription must run before drawDescription. Block
// heights are computed both in drawMenu and in the drawing functions, and the two must agree.
MenuFrame g_frame;

// The last wrapped description with the inputs it was wrapped for; layoutDescription wraps again
// when one of them changes.
struct DescriptionCache {
  std::string text;
  float width = -1.0f, room = -1.0f, size = 0.0f, scale = 0.0f;  // scale: textScale() of the lines
  std::vector<std::string> lines;
  bool valid = false;
} g_desc;

// On for the first 0.55 of each whole unit of the clock: 12.3 shows the caret, 12.7 hides it.
bool blinkOn() { return std::fmod(util::now(), 1.0) < 0.55; }
float px(float n) { return pxToX(n); }

// The menu's left edge: its setting, moved left as far as it takes to keep
// the whole menu and its border on the screen (Position X and Menu Width
// together may reach past the right edge).
float keptMenuX(const ThemeValues& t) {
  // border_width is a fraction of the window height, so it goes through pixels to become a
  // fraction of the width.
  const float border = t.border_width > 0 && (t.border_color & 0xFF) ? px(t.border_width * drawH()) : 0.0f;
  // With menuX 0.8, width 0.25 and a border of 0.005 the result is 0.745. A menu wider than the
  // screen starts at 0.
  return std::clamp(menuX, 0.0f, std::max(0.0f, 1.0f - menuWidth - border));
}
float py(float n) { return pxToY(n); }

}  // namespace

// The bar for a page that has a searchText pointer; drawMenu calls it only then, and the pointer
// is read without a test when no live entry is active. Its height must match the one drawMenu adds
// to y.
void drawSearchBar(const Menu& page, const TextEntryView& entry, float x, float w, float y) {
  const ThemeValues& t = themeValues();
  const float h = t.row_height + py(16);
  drawRect(x, y, w, h, t.breadcrumb);
  // The field's edges are snapped first, so the ring, fill and outline built from them stay
  // aligned to the pixel.
  const float L = snapX(x + px(12)), R = snapX(x + w - px(12)), T = snapY(y + py(8)), B = snapY(y + h - py(8));
  const float cy = (T + B) / 2;
  const bool active = entry.typing && entry.live;
  if (active) {
    const uint32_t ring = withAlpha(t.accent, 0x38);
    // The four ring strips leave out the corner pixels, which makes the glow look slightly
    // rounded.
    drawRect(L - px(1), T - py(2), R - L + px(2), py(1), ring);
    drawRect(L - px(1), B + py(1), R - L + px(2), py(1), ring);
    drawRect(L - px(2), T - py(1), px(1), B - T + py(2), ring);
    drawRect(R + px(1), T - py(1), px(1), B - T + py(2), ring);
  }
  drawRect(L, T, R - L, B - T, active ? 0x0A0712F0u : 0x00000060u);
  const uint32_t edge = active ? t.accent : 0xFFFFFF2Au;
  drawRect(L + px(1), T, R - L - px(2), py(1), edge);
  drawRect(L + px(1), B - py(1), R - L - px(2), py(1), edge);
  drawRect(L, T + py(1), px(1), B - T - py(2), edge);
  drawRect(R - px(1), T + py(1), px(1), B - T - py(2), edge);
  // The icon is sized in whole pixels, 0.46 of the field's height and at least 11.
  const float iconPx = std::max(11.0f, std::round(0.46f * (B - T) * drawH()));
  const float ix = L + px(11);
  drawSearchIcon(ix, cy, iconPx, active ? t.text_selected : t.text_dim);
  const float tx = ix + px(iconPx) + px(10), width = R - px(12) - tx;
  // While typing, the live entry's text is shown; otherwise the text stored for the page.
  const std::string& shown = active ? entry.text : *page.searchText;
  if (shown.empty()) {
    if (active && blinkOn()) drawRect(tx, cy - 0.55f * t.text_row, px(2), 1.1f * t.text_row, t.text_selected);
    const std::string placeholder =
        i18n::tr(active ? "Type to search the whole menu" : "Press Enter or / to search");
    // The placeholder starts 6 pixels in, leaving room for the caret at the start of the field.
    drawText(fitText(placeholder, width - px(6), 0.92f * t.text_row), tx + px(6), cy, 0.92f * t.text_row,
             t.text_muted, 0);
  } else {
    // Without a live entry the caret is put at the end but not drawn. drawTextField still scrolls
    // to it, so a long text shows its tail.
    drawTextField(shown, active ? entry.cursor : shown.size(), active && entry.selectAll, active && blinkOn(), tx,
                  cy, width, t.text_row, active ? t.text_selected : t.text, withAlpha(t.accent, 0x70));
  }
}

namespace {
// Builds the text for the selected row: an optional version note in front, the help, then the EXP
// note. A running job goes before all of it, even on an empty page, and the changed text makes
// layoutDescription wrap again.
std::string descriptionText(const Menu& page, const NavEntry& e) {
  std::string text;
  if (page.rows.empty()) {
    text = i18n::tr("Nothing here yet.");
  } else {
    // The selection is clamped because the page may have fewer rows than when it was made.
    const Row& r = page.rows[(size_t)std::clamp(e.selected, 0, (int32_t)page.rows.size() - 1)];
    text = r.help;
    if (newTags && r.since && isNewVersion(r.since)) text = util::format("New in %s.", r.since) + " " + text;
    if (r.availability == 1)
      text += "  [" +
              i18n::tr(experimentalOptions ? "EXP: built on natives not yet checked in game"
                                           : "EXP: locked, see Settings") +
              "]";
  }
  if (jobs::busy()) text = i18n::tr("Working: ") + i18n::tr(jobs::currentName()) + "...   " + text;
  return text;
}

// The description wrapped for the room left below y (cached), and its height.
float layoutDescription(const ThemeValues& t, const Menu& page, const NavEntry& e, float w, float y) {
  const std::string text = descriptionText(page, e);
  const float width = w - 2 * t.padding - px(6);
  // The room is what remains under y after the footer, if shown, and a 6 pixel margin. drawMenu
  // computes the same value to find the overflow, so both must change together.
  const float room = 1.0f - py(6) - (showHints ? py(4) + 2 * t.footer_row_height : 0.0f) - y;
  // Small changes of width or room, up to 0.002, keep the old wrapping, which spares wrapping the
  // text each frame.
  if (!(g_desc.valid && g_desc.text == text && std::fabs(g_desc.width - width) <= 0.002f &&
        std::fabs(g_desc.room - room) <= 0.002f && g_desc.scale == textScale())) {
    // Tries smaller text until the block fits: a size of 0.016 goes to 0.01488, 0.01392 and
    // 0.0128. If the last does not fit it is kept, and drawMenu moves the menu up instead.
    static const float kScales[] = {1.0f, 0.93f, 0.87f, 0.8f};
    for (float k : kScales) {
      g_desc.size = t.text_description * k;
      g_desc.lines = wrapText(text, width, g_desc.size, kNoLineLimit);
      const float h = (float)std::max<size_t>(1, g_desc.lines.size()) * 1.38f * g_desc.size + py(12);
      if (h <= room) break;
    }
    g_desc.text = text;
    g_desc.width = width;
    g_desc.room = room;
    g_desc.scale = textScale();
    g_desc.valid = true;
  }
  // This height formula also stands in the loop above and in drawDescription. An empty text still
  // takes one line.
  return (float)std::max<size_t>(1, g_desc.lines.size()) * 1.38f * g_desc.size + py(12);
}

// The description as laid out last, drawn at y.
float drawDescription(const ThemeValues& t, float x, float w, float y) {
  const float size = g_desc.size;
  const float h = (float)std::max<size_t>(1, g_desc.lines.size()) * 1.38f * size + py(12);
  drawRect(x, y, w, h, t.description);
  drawPicture(t.description_image, x, y, w, h, 1.0f);
  drawGradient(x, y, w, py(1), withAlpha(t.accent, 0xA0), withAlpha(t.accent2, 0x40));
  drawRect(x, y + py(6), px(2), h - py(12), t.accent2);
  for (size_t j = 0; j < g_desc.lines.size(); ++j)
    drawText(g_desc.lines[j], x + t.padding + px(4), y + py(6) + ((float)j + 0.5f) * 1.38f * size, size, t.text_dim,
             0);
  return h;
}

// The pad family's name for the first letter of a select or back hint.
std::string padButtonHint(const std::string& text, bool select) {
  if (text.empty()) return text;
  const char want = select ? 'A' : 'B';
  // The test is on the translated text, so a translation that does not begin with the expected
  // letter is left alone.
  if (text[0] != want) return text;
  const int family = util::padFamily();
  if (family == 1) return (select ? "\xE2\x9C\x95" : "\xE2\x97\x8B") + text.substr(1);
  // This family has the two letters swapped: "A: Select" becomes "B: Select".
  if (family == 2) return (select ? "B" : "A") + text.substr(1);
  return text;
}

// Two lines of hints, two cells above and three below. Live typing has its own set and returns
// early; otherwise the hints follow the selected row, the pad or keyboard used last, and whether a
// row is being picked for a hotkey.
void drawFooter(const ThemeValues& t, const Menu& page, const NavEntry& e, const TextEntryView& entry, float x,
                float w, float y) {
  // drawMenu and layoutDescription reserve this same height.
  const float h = py(4) + 2 * t.footer_row_height;
  drawRect(x, y, w, h, t.footer);
  drawPicture(t.footer_image, x, y, w, h, 1.0f);
  drawGradient(x, y + 2 * t.footer_row_height + py(2), w, py(2), t.accent, t.accent2);
  const float y1 = y + py(2) + t.footer_row_height / 2, y2 = y1 + t.footer_row_height;
  const float c2 = w / 2, c3 = w / 3;
  if (entry.typing && entry.live) {
    drawHint(i18n::tr("Type: Search"), x, c2, y1, true);
    drawHint(i18n::tr("Up/Down: Results"), x + c2, c2, y1, true);
    drawHint(i18n::tr("Enter: Use"), x, c3, y2, true);
    drawHint(i18n::tr("Esc: Stop Typing"), x + c3, c3, y2, true);
    drawHint(i18n::tr("Ctrl+Backspace: Word"), x + 2 * c3, c3, y2, true);
    return;
  }
  // Null on an empty page, so the uses of r below test it first.
  const Row* r = page.rows.empty() ? nullptr : &page.rows[(size_t)std::clamp(e.selected, 0, (int32_t)page.rows.size() - 1)];
  const bool picking = isPickingRow();
  const bool adjustable = r && (r->type == RowType::Toggle || r->type == RowType::Int ||
                                r->type == RowType::Float || r->type == RowType::List);
  // While picking, a link row offers Right to bind its page, even if it has no right action
  // itself.
  const bool pickLink = picking && r && r->type == RowType::Link;
  const bool right = r && (r->rightAction || pickLink);
  const std::string rightText = pickLink ? i18n::tr("Bind This Page") : r ? i18n::tr(r->rightLabel) : std::string();
  // Left and Right page through the list only when the row does not use them itself and the list
  // is longer than the visible rows.
  const bool paging = !adjustable && !right && (int32_t)page.rows.size() > t.rows_visible;
  const bool pad = keyState().lastPressWasPad;
  std::string second;
  bool secondLit = true;
  if (right)
    second = i18n::tr(pad ? "D-Pad Right" : "Right") + ": " + rightText;
  else if (paging)
    second = i18n::tr(pad ? "D-Pad L/R: Page" : "Left/Right: Page");
  else
    second = i18n::tr(pad ? "D-Pad L/R: Adjust" : "Left/Right: Adjust"), secondLit = adjustable;
  drawHint(i18n::tr(pad ? "D-Pad: Navigate" : "Up/Down: Navigate"), x, c2, y1, true);
  drawHint(second, x + c2, c2, y1, secondLit);
  std::string select, back, close;
  if (pad) {
    select = padButtonHint(i18n::tr(picking ? "A: Bind This Row" : "A: Select"), true);
    back = padButtonHint(i18n::tr("B: Back"), false);
    int combo = hotkeyPadCombo(0);
    // The cell names a combination of exactly two buttons within the low 16 bits; any other value
    // is shown as 0x204.
    if (__builtin_popcount((unsigned)combo & 0xFFFF) != 2 || (combo & ~0xFFFF)) combo = 0x204;
    std::string name = padComboName(combo, false);
    // Tightens the name to save width, as in "X + Y" to "X+Y". The replacement holds no spaces, so
    // the loop ends.
    for (size_t at; (at = name.find(" + ")) != std::string::npos;) name.replace(at, 3, "+");
    close = util::format("%s: Close", name.c_str());
  } else {
    select = i18n::tr(picking ? "Enter: Bind This Row" : "Enter: Select");
    back = i18n::tr("Backspace / -: Back");
    close = hotkeyKeyName(hotkeyKey(0)) + ": " + i18n::tr("Close");
  }
  drawHint(select, x, c3, y2, true);
  drawHint(back, x + c3, c3, y2, true);
  drawHint(close, x + 2 * c3, c3, y2, true);
}

}  // namespace

// The box for a one-shot text entry, laid over the rows. It takes its top from g_frame.y, so
// drawMenu must have placed the menu first.
void drawEntryBox(const TextEntryView& entry, float x, float w) {
  const ThemeValues& t = themeValues();
  const float bx = x + px(12), bw = w - px(24);
  const float by = g_frame.y + t.banner_height + t.title_height + py(40), bh = py(84);
  // The accent rectangle is 2 pixels larger on each side and is drawn first, so its rim is left as
  // a border around the box.
  drawRect(bx - px(2), by - py(2), bw + px(4), bh + py(4), t.accent);
  drawRect(bx, by, bw, bh, 0x0B0814FA);
  drawText(entry.prompt, bx + px(12), by + py(18), t.text_small, t.text_dim, 0);
  drawRect(bx + px(12), by + py(32), bw - px(24), py(28), 0x1A1428FF);
  drawTextField(entry.text, entry.cursor, entry.selectAll, blinkOn(), bx + px(20), by + py(46), bw - px(48),
                t.text_row, t.text_selected, withAlpha(t.accent, 0x70));
  drawText(fitText(i18n::tr("Enter: save  Esc: cancel  Ctrl+Backspace: word  Ctrl+V: paste"), bw - px(24),
                   t.text_footer),
           bx + bw - px(12), by + py(74), t.text_footer, t.text_muted, 2);
}

namespace {
void drawTitleBar(const ThemeValues& t, const Menu& page, const NavEntry& e, float x, float w, float y) {
  const float h = t.title_height, cy = y + h / 2;
  drawRect(x, y, w, h, t.title_bar);
  const float barTop = y + py(8), barH = h - py(16);
  // g_frame.holiday is set by drawMenu before this runs.
  if (g_frame.holiday || t.candy_cane) {
    bool red = true;
    // Stripes of 4 pixels alternate, starting with the accent, and the last is cut to the bar: 26
    // pixels gives six full stripes and one of 2.
    for (float s = 0; s < barH; s += py(4), red = !red)
      drawRect(x, barTop + s, px(3), std::min(py(4), barH - s), red ? t.accent : 0xFFFFFFFFu);
  } else {
    drawRect(x, barTop, px(3), barH, t.accent2);
  }
  drawTitle(topTitle(), x, cy, w);
  const int32_t n = (int32_t)page.rows.size();
  char buf[64];
  // An empty page shows "0 / 0"; otherwise the zero-based selection is shown from 1.
  snprintf(buf, sizeof buf, "%d / %d", n ? e.selected + 1 : 0, n);
  const float right = x + w - t.padding;
  drawText(buf, right, cy, t.text_small, t.text_dim, 2);
  if (favorites::isCurrentPageFavorite()) {
    // The favourite mark is built from three small rectangles and sits 12 pixels left of the
    // counter, so it moves with the counter's width.
    const float mx = right - textWidth(buf, t.text_small) - px(12);
    drawRect(mx, cy - py(5), px(2), py(2.5f), t.accent2);
    drawRect(mx - px(1), cy - py(2.5f), px(4), py(5), t.accent2);
    drawRect(mx, cy + py(2.5f), px(2), py(2.5f), t.accent2);
  }
}

float drawRowsArea(const ThemeValues& t, const Menu& page, const NavEntry& e, float x, float w, float y) {
  const int32_t n = (int32_t)page.rows.size();
  const int32_t v = std::min(t.rows_visible, n);
  // An empty page keeps the height of one row for its message; drawMenu counts the same minimum.
  const float h = (float)std::max(1, v) * t.row_height;
  drawRect(x, y, w, h, t.panel);
  drawPicture(t.background_image, x, y, w, h, t.background_image_opacity);
  if (n == 0) {
    drawText(i18n::tr(page.filter.empty() ? "(empty)" : "(no matches)"), x + w / 2, y + t.row_height / 2,
             t.text_row, t.text_muted, 1);
    return h;
  }
  // A selection colour of 0 means the theme's accent.
  const uint32_t sel = t.selection_color ? t.selection_color : t.accent;
  // The highlight is placed by drawnSelection(), not by e.selected, so a fractional value puts it
  // between two rows. It is drawn before the rows so that their text lies on top.
  const float hy = y + drawnSelection() * t.row_height;
  if (t.selection_image >= 0)
    drawPicture(t.selection_image, x, hy, w, t.row_height, t.selection_image_opacity);
  else
    drawGradient(x, hy, w, t.row_height, withAlpha(sel, 0x58), withAlpha(sel, 0x1C));
  if (t.selection_bar) {
    drawRect(x, hy, px(4), t.row_height, sel);
    drawRect(x + px(4), hy, px(2), t.row_height, withAlpha(t.accent2, 0x90));
  }
  const bool scrolls = n > t.rows_visible;
  // Values move 8 pixels left to clear the scroll bar, whose track starts 7 pixels from the edge.
  const float valueRight = x + w - t.padding - (scrolls ? px(8) : 0.0f);
  for (int32_t i = 0; i < v; ++i) {
    const int32_t idx = e.top + i;
    // Stops at the end of the list when e.top leaves fewer rows than fit.
    if (idx < 0 || idx >= n) break;
    drawRow(e.page, idx, y + (float)i * t.row_height, idx == e.selected, valueRight);
  }
  if (scrolls) {
    const float trackTop = y + py(4), trackH = h - py(8);
    drawRect(x + w - px(7), trackTop, px(3), trackH, t.scrollbar);
    // The thumb's share of the track is the visible share of the rows: 10 of 40 on a track of 0.4
    // gives 0.1. It never gets shorter than 16 pixels.
    const float thumbH = std::max((float)v * trackH / (float)n, py(16));
    // With those numbers and e.top 15 the thumb sits 0.15 below the track's top. scrolls being
    // true keeps n - v above zero.
    const float thumbTop = trackTop + (trackH - thumbH) * (float)e.top / (float)(n - v);
    drawRect(x + w - px(7), thumbTop, px(3), thumbH, t.accent);
    // A thin accent line at the top or bottom edge shows that more rows lie beyond it.
    if (e.top > 0) drawGradient(x, y, w, py(2), withAlpha(t.accent2, 0), t.accent2);
    if (e.top + v < n) drawGradient(x, y + h - py(2), w, py(2), t.accent2, withAlpha(t.accent2, 0));
  }
  return h;
}
}  // namespace

const MenuFrame& menuFrame() { return g_frame; }

std::string joinCrumbs(const std::vector<std::string>& parts, size_t start) {
  // A start above 0 marks the dropped parts: HOME, A, B from 1 gives "... > A  >  B".
  std::string out = start > 0 ? "... > " : "";
  for (size_t i = start; i < parts.size(); ++i) {
    if (i > start) out += "  >  ";
    out += parts[i];
  }
  return out;
}

// Joins the titles of the open pages and drops them from the front until the line fits, so the
// current page stays longest. If the last title alone is too wide, fitText cuts it.
std::string breadcrumb(float maxWidth) {
  const float size = themeValues().text_small;
  std::vector<std::string> parts;
  const auto& stack = navStack();
  for (size_t i = 0; i < stack.size(); ++i)
    parts.push_back(i == 0 ? i18n::tr("HOME") : i18n::trUpper(page(stack[i].page).title));
  std::string text = joinCrumbs(parts, 0);
  if (parts.size() >= 2)
    for (size_t start = 1; textWidth(text, size) > maxWidth && start < parts.size(); ++start)
      text = joinCrumbs(parts, start);
  return fitText(text, maxWidth, size);
}

// Empty with no page open, and a fixed title for the first page, whose own title is not used.
std::string topTitle() {
  const auto& stack = navStack();
  if (stack.empty()) return std::string();
  if (stack.size() == 1) return i18n::tr("MAIN MENU");
  return i18n::trUpper(page(stack.back().page).title);
}

void drawHint(const std::string& text, float cellX, float cellWidth, float cy, bool lit) {
  const ThemeValues& t = themeValues();
  drawText(text, cellX + cellWidth / 2, cy, t.text_footer, lit ? t.text_dim : withAlpha(t.text_muted, 0x70), 1);
}

// Draws one frame of the page on top of the stack, or nothing when the stack is empty. The steps
// depend on their order: theme, opacity, measuring, position, then the blocks, and last the card
// or entry box.
void drawMenu() {
  auto& stack = navStack();
  if (stack.empty()) return;
  reloadThemeIfChanged();
  const ThemeValues& t = currentTheme();
  const NavEntry e = stack.back();
  const Menu& pg = page(e.page);
  const TextEntryView entry = textEntryView();
  const float f = std::clamp(fade(), 0.0f, 1.0f);
  // Eases out: a fade of 0.5 gives an opacity of 0.75, and the menu then stands 0.00375 left of
  // its place, sliding in as it appears.
  const float opacity = 1.0f - (1.0f - f) * (1.0f - f);
  setDrawOpacity(opacity);
  const float x = keptMenuX(t) - (1.0f - opacity) * 0.015f, w = menuWidth;
  g_frame.x = x;
  g_frame.w = w;
  // The menu's top edge: its setting, moved up as far as it takes to keep the
  // whole column, footer and border on the screen (a tall page at Position
  // Y's limit). The description is wrapped for the room below the setting.
  const float above = t.banner_height + t.title_height +
                      (pg.searchText ? t.row_height + py(16) : t.breadcrumb_height) +
                      (float)std::max(1, std::min(t.rows_visible, (int32_t)pg.rows.size())) * t.row_height;
  const float room = 1.0f - py(6) - (showHints ? py(4) + 2 * t.footer_row_height : 0.0f) - (menuY + above);
  const float descH = layoutDescription(t, pg, e, w, menuY + above);
  const float border = t.border_width > 0 && (t.border_color & 0xFF) ? py(t.border_width * drawH()) : 0.0f;
  // What the description lacks in room, plus the part of the border that exceeds the 6 pixel
  // margin.
  const float over = descH - room + std::max(0.0f, border - py(6));
  // A description of 0.16 in a room of 0.10 lifts a menu at 0.20 to 0.14; the top never goes above
  // the screen.
  const float top = over > 0 ? std::max(0.0f, menuY - over) : menuY;
  g_frame.y = top;
  g_frame.holiday = chosenTheme == kHolidayTheme;
  g_frame.snowing = (g_frame.holiday || t.snow) && snow2;

  // Glow and border sizes are fractions of the window height, as every size.
  const float H = drawH();
  if (t.glow_size > 0 && (t.glow_color & 0xFF)) {
    const uint32_t glow = withAlpha(t.glow_color, (uint32_t)((float)(t.glow_color & 0xFF) * opacity / 5));
    // Four nested rectangles, largest first, overlap so that the glow grows stronger towards the
    // menu. A size of 0.02 at 1080 pixels reaches out 21.6, 16.2, 10.8 and 5.4 pixels.
    for (int n = 4; n >= 1; --n) {
      const float e2 = (float)n * t.glow_size * H / 4;
      // The height comes from the previous frame, because the glow must lie under blocks that are
      // not yet laid out.
      drawRect(x - px(e2), top - py(e2), w + 2 * px(e2), g_frame.lastHeight + 2 * py(e2), glow);
    }
  }

  float y = top;
  drawBanner(x, y, w);
  g_frame.banner[0] = x;
  g_frame.banner[1] = y;
  g_frame.banner[2] = w;
  g_frame.banner[3] = t.banner_height;
  y += t.banner_height;
  drawTitleBar(t, pg, e, x, w, y);
  y += t.title_height;
  if (pg.searchText) {
    drawSearchBar(pg, entry, x, w, y);
    y += t.row_height + py(16);
  } else {
    drawRect(x, y, w, t.breadcrumb_height, t.breadcrumb);
    const float cy = y + t.breadcrumb_height / 2;
    // With a filter set, 0.08 of the width is kept free for it; the filter text is cut to 0.07 so
    // the two do not meet.
    drawText(breadcrumb(w - 2 * t.padding - (pg.filter.empty() ? 0.0f : 0.08f)), x + t.padding, cy, t.text_small,
             t.text_dim, 0);
    if (!pg.filter.empty())
      drawText("\"" + fitText(pg.filter, 0.07f, t.text_small) + "\"", x + w - t.padding, cy, t.text_small,
               t.accent2, 2);
    y += t.breadcrumb_height;
  }
  y += drawRowsArea(t, pg, e, x, w, y);
  y += drawDescription(t, x, w, y);
  if (showHints) {
    drawFooter(t, pg, e, entry, x, w, y);
    y += py(4) + 2 * t.footer_row_height;
  } else {
    drawGradient(x, y, w, py(2), t.accent, t.accent2);
    y += py(2);
  }

  // Stored for the border below and the next frame's glow.
  g_frame.lastHeight = y - top;
  g_frame.bottom = y;
  if (t.border_width > 0 && (t.border_color & 0xFF)) {
    const float b = t.border_width * H;
    const uint32_t c = withAlpha(t.border_color, (uint32_t)((float)(t.border_color & 0xFF) * opacity));
    drawRect(x - px(b), top - py(b), w + 2 * px(b), py(b), c);
    drawRect(x - px(b), y, w + 2 * px(b), py(b), c);
    drawRect(x - px(b), top, px(b), g_frame.lastHeight, c);
    drawRect(x + w, top, px(b), g_frame.lastHeight, c);
  }
  // A one-shot entry shows its box in place of the card; live search typing keeps the card.
  const bool oneShot = entry.typing && !entry.live;
  if (!oneShot) drawCard(pg, e, x, w, top);
  if (oneShot) drawEntryBox(entry, x, w);
  // Back to full opacity, so that later drawing does not inherit the menu's fade.
  setDrawOpacity(1.0f);
}

// Gathers the theme values and menu position for drawing notices. menuX leaves out the slide-in
// shift, and menuBottom is from the last drawMenu, so it is only as recent as that frame.
NoticeLook noticeLook() {
  const ThemeValues& t = currentTheme();
  NoticeLook l;
  l.textDescription = t.text_description;
  l.padding = t.padding;
  l.description = t.description;
  l.badgeExp = t.badge_exp;
  l.accent = t.accent;
  l.text = t.text;
  l.menuX = keptMenuX(t);
  l.menuWidth = menuWidth;
  l.textNudge = textNudge;
  l.pxX = pxToX(1);
  l.pxY = pxToY(1);
  l.menuFade = fade();
  l.menuBottom = g_frame.bottom;
  l.gameInView = gameInViewNow();
  l.wrap = [](const std::string& text, float maxWidth, float size, unsigned maxLines) {
    return wrapText(text, maxWidth, size, maxLines);
  };
  return l;
}

// Clears the frame and marks the description cache invalid, so the next layout wraps afresh.
void resetMenuDrawing() {
  g_frame = MenuFrame{};
  g_desc = DescriptionCache{};
}

}  // namespace ui
