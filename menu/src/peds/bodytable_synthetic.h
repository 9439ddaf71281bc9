// The body table: which body a ped model's look is made for, by the joaat of
// the model's name. A small synthetic set in the table's form (a row for
// every class), not the game's data; the stand-in game keeps its own copy
// (testgame/bodytable.h) and a test compares the two entry by entry.
#pragma once

#include "peds/wearlook.h"

namespace wearlook {

// Sorted by hash.
inline constexpr BodyRow kBodyRows[] = {
    {0x155F7F0B, 'f'},  // tg_wl_dancer_00
    {0x49355C4F, 'b'},  // ag_beuz_m_01
    {0x51101D8F, 'M'},  // a_m_x_aa_tourist_casual_xxl_low_00
    {0xA398811D, 'F'},  // a_f_x_aa_fitness_sport_xxl_mid_00
    {0xBF2BCC46, 'k'},  // cs_tg_kid_00
    {0xD52650AB, 'm'},  // tg_wl_sailor_00
    {0xE819A1BE, 'i'},  // cs_tg_toddler_00
};

}  // namespace wearlook
