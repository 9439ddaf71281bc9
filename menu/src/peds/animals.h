// Playing as an animal: what the Model Changer calls after a change.
#pragma once

#include "core/native.h"

namespace ui {
struct Menu;
}

namespace animals {
void onBecome(const game::Entity& ped);
void buildControlsPage(ui::Menu& page);
}  // namespace animals
