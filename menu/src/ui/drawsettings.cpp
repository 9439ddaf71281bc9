#include "ui/drawsettings.h"

namespace ui {

float menuX = 0.03f;
float menuY = 0.07f;
float menuWidth = 0.25f;
bool showLogo = true;
bool snow2 = false;
bool showHints = true;
bool newTags = true;
float textNudge = 0.0f;
bool pricedownHeadings = true;

void resetDrawSettings() {
  menuX = 0.03f;
  menuY = 0.07f;
  menuWidth = 0.25f;
  showLogo = true;
  snow2 = false;
  showHints = true;
  newTags = true;
  textNudge = 0.0f;
  pricedownHeadings = true;
}

}  // namespace ui
