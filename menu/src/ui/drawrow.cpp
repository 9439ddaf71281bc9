// One row of the open menu: stripe, favorite mark, label, the value column
// by kind, and the NEW, EXP and N/A badges.
#include <algorithm>
#include <cmath>

#include "core/i18n.h"
#include "services/favorites.h"
#include "ui/draw.h"
#include "ui/drawmenu.h"
#include "ui/drawsettings.h"
#include "ui/newtags.h"
#include "ui/textmetrics.h"
#include "ui/theme.h"

namespace ui {

namespace {
float px(float n) { return pxToX(n); }
float py(float n) { return pxToY(n); }
bool linksToPage(const Row& r) { return r.type == RowType::Link && r.targetPage >= 0 && r.targetPage < pageCount(); }
}  // namespace

// In double: the width of INT_MIN..INT_MAX or -FLT_MAX..FLT_MAX does not fit
// the row's own type.
float sliderFraction(const Row& row) {
  double p = 0.0;
  if (row.type == RowType::Int && row.intTarget && row.intMax > row.intMin)
    p = ((double)*row.intTarget - row.intMin) / ((double)row.intMax - row.intMin);
  if (row.type == RowType::Float && row.floatTarget && row.floatMax > row.floatMin)
    p = ((double)*row.floatTarget - row.floatMin) / ((double)row.floatMax - row.floatMin);
  return std::isfinite(p) ? (float)std::clamp(p, 0.0, 1.0) : 0.0f;
}

float drawRowValue(const Row& row, float right, float y0, float cy, bool selected) {
  const ThemeValues& t = themeValues();
  float r = right;
  if (row.availability == 2) {
    const std::string na = i18n::tr("N/A");
    drawBadge(na, r, cy, t.badge_na, 0);
    return r - std::max(textWidth(na, t.text_small) + px(18), px(52));
  }
  const uint32_t arrow = selected ? t.accent : t.text_muted;
  switch (row.type) {
    case RowType::Toggle: {
      const bool on = row.boolTarget && *row.boolTarget;
      const float tx = r - px(30), top = cy - py(7);
      if (on) {
        drawRect(tx, top, px(30), py(14), withAlpha(t.toggle_on, 0x48));
        drawRect(tx, top, px(30), py(1), withAlpha(t.toggle_on, 0x90));
        drawRect(tx + px(30) - px(12) - px(2), cy - py(5), px(12), py(10), t.toggle_on);
      } else {
        drawRect(tx, top, px(30), py(14), t.toggle_track);
        drawRect(tx, top, px(30), py(1), 0xFFFFFF18);
        drawRect(tx + px(2), cy - py(5), px(12), py(10), t.toggle_off);
      }
      const std::string word = i18n::tr(on ? "ON" : "OFF");
      drawText(word, tx - px(8), cy, t.text_small, on ? t.toggle_on : t.toggle_off, 2);
      r = tx - px(8) - textWidth(word, t.text_small) - px(8);
      break;
    }
    case RowType::Int:
    case RowType::Float: {
      const float zl = r - 0.076f;
      const float p = sliderFraction(row);
      drawText("<", zl, cy, t.text_row, p <= 0.0001f ? withAlpha(arrow, 0x40) : arrow, 0);
      drawText(">", r, cy, t.text_row, p >= 0.9999f ? withAlpha(arrow, 0x40) : arrow, 2);
      drawText(Row::valueText(row), zl + 0.038f, cy, t.text_row, selected ? t.text_selected : t.text, 1);
      const float barX = zl + px(14), barW = 0.076f - px(28), barY = y0 + t.row_height - py(5);
      drawRect(barX, barY, barW, py(2), t.scrollbar);
      drawRect(barX, barY, std::max(barW * p, px(2)), py(2), selected ? t.accent : withAlpha(t.accent, 0x70));
      r = zl - px(8);
      break;
    }
    case RowType::List: {
      const float zl = r - 0.104f;
      drawText("<", zl, cy, t.text_row, arrow, 0);
      drawText(">", r, cy, t.text_row, arrow, 2);
      drawText(fitText(Row::valueText(row), 0.104f - px(30), t.text_row), zl + 0.052f, cy, t.text_row,
               selected ? t.text_selected : t.text, 1);
      r = zl - px(8);
      break;
    }
    case RowType::Link: {
      drawText(">", r, cy, t.text_row, arrow, 2);
      r -= px(18);
      if (row.valueProvider) {
        // Shortened like an action's: a long path must not push the label out.
        const std::string v = fitText(row.valueProvider(), px(20) + 0.104f, t.text_small);
        if (!v.empty()) {
          drawText(v, r, cy, t.text_small, t.text_muted, 2);
          r -= textWidth(v, t.text_small) + px(8);
        }
      }
      break;
    }
    case RowType::Action:
    case RowType::Info: {
      if (row.valueProvider) {
        const std::string v = fitText(row.valueProvider(), px(20) + 0.104f, t.text_small);
        if (!v.empty()) {
          drawText(v, r, cy, t.text_small, row.type == RowType::Info ? t.text_dim : t.text_muted, 2);
          r -= textWidth(v, t.text_small) + px(8);
        }
      }
      break;
    }
  }
  if (row.availability == 1) {
    const std::string exp = i18n::tr("EXP");
    drawBadge(exp, r, cy, t.badge_exp, 0);
    r -= std::max(textWidth(exp, t.text_small) + px(18), px(44));
  }
  return r;
}

void drawRow(int32_t pageIndex, int32_t index, float y0, bool selected, float valueRight) {
  const ThemeValues& t = themeValues();
  const MenuFrame& f = menuFrame();
  const Row& row = page(pageIndex).rows[(size_t)index];
  const float x = f.x, w = f.w, cy = y0 + t.row_height / 2;
  if (!selected && (index & 1) && t.row_stripes) drawRect(x, y0, w, t.row_height, t.row_stripe);
  const float lx = x + t.padding + (selected ? px(4) : 0.0f);
  if (favorites::isFavoriteRow(pageIndex, index)) {
    const float mx = x + px(selected ? 9 : 5);
    drawRect(mx, cy - py(4), px(2), py(2), t.accent2);
    drawRect(mx - px(1), cy - py(2), px(4), py(4), t.accent2);
    drawRect(mx, cy + py(2), px(2), py(2), t.accent2);
  }
  const float left = drawRowValue(row, valueRight, y0, cy, selected);
  uint32_t colour = row.availability == 2 ? t.text_muted : selected ? t.text_selected : t.text;
  if (!selected && row.type == RowType::Info && row.availability != 2) colour = t.text_dim;
  const bool link = linksToPage(row);
  NewMark mark = NewMark::None;
  if (isRowNew(pageIndex, index) || (link && isPageNew(row.targetPage)))
    mark = NewMark::Badge;
  else if (link && newTags && pageHasNew(row.targetPage))
    mark = NewMark::Dot;
  drawRowLabel(row.label, lx, left, cy, colour, selected, mark);
}

void drawRowLabel(const std::string& text, float lx, float left, float cy, uint32_t colour, bool selected,
                  NewMark mark) {
  const ThemeValues& t = themeValues();
  const uint32_t badgeColour = t.badge_new ? t.badge_new : t.accent;
  const std::string newText = mark == NewMark::Badge ? i18n::tr("NEW") : std::string();
  const float room = mark == NewMark::Badge ? textWidth(newText, t.text_small) + px(10) + px(6)
                     : mark == NewMark::Dot ? px(11)
                                            : 0.0f;
  const std::string label = fitText(text, left - lx - room, t.text_row);
  drawText(label, lx, cy, t.text_row, colour, 0);
  const float le = lx + textWidth(label, t.text_row) + px(6);
  if (mark == NewMark::Badge)
    drawBadge(newText, le + textWidth(newText, t.text_small) + px(10), cy, badgeColour,
              selected ? t.text_selected : 0);
  else if (mark == NewMark::Dot)
    drawRect(le, cy - py(2.5f), px(5), py(5), badgeColour);
}

}  // namespace ui
