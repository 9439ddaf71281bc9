// Weapon customisation as the giving, pages and step of the weapons call it:
// fitting a part, refreshing the gun in the hand, the gunplay rows and step,
// and the Customize Weapons pages.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace ui {
struct Menu;
}

namespace wmods {
// Books and fits one part; the result code ("" done) and a detail text.
std::string fitPart(const game::Entity& ped, uint32_t weapon, uint32_t part, uint32_t slot, std::string* detail);
// When the ped holds that weapon: unarmed and back.
void refreshInHand(const game::Entity& ped, uint32_t weapon);
// Appends the gunplay rows to a page and returns it.
ui::Menu& addGunplayRows(ui::Menu& page);
void tickGunplay(double now);
// The Customize Weapons page index, -1 for none.
int32_t registerPages();
}  // namespace wmods
