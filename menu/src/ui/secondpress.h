// A Delete that asks for a second press on the same item within 3 s.
#pragma once

#include <string>

namespace ui {

struct SecondPress {
  std::string item;  // what the first press was on
  double until = 0;
  // The second press on `on` before the deadline: true, and the wait ends.
  // Otherwise "Press Delete again to confirm", and the wait starts for `on`.
  bool confirm(const std::string& on, double now);
  void clear() {
    item.clear();
    until = 0;
  }
};

}  // namespace ui
