// The menu's drawing settings (settings.ini), with their values before the
// settings file is read.
#pragma once

namespace ui {

extern float menuX;      // menu_x: left edge, fraction of the width
extern float menuY;      // menu_y: top edge, fraction of the height
extern float menuWidth;  // menu_width
extern bool showLogo;    // show_logo
extern bool snow2;       // snow2 ("Snow")
extern bool showHints;   // show_hints: the footer
extern bool newTags;     // new_tags: NEW dots on links
extern float textNudge;  // text_nudge, -0.3 to 0.3
extern bool pricedownHeadings;  // pricedown_headings
// accent is ui::chosenTheme (theme.h).

void resetDrawSettings();

}  // namespace ui
