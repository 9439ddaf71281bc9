// Connects the areas at start: the main menu's page builders (entries left
// unset only, so a test's own stay), core's custody listeners and the
// frame's questions to the features.
#pragma once

namespace app {

void wire();

}  // namespace app
