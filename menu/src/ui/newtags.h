// NEW tags: what the drawing asks.
#pragma once

#include <cstdint>

namespace ui {
bool isNewVersion(const char* since);
bool isRowNew(int32_t page, int32_t row);
bool isPageNew(int32_t page);
bool pageHasNew(int32_t page);
}  // namespace ui
