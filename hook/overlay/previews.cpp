// Game preview pictures: opening the game's UI texture store (painter thread)
// and decoding its pictures for the overlay's textures.
#include "previews.h"

#include <atomic>
#include <new>
#include <string>

#include "core.h"
#include "gamedir.h"
#include "painter.h"

namespace previews {
namespace {
// Hands the opening of the texture store from the calling threads to the painter through one
// shared atomic state. request moves it from NotAsked to Asked and wakes the painter, whose
// openStore settles it as Open or Failed for good. decode does not look at the state itself.
std::atomic<int> storeState{NotAsked};
}  // namespace

int state() { return storeState.load(); }

int request(uint64_t key) {
  int s = storeState.load();
  if (s == NotAsked) {
    // Of several first callers just one wins the exchange, so the painter is woken once.
    if (storeState.compare_exchange_strong(s, Asked)) {
      overlay::wakePainter();
      return -2;
    }
    // s now holds the state another thread set.
  }
  if (s == Asked) return -2;
  if (s == Failed || !texstore::has(key)) return -1;
  return 0;
}

void openStore() {
  if (storeState.load() != Asked) return;
  const std::wstring path = gamedir::findUiStore(core::hookDir());
  std::string error;
  if (!path.empty() && texstore::open(path, &error)) {
    // Set only after open has returned, so a thread that reads Open can go on to look up keys.
    storeState.store(Open);
    core::log("previews: opened the game's UI texture store");
    return;
  }
  storeState.store(Failed);
  core::log("previews: %s; local previews still available",
            path.empty() ? "ttdb_ui.ttpf not found (set TORVALEN_GAME_DIR)" : error.c_str());
}

bool decode(uint64_t key, bool icon, std::vector<uint32_t>* pixels, int* width, int* height) {
  std::string error;
  bool ok = false;
  try {
    texstore::Picture picture;
    if (texstore::decode(key, &picture, 1, &error)) {
      ok = makePixels(picture, icon, pixels, width, height);
      if (!ok) error = "unexpected preview dimensions";
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  if (!ok) core::log("previews: %016llX: %s", (unsigned long long)key, error.c_str());
  return ok;
}
}  // namespace previews
