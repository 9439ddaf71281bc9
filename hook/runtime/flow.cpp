// Story flow: the once-a-frame step of the story services.
#include "flow.h"

#include "flowrunner.h"
#include "phone.h"

namespace flow {
void tick() {
  watchForTiles();
  handPhoneList();
  tickArmed();
  tickStats();
  tickJumpWatch();
}
}  // namespace flow
