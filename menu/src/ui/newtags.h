// NEW tags: what the drawing asks, and the seen set with its settings text.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
bool isNewVersion(const char* since);
bool isRowNew(int32_t page, int32_t row);
bool isPageNew(int32_t page);
bool pageHasNew(int32_t page);
std::string seenListText();
void loadSeenList(const std::string& text);
}  // namespace ui
