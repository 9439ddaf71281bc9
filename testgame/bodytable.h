// The body each of the stand-in's own look models is made for: 'm', 'f', 'M',
// 'F' (very large), 'b' (big), 'k' (child), 'i' (infant). Kept apart from the
// menu's body table in the same order (a test compares the two entry by entry).
#pragma once

namespace tgbody {

struct BodyModel {
  const char* name;
  char bodyClass;
};

inline constexpr BodyModel kBodyModels[] = {
    {"tg_wl_dancer_00", 'f'},
    {"ag_beuz_m_01", 'b'},
    {"a_m_x_aa_tourist_casual_xxl_low_00", 'M'},
    {"a_f_x_aa_fitness_sport_xxl_mid_00", 'F'},
    {"cs_tg_kid_00", 'k'},
    {"tg_wl_sailor_00", 'm'},
    {"cs_tg_toddler_00", 'i'},
};

}  // namespace tgbody
