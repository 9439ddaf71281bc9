// The update check.
#pragma once

#include <cstdint>

namespace updates {

// The update check's switch (settings key update_check), on by default.
extern int32_t checkSetting;

}  // namespace updates
