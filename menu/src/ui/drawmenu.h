// The open menu drawn once a frame: banner, title bar, search bar or
// breadcrumb, rows, description and footer, glow and border; and the look
// the notices draw with.
#pragma once

#include <string>
#include <vector>

#include "core/notices.h"
#include "ui/menu.h"

namespace ui {

void drawMenu();
std::string breadcrumb(float maxWidth);
std::string joinCrumbs(const std::vector<std::string>& parts, size_t start);
void drawHint(const std::string& text, float cellX, float cellWidth, float cy, bool lit);
// The title bar's text of the top page.
std::string topTitle();
struct TextEntryView;
// The search bar of a page with a search text (the live entry's when it is
// typing), and the box of a one-shot entry.
void drawSearchBar(const Menu& page, const TextEntryView& entry, float x, float w, float y);
void drawEntryBox(const TextEntryView& entry, float x, float w);

// One row (drawrow.cpp) at the frame's x and width.
void drawRow(int32_t page, int32_t index, float y0, bool selected, float valueRight);
float drawRowValue(const Row& row, float right, float y0, float cy, bool selected);
// How full an int or float slider's bar is: 0 at its minimum, 1 at its maximum.
float sliderFraction(const Row& row);
// The label fitted before the value column (left) with room kept for its NEW
// mark, and the mark after it.
enum class NewMark { None, Badge, Dot };
void drawRowLabel(const std::string& text, float lx, float left, float cy, uint32_t colour, bool selected,
                  NewMark mark);

// What the frame publishes: the menu's x and width as drawn, the bottom edge
// for the notices, the banner rectangle and the holiday switches.
struct MenuFrame {
  float x = 0.03f, w = 0.25f;
  float y = 0.07f;  // the top edge as drawn
  float bottom = 0.0f;
  float lastHeight = 0.3f;
  float banner[4] = {0, 0, 0, 0};
  bool holiday = false, snowing = false;
};
const MenuFrame& menuFrame();
// The notices' look from the theme, the settings and the frame.
NoticeLook noticeLook();
// The drawing's kept state back to the start (tests).
void resetMenuDrawing();

}  // namespace ui
