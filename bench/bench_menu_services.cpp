// The services' per-frame work against the 16.7 ms frame of a 60 fps game:
// keybinds::tick with 30 bindings and a key pressed each frame that none of
// them has, and one Remember Options check over 400 pages of 10 rows.
#include <string>

#include "bench/bench.h"
#include "services/keybinds.h"
#include "services/remember.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/layer.h"
#include "ui/menu.h"

namespace {
bool inView() { return true; }
bool g_flags[400][10];
}  // namespace

int main() {
  ui::setVisibleSource(inView);
  ui::resetHotkeySettings();
  const ui::LayerInfo none;
  ui::useLayer(&none);
  for (int i = 0; i < keybinds::kMaxBindings; ++i) {
    keybinds::Binding b;
    b.key = 'B' + (i % 20);
    b.modifiers = i / 20 + 1;
    b.padCombo = 0;
    b.when = i % 3;
    b.page = "page";
    b.row = "row " + std::to_string(i);
    keybinds::list().push_back(b);
  }
  double now = 0.0;
  auto tick = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      now += 0.016;
      ui::keyboardHandler('Z', 1, 0, 0, 0, 0, 0);
      ui::inputFrame(now);
      keybinds::tick(now);
      ui::keyboardHandler('Z', 1, 0, 0, 0, 1, 1);
    }
  };
  bench::report("keybinds::tick with 30 bindings vs the 16.7 ms frame", bench::bestNs(tick, 2000), 16.7e6, 0.01);

  for (int p = 0; p < 400; ++p) {
    const int32_t page = ui::addPage("Page " + std::to_string(p), "");
    for (int r = 0; r < 10; ++r) ui::page(page).addToggle("Row " + std::to_string(r), &g_flags[p][r], "", nullptr);
  }
  remember::walkAllPages();
  auto check = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) remember::check();
  };
  bench::report("remember::check over 400 pages vs the 16.7 ms frame", bench::bestNs(check, 20), 16.7e6, 0.1);
  return bench::finish();
}
