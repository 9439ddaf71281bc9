// The Body Shape pages and their actions on the played character's record.
#pragma once

#include <cstdint>
#include <string>

#include "ui/menu.h"

namespace bodyshape {

// Creates the sixteen pages once; the index of "Body Shape".
int32_t registerPages();
// Whether index is one of the sixteen.
bool isBodyShapePage(int32_t index);
// True when the page can show its rows; else adds "Not Available" with the reason.
bool pageAvailable(ui::Menu& page);
std::string characterText();

void setAllFat(float value);
void setAllMuscle(float value);
void resetPart(int part);
void resetBody();
void resetEverything();
void randomFace();
void resetFace();
void resetFit();
void bounceOff();

// Tests: the pages as before registration.
void resetPagesForTests();

}  // namespace bodyshape
