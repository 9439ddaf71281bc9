// The menu framework beside the 16.7 ms frame of a 60 fps game: ui::tick with
// the menu open on a 40-row page, and rebuilding a 2,000-row page by opening
// it, refreshing it and going Back to it.
#include <cstdio>
#include <string>

#include "bench/bench.h"
#include "ui/inputcontext.h"
#include "ui/layer.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/tick.h"

namespace {
bool inView() { return true; }
bool g_on = false;
int32_t g_value = 3;
}  // namespace

int main() {
  ui::setVisibleSource(inView);
  const ui::LayerInfo none;
  ui::useLayer(&none);
  const int32_t main = ui::addPage("Main Menu", "main_menu");
  const int32_t forty = ui::addPage("Forty", "forty");
  const int32_t big = ui::addPage("Big", "big");
  ui::page(main).addLink("Forty", forty, "", nullptr).addLink("Big", big, "", nullptr);
  ui::page(forty).builder = [](ui::Menu& m) {
    for (int i = 0; i < 40; ++i)
      m.addToggle("Toggle " + std::to_string(i), &g_on, "A help text of a usual length for a row.", nullptr);
  };
  ui::page(big).builder = [](ui::Menu& m) {
    for (int i = 0; i < 2000; ++i)
      m.addInt("Row " + std::to_string(i), &g_value, 0, 10, 1, nullptr, "Help of the row.", nullptr);
  };

  ui::open();
  ui::openPage(forty);
  double now = 0.0;
  auto tick = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      now += 0.016;
      ui::tick(now, 0.016f);
    }
  };
  bench::report("ui::tick open on a 40-row page vs the 16.7 ms frame", bench::bestNs(tick, 500), 16.7e6, 0.05);

  ui::back();
  auto rebuild = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      ui::openPage(big);
      ui::refresh();
      ui::openPage(forty);
      ui::back();  // back to the big page: built again
      ui::back();
    }
  };
  // Three builds of the big page per round.
  const double ns = bench::bestNs(rebuild, 5) / 3;
  bench::report("one build of a 2,000-row page vs the 16.7 ms frame", ns, 16.7e6, 0.5);
  return bench::finish();
}
