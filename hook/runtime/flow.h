// Story flow watch and phone app tiles.
#pragma once

namespace flow {
void tick();
void clearPhoneApps();
}  // namespace flow
