// Text entry: what the drawing reads of the entry state.
#pragma once

#include <cstddef>
#include <string>

namespace ui {
bool isLiveTyping();
// The state fields the drawing shows.
struct TextEntryView {
  bool typing = false, live = false, selectAll = false;
  std::string prompt, text;
  size_t cursor = 0;
};
TextEntryView textEntryView();
}  // namespace ui
