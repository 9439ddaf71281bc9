// The page title: its picture, the heading letters, or shadowed text.
#include <string>

#include "ui/banner.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textmetrics.h"
#include "ui/theme.h"

namespace ui {

// -2 means not looked up yet, and the result, even -1, is kept, so each page's file is tried once.
int32_t titlePicture(int32_t page) {
  if (page < 0 || page >= pageCount()) return -1;
  Menu& m = ui::page(page);
  if (m.titlePicture == -2) m.titlePicture = m.id.empty() ? -1 : loadPicture("titles\\" + m.id + ".png");
  return m.titlePicture;
}

void drawTitle(const std::string& text, float x, float cy, float w) {
  const ThemeValues& t = currentTheme();
  const float m = 0.68f * w;
  const int32_t picture = t.page_title_images ? titlePicture(currentPage()) : -1;
  if (picture >= 0) {
    // Sizes are screen fractions, so drawH over drawW keeps the picture 8 to 1 in pixels: height
    // 0.024 at 1920 x 1080 gives width 0.108.
    const float th = t.title_height * 0.66f, tw = th * 8 * drawH() / drawW();
    drawPicture(picture, snapX(x + t.padding), snapY(cy - th / 2), tw, th, 1);
    return;
  }
  // Any byte of 0x80 or more, as in UTF-8 accents, sends the title to plain text.
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (lettersReady() && ascii) {
    float size = t.title_height * 0.5f;
    const float width = lettersWidth(text, size, 0);
    // Shrinks to fit: width 0.4 with 0.3 free gives three quarters of the size.
    if (width > m) size = size * m / width;
    drawLetters(text, x + t.padding, cy, size, 0, 1, 0, 0);
    return;
  }
  drawTextShadowed(fitText(text, m, t.text_title), x + t.padding, cy, t.text_title, t.text_selected, 0);
}

}  // namespace ui
