// NEW tags: the seen set with its settings text.
#pragma once

#include <string>

namespace ui {

std::string seenListText();
void loadSeenList(const std::string& text);

}  // namespace ui
