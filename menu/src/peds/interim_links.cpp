// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <string>
#include <vector>

#include "addons/addons.h"

namespace addons {
// Replaced when the addons' data lists land: no addon lines.
std::vector<std::string> dataLines(int) { return {}; }
}  // namespace addons
