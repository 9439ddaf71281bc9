// The hotkeys every frame: each feature asks ui::hotkeyKey, whose automatic
// resolution as written calls itself for every hotkey below (2^id calls). The
// cached resolution against the direct one, both over all 15 hotkeys with
// every setting automatic; and the input frame with the 15 hotkey tests
// beside the 16.7 ms frame of a 60 fps game.
#include <cstdio>

#include "bench/bench.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/layer.h"

namespace {
bool inView() { return true; }
volatile int g_sink = 0;
}  // namespace

int main() {
  ui::setVisibleSource(inView);
  ui::resetHotkeySettings();
  const ui::LayerInfo none;
  ui::useLayer(&none);
  auto cached = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
      for (int id = 0; id < ui::kHotkeyCount; ++id) g_sink += ui::hotkeyKey(id);
  };
  auto direct = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
      for (int id = 0; id < ui::kHotkeyCount; ++id) g_sink += ui::hotkeyKeyDirect(id);
  };
  bench::compare("15 automatic hotkeys resolved, cached vs as written", 0.01, 20, cached, direct);

  double now = 0.0;
  auto frame = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      now += 0.016;
      ui::inputFrame(now);
      for (int id = 0; id < ui::kHotkeyCount; ++id) g_sink += ui::hotkeyPressed(id);
    }
  };
  const double ns = bench::bestNs(frame, 2000);
  bench::report("input frame with 15 automatic hotkeys vs the 16.7 ms frame", ns, 16.7e6, 0.001);
  return bench::finish();
}
