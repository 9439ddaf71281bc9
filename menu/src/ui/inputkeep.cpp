// The hook-only form of keeping input from the game.
#include "ui/inputkeep.h"

#include "core/hookapi.h"

namespace pads {

void keepInputFromGame(int flags) {
  int bits = 0;
  if (flags & 0x101) bits |= 1;
  if (flags & 0x002) bits |= 2;
  if (bits) hookapi::blockGameInput(bits);
}

}  // namespace pads
