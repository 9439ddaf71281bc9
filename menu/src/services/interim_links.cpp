// Link-only stand-ins for interfaces of other areas that are not in the tree
// yet; each goes when its area lands.
#include <cstdint>
#include <string>

#include "core/addons.h"

namespace addons {
// Off until the addon host lands: no keys of its own.
void loadSettings(const util::Ini&) {}
// Off until the addon host lands.
void saveSettings(util::Ini&) {}
}  // namespace addons
