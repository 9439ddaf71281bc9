// The glyph table scaled to the font the overlay really draws (it may lack
// the menu's font and draw another): one measure of a reference text through
// the hook, against the table's width of the same text.
#pragma once

namespace ui {

// From the window check: measures at start (until the hook answers), when
// the window's size changed, and every 10 s, since the overlay may settle on
// another font after the menu started; sets the table's scale.
void measureDrawnFont(double now);
// The text the measure uses.
extern const char* const kFontReference;

void resetDrawnFont();

}  // namespace ui
