// The ped and vehicle models the stand-in game knows by name, with what the
// game itself tells of them: whether this build has the model (IS_MODEL_A_PED
// and IS_MODEL_A_VEHICLE say yes), a boat, in the police group, an animal.
// A small synthetic set, kept apart from the menu's catalogue in the same
// order (a test compares the two entry by entry).
#pragma once

namespace gamemodels {

struct GamePed {
  const char* name;
  bool valid;
  bool police;
  bool animal;
};

inline constexpr GamePed kGamePeds[] = {
    {"player_story000_00", true, false, false},
    {"player_story000_01", true, false, false},
    {"s_m_x_aa_privatesecurityhighend_00", true, false, false},
    {"s_m_x_aa_privatesecurityhigh_00", true, false, false},
    {"s_m_x_aa_elitecoastguardheavy_00", true, false, false},
    {"s_m_x_aa_elitecoastguardlight_00", true, false, false},
    {"s_m_x_aa_elitecoastguard_00", true, false, false},
    {"g_m_m_penthouse_security_00", true, false, false},
    {"g_m_m_penthouse_security_01", true, false, false},
    {"s_m_m_aa_bouncerhigh_00", true, false, false},
    {"s_m_x_aa_bouncerlow_00", true, false, false},
    {"g_m_m_guardia_grd_00", true, false, false},
    {"g_m_m_guardia_00", true, false, false},
    {"g_f_m_guardia_00", true, false, false},
    {"cs_the_hitman", true, false, false},
    {"cs_hitman", true, false, false},
    {"cs_valentinabodyguard", false, false, false},
    {"s_f_x_aa_privatesecurityhighend_00", true, false, false},
    {"s_f_x_di_privatesecurity_00", true, false, false},
    {"s_f_x_aa_securityguard_00", true, false, false},
    {"a_m_y_bystander_00", true, false, false},
    {"s_m_y_cop_01", true, true, false},
    {"cra_frog_bullamerican_m_00", true, false, true},
    {"a_c_deer", true, false, true},
    {"tg_wl_dancer_00", true, false, false},
    {"ag_beuz_m_01", true, false, false},
    {"a_m_x_aa_tourist_casual_xxl_low_00", true, false, false},
    {"a_f_x_aa_fitness_sport_xxl_mid_00", true, false, false},
    {"cs_tg_kid_00", true, false, false},
    {"tg_wl_sailor_00", true, false, false},
    {"cs_tg_toddler_00", true, false, false},
};

struct GameVehicle {
  const char* name;
  bool valid;
  bool boat;
};

inline constexpr GameVehicle kGameVehicles[] = {
    {"emerus", true, false},         {"coquette4", true, false},      {"buffalo", true, false},
    {"tg_bike_a", true, false},      {"tg_patrol_boat", true, true},  {"tg_dinghy", true, true},
    {"tg_retired_truck", false, false}, {"tg_police_cruiser", true, false}, {"tg_fire_truck", true, false},
    {"tg_plane", true, false},
};

}  // namespace gamemodels
