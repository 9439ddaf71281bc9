// Banner and page titles: what the open menu draws through.
#pragma once

#include <string>

namespace ui {
void drawBanner(float x, float y, float w);
void drawTitle(const std::string& text, float x, float cy, float w);
}  // namespace ui
