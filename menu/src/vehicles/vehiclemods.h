// The Vehicle Modifications page: its per-frame work.
#pragma once

#include <cstdint>
#include <functional>

namespace ui {
struct Menu;
}

namespace vehiclemods {
// The Vehicle Modifications and Paint pages, made on the first call; the
// extra rows go right after the Paint link. The Vehicle Modifications page.
int32_t registerPage(const std::function<void(ui::Menu&)>& extraRows);
void tick(double now);
}  // namespace vehiclemods
