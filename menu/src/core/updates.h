// The update check.
#pragma once

namespace updates {

// The update check's switch (settings key update_check), on by default.
bool& checkSetting();

}  // namespace updates
