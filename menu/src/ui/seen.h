// The NEW tags already seen, to and from their settings text.
#pragma once

#include <string>

namespace ui {

void loadSeenList(const std::string& text);
std::string seenListText();

}  // namespace ui
