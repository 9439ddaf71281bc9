// Off states of what the drawing asks of areas that have not landed here.
#include "core/addons.h"
#include "services/favorites.h"
#include "ui/banner.h"
#include "ui/card.h"
#include "ui/draw.h"
#include "ui/newtags.h"
#include "ui/textentry.h"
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
// Replaced when NEW tags land: nothing counts as new.
bool isNewVersion(const char*) { return false; }
// Replaced when NEW tags land.
bool isRowNew(int32_t, int32_t) { return false; }
// Replaced when NEW tags land.
bool isPageNew(int32_t) { return false; }
// Replaced when NEW tags land.
bool pageHasNew(int32_t) { return false; }

// Replaced when cards land: no card.
void drawCard(const Menu&, const NavEntry&, float, float, float) {}

// Replaced when text entry lands: nothing is typed.
bool isLiveTyping() { return false; }
// Replaced when text entry lands.
TextEntryView textEntryView() { return TextEntryView{}; }
}  // namespace ui
