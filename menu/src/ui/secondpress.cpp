/*
 * Keeps one pending item: a first press at 10.0 can be confirmed up to 13.0.
 */
#include "ui/secondpress.h"

#include "core/log.h"

namespace ui {

bool SecondPress::confirm(const std::string& on, double now) {
  if (now > until || item != on) {
    item = on;
    until = now + 3.0;
    util::notify("Press Delete again to confirm");
    return false;
  }
  clear();
  return true;
}

}  // namespace ui
