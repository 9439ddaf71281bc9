// Off states of what the drawing asks of areas that have not landed here.
#include "core/addons.h"

namespace addons {
// Replaced when the addon host lands: no addon runs.
std::vector<std::pair<std::string, std::string>> activeList() { return {}; }
}  // namespace addons
