// The weather types the stand-in's timecycle knows, in its own order: the
// game's data, kept apart from the menu's table (a test compares the two).
#pragma once

namespace tgweather {

// Supplies the names that load() in weather.cpp hashes into its type list, in this order. Order
// therefore sets the index typeIndex() returns and the forced field holds, and inserting a name
// shifts the later ones. Position and index can differ, because load() drops duplicates, missing
// types and remapped ones: "am_clear_w" is at position 48 from zero but gets index 46, after the
// second "sandstorm" and "highpressure" fall out, while "am_rain" keeps 24. weather.cpp also
// spells out some names itself, for its cycle, its first weather and the mission's rain, so a
// rename here must be repeated there.
inline constexpr const char* kGameTypes[] = {
    "am_highpressure", "am_highpressure_cool", "am_clear", "am_clear_cool", "am_sunny", "am_scattered_clouds",
    "am_clouds", "am_mixed", "am_mixed_heavy", "am_overcast_light", "am_overcast_bright", "am_overcast",
    "am_haze", "am_haze_cool", "am_veryhaze", "am_misty", "am_patchymist", "am_fog", "am_veryfoggy",
    "am_seafog", "am_drizzle", "am_shower", "am_heavyshowera", "am_heavyshowerb", "am_rain", "am_heavyrain",
    "am_convection", "am_thunder", "am_thunder_lightning", "am_thunder_storm", "am_tropical_storm",
    "am_hurricane", "sandstorm", "highpressure", "sunny", "misty", "fog", "clouds", "overcastdark", "drizzle",
    "rain", "thunder", "thunderstorm", "hurricane", "shower", "sandstorm", "am_highpressure_w",
    "am_highpressure_cooln_w", "am_clear_w", "am_clear_cooln_w", "am_sunny_w", "am_mixed_w", "am_misty_w",
    "am_patchymist_w", "am_fog_w", "am_veryfoggy_w", "am_overcast_bright_w", "am_scattered_clouds_w",
    "am_drizzle_w", "am_shower_w", "am_convection_w", "am_seafog_w", "am_highpressure_sp",
    "am_highpressure_cooln_sp", "am_clear_sp", "am_sunny_sp", "am_scattered_clouds_sp", "am_mixed_sp",
    "am_overcast_bright_sp", "am_clouds_sp", "am_drizzle_sp", "am_rain_sp", "am_heavyrain_sp", "am_shower_sp",
    "am_shower_clear_sp", "am_shower_mixed_sp", "am_shower_mixedh_sp", "am_shower_thin_sp",
    "am_shower_thick_sp", "am_convection_sp", "am_misty_sp", "am_patchymist_sp", "am_fog_sp",
    "am_veryfoggy_sp", "am_seafog_sp", "am_highpressure_su", "am_clear_su", "am_sunny_su", "am_clear_cool_su",
    "am_scattered_clouds_su", "am_scattered_cool_clouds_su", "am_clouds_su", "am_haze_su", "am_haze_cool_su",
    "am_veryhaze_su", "am_mixed_su", "am_mixed_cool_su", "am_mixed_heavy_su", "am_overcast_bright_su",
    "am_overcast_bright_cool_su", "am_overcast_su", "am_rain_su", "am_heavyrain_su", "am_shower_su",
    "am_shower_clear_su", "am_shower_mixed_su", "am_shower_mixedh_su", "am_shower_thin_su",
    "am_shower_thick_su", "am_heavyshowera_su", "am_heavyshowerb_su", "am_drizzle_su", "am_thunder_su",
    "am_thunder_thick_su", "am_thunder_lightning_su", "am_thunder_storm_su", "am_tropical_storm_su",
    "am_convection_su", "am_highpressure_au", "am_clear_au", "am_clear_cool_au", "am_sunny_au",
    "am_scattered_clouds_au", "am_scattered_clouds_cool_au", "am_clouds_au", "am_mixed_au",
    "am_mixed_heavy_au", "am_haze_au", "am_overcast_bright_au", "am_overcast_au", "am_rain_au",
    "am_heavyrain_au", "am_shower_au", "am_shower_clear_au", "am_shower_mixed_au", "am_shower_mixedh_au",
    "am_shower_thin_au", "am_shower_thick_au", "am_heavyshowera_au", "am_heavyshowerb_au", "am_drizzle_au",
    "am_thunder_au", "am_thunder_thick_au", "am_thunder_lightning_au", "am_thunder_storm_au",
    "am_tropical_storm_au", "am_hurricane_au", "am_misty_au", "am_patchymist_au", "am_fog_au",
    "am_veryfoggy_au", "am_convection_au", "am_seafog_au", "am_mission_stealsafe", "am_mission_confront",
    "am_mission_escort", "am_mission_escortmb", "am_mission_wheelchair", "am_mission_launchparty",
    "am_mission_penthouse", "am_mission_confront02", "am_mission_confront03", "am_mission_kidnap",
    "am_mission_keyscookout", "am_mission_airportfinale", "am_mission_takendeal",
};

}  // namespace tgweather
