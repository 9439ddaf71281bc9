// The built-in model lists: a small synthetic set in the catalogue's line
// format, not the game's lists. menu/data/vehicles.txt and peds.txt hold the
// same lines; the stand-in game keeps its own copy of these models
// (testgame/gamemodels.h) and a test compares the two entry by entry.
#pragma once

#include <cstddef>

namespace models {

inline constexpr const char* kBuiltinVehicleLines[] = {
    "Super|emerus",
    "Super|coquette4|0x96F79E5E3405B7E9|name=Coquette (Wrapped);presets=0x5D4BA9DE,0x2ADF61F5",
    "Muscle|buffalo",
    "Motorcycles & Bicycles|tg_bike_a",
    "Emergency & Military|tg_patrol_boat",  // a boat filed outside Boats
    "Boats|tg_dinghy",
    "Industrial & Utility|tg_retired_truck",  // the running build rejects it
    "Emergency & Military|tg_police_cruiser||title=Police Cruiser",
    "Emergency & Military|tg_fire_truck||title=Fire Truck",
    "Planes|tg_plane",
};

inline constexpr const char* kBuiltinPedLines[] = {
    "Player & Protagonists|player_story000_00||name=Lucia (Player Model)",
    "Player & Protagonists|player_story000_01",
    "Security & Guards|s_m_x_aa_privatesecurityhighend_00",
    "Security & Guards|s_m_x_aa_privatesecurityhigh_00",
    "Military & Coast Guard|s_m_x_aa_elitecoastguardheavy_00",
    "Military & Coast Guard|s_m_x_aa_elitecoastguardlight_00",
    "Military & Coast Guard|s_m_x_aa_elitecoastguard_00",
    "Security & Guards|g_m_m_penthouse_security_00",
    "Security & Guards|g_m_m_penthouse_security_01",
    "Service & Workers|s_m_m_aa_bouncerhigh_00",
    "Service & Workers|s_m_x_aa_bouncerlow_00",
    "Gangs|g_m_m_guardia_grd_00",
    "Gangs|g_m_m_guardia_00",
    "Gangs|g_f_m_guardia_00",
    "Story Characters|cs_the_hitman",
    "Story Characters|cs_hitman",
    "Story Characters|cs_valentinabodyguard",  // the running build rejects it
    "Security & Guards|s_f_x_aa_privatesecurityhighend_00",
    "Security & Guards|s_f_x_di_privatesecurity_00",
    "Security & Guards|s_f_x_aa_securityguard_00",
    "Ambient Male|a_m_y_bystander_00",
    "Police & Law|s_m_y_cop_01",
    "Animals/Amphibians/Land|cra_frog_bullamerican_m_00||name=American Bullfrog",
    "Animals/Mammals/Land|a_c_deer",
    // Look models of every body (the body table's).
    "Ambient Female|tg_wl_dancer_00",
    "Ambient Male|ag_beuz_m_01",
    "Ambient Male|a_m_x_aa_tourist_casual_xxl_low_00",
    "Ambient Female|a_f_x_aa_fitness_sport_xxl_mid_00",
    "Story Characters|cs_tg_kid_00",
    "Ambient Male|tg_wl_sailor_00",
    "Story Characters|cs_tg_toddler_00",
};

inline constexpr const char* const* builtinVehicles = kBuiltinVehicleLines;
inline constexpr size_t kBuiltinVehicleCount = sizeof kBuiltinVehicleLines / sizeof kBuiltinVehicleLines[0];
inline constexpr const char* const* builtinPeds = kBuiltinPedLines;
inline constexpr size_t kBuiltinPedCount = sizeof kBuiltinPedLines / sizeof kBuiltinPedLines[0];

}  // namespace models
