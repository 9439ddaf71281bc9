// Off states of what the drawing asks of areas that have not landed here.
#include "core/addons.h"
#include "services/favorites.h"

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
