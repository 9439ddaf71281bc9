// Interfaces of other areas that the text entry, NEW tags and cards call
// before those areas land on main.
#include "services/settings.h"

namespace settings {
// Replaced when the settings area lands.
void save() {}
}  // namespace settings
