// Interfaces of other areas that the text entry, NEW tags and cards call
// before those areas land on main.
#include "services/settings.h"
#include "ui/newtags.h"

namespace ui {
// Replaced when the drawing settings land (new_tags, on by default).
bool newTags = true;
}  // namespace ui

namespace settings {
// Replaced when the settings area lands.
void save() {}
}  // namespace settings
