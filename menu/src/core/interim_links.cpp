// Entry points of areas that have not landed yet, in their off state.
#include "body/failsafe.h"
#include "peds/animals.h"
#include "peds/asplayer.h"

namespace animals {
// Replaced when the peds area lands: no animals yet.
bool isPlayerAnimal() { return false; }
}  // namespace animals

namespace asplayer {
// Replaced when the peds area lands: the as-player option is off.
Snapshot snapshot(const game::Entity&) { return {}; }
// Replaced when the peds area lands: off, nothing applied.
void apply(const game::Entity&, const Snapshot&, bool, bool) {}
// Replaced when the peds area lands: nothing was kept.
void giveBack(const game::Entity&) {}
// Replaced when the peds area lands: nothing kept.
void rememberOwn(const game::Entity&) {}
}  // namespace asplayer

namespace failsafe {
// Replaced when the body area lands: no restore points.
void keepPointBefore(const char*) {}
}  // namespace failsafe
