// Spooner Mode's record, apart from the rest of the Spooner: the features
// that only ask whether the mode runs link this alone.
#include "spawner/spooner.h"

namespace spooner {

ModeState& mode() {
  static ModeState state;
  return state;
}

bool isActive() { return mode().active; }

}  // namespace spooner
