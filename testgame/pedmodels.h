// The ped models the stand-in knows, with what the game itself tells of
// them: in the police group, an animal. The game's data, kept apart from the
// menu's catalogue (a test compares the two).
#pragma once

namespace pedscombat {

struct GamePed {
  const char* name;
  bool police;
  bool animal;
};

inline constexpr GamePed kGamePeds[] = {
    {"s_m_x_aa_privatesecurityhighend_00", false, false},
    {"s_m_x_aa_privatesecurityhigh_00", false, false},
    {"s_m_x_aa_elitecoastguardheavy_00", false, false},
    {"s_m_x_aa_elitecoastguardlight_00", false, false},
    {"s_m_x_aa_elitecoastguard_00", false, false},
    {"g_m_m_penthouse_security_00", false, false},
    {"g_m_m_penthouse_security_01", false, false},
    {"s_m_m_aa_bouncerhigh_00", false, false},
    {"s_m_x_aa_bouncerlow_00", false, false},
    {"g_m_m_guardia_grd_00", false, false},
    {"g_m_m_guardia_00", false, false},
    {"g_f_m_guardia_00", false, false},
    {"cs_the_hitman", false, false},
    {"cs_hitman", false, false},
    {"cs_valentinabodyguard", false, false},
    {"s_f_x_aa_privatesecurityhighend_00", false, false},
    {"s_f_x_di_privatesecurity_00", false, false},
    {"s_f_x_aa_securityguard_00", false, false},
    {"a_m_y_bystander_00", false, false},
    {"s_m_y_cop_01", true, false},
    {"a_c_deer", false, true},
};

}  // namespace pedscombat
