// Off states of what the drawing asks of areas that have not landed here.
#include "core/addons.h"
#include "services/favorites.h"
#include "ui/banner.h"
#include "ui/draw.h"
#include "ui/theme.h"

namespace addons {
// Replaced when the addon host lands: no addon runs.
std::vector<std::pair<std::string, std::string>> activeList() { return {}; }
}  // namespace addons

namespace favorites {
// Replaced when favorites land: no favorite page.
bool isCurrentPageFavorite() { return false; }
// Replaced when favorites land: no favorite row.
bool isFavoriteRow(int32_t, int32_t) { return false; }
}  // namespace favorites

namespace ui {
// Replaced when the banner lands: the banner block stays empty.
void drawBanner(float, float, float) {}
// Replaced when page titles land: the title as plain text.
void drawTitle(const std::string& text, float x, float cy, float) {
  drawTextShadowed(text, x + themeValues().padding, cy, themeValues().text_title, themeValues().text_selected, 0);
}
}  // namespace ui
