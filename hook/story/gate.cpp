// The gate of the entity and weapon exports.
#include "core.h"
#include "engine.h"
#include "image.h"
#include "scripts.h"
#include "spawn.h"

namespace spawn {
// The checks run in order and the first that fails logs its reason under the caller's name. True
// means a script fiber, a known build and nothing reported missing for the pin and unpin patterns.
bool ready(const char* caller) {
  if (!scripts::inScriptFiber()) {
    core::log("%s: refused: it waits for the game, so only a script can call it", caller);
    return false;
  }
  if (!core::knownBuild()) {
    core::log("%s: off: game build %u is not one Torvalen knows (docs/NEW-BUILD.md)", caller, getGameVersion());
    return false;
  }
  const std::string missing = missingPatterns({kPin, kUnpin});
  if (!missing.empty()) {
    core::log("%s: spawning is %s", caller, missing.c_str());
    return false;
  }
  return true;
}
}  // namespace spawn
