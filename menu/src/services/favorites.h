// Favorites (menu services): what the drawing asks.
#pragma once

#include <cstdint>

namespace favorites {
bool isCurrentPageFavorite();
bool isFavoriteRow(int32_t page, int32_t row);
}  // namespace favorites
