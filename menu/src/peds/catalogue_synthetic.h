// A small synthetic ped catalogue (names, categories, check state) until the
// real catalogue lands; the stand-in game keeps its own list of them
// (testgame/pedmodels.h).
#pragma once

#include <cstdint>

namespace catalogue {
struct SyntheticPed {
  const char* name;
  const char* category;
  int32_t checkState;  // negative: rejected by the model check
  bool police;         // the stand-in puts it in the police group
  bool animal;
};
inline constexpr SyntheticPed kSyntheticPeds[] = {
    {"s_m_x_aa_privatesecurityhighend_00", "Security & Guards", 1, false, false},
    {"s_m_x_aa_privatesecurityhigh_00", "Security & Guards", 1, false, false},
    {"s_m_x_aa_elitecoastguardheavy_00", "Military & Coast Guard", 1, false, false},
    {"s_m_x_aa_elitecoastguardlight_00", "Military & Coast Guard", 1, false, false},
    {"s_m_x_aa_elitecoastguard_00", "Military & Coast Guard", 1, false, false},
    {"g_m_m_penthouse_security_00", "Security & Guards", 1, false, false},
    {"g_m_m_penthouse_security_01", "Security & Guards", 1, false, false},
    {"s_m_m_aa_bouncerhigh_00", "Service & Workers", 1, false, false},
    {"s_m_x_aa_bouncerlow_00", "Service & Workers", 1, false, false},
    {"g_m_m_guardia_grd_00", "Gangs", 1, false, false},
    {"g_m_m_guardia_00", "Gangs", 1, false, false},
    {"g_f_m_guardia_00", "Gangs", 1, false, false},
    {"cs_the_hitman", "Story Characters", 1, false, false},
    {"cs_hitman", "Story Characters", 1, false, false},
    {"cs_valentinabodyguard", "Story Characters", -1, false, false},
    {"s_f_x_aa_privatesecurityhighend_00", "Security & Guards", 1, false, false},
    {"s_f_x_di_privatesecurity_00", "Security & Guards", 1, false, false},
    {"s_f_x_aa_securityguard_00", "Security & Guards", 1, false, false},
    {"a_m_y_bystander_00", "Ambient Male", 1, false, false},
    {"s_m_y_cop_01", "Police & Law", 1, true, false},
    {"a_c_deer", "Animals", 1, false, true},
};
}  // namespace catalogue
