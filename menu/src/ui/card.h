// Cards: what the open menu draws beside itself.
#pragma once

#include "ui/menu.h"
#include "ui/nav.h"

namespace ui {
void drawCard(const Menu& page, const NavEntry& entry, float x, float w, float menuY);
}  // namespace ui
