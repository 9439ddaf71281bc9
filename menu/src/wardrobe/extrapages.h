// The Extra Pieces pages: the page of groups ("wardrobe_extra") and the page
// of one group ("wardrobe_extra_group"), for the story character while the
// pages act on it (phone cases only there), else for the Clothing target.
#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace wardrobe {

void buildExtraPiecesPage(ui::Menu& page);
void buildExtraGroupPage(ui::Menu& page);
// The two pages' indexes, each made with its builder on first use.
int32_t extraPiecesPage();
int32_t extraGroupPage();
// The group the group page shows: -3 phone cases, -2 story outfit pieces, -1
// unsorted kit pieces, 0 to 42 kit pieces of a category, -100 - s kit source s.
int32_t& extraGroup();

// Tests: the state of a fresh load.
void resetExtraPages();

}  // namespace wardrobe
