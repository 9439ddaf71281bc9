#include "core/listeners.h"

namespace game {

namespace {
Listeners g_listeners;
}

Listeners& listeners() { return g_listeners; }
void clearListeners() { g_listeners = Listeners{}; }

}  // namespace game
