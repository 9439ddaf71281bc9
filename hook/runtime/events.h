// Plugin events.
#pragma once
#include <windows.h>

namespace events {
void dispatch();
void removeModule(HMODULE module);
}  // namespace events
