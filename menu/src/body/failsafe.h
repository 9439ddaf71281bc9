// Restore points of the story characters: the failsafe page and the way
// back for a character who lost their head or body.
#pragma once

#include <cstdint>

namespace failsafe {
// The Restore Character (Failsafe) page; -1 when there is none.
int32_t registerPage();
bool playedLacksHeadOrBody();
bool restore(int point, bool quiet);
}  // namespace failsafe
