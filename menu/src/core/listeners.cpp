#include "core/listeners.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace game {

namespace {
Listeners g_listeners;

struct ListName {
  const char* name;
  size_t offset;
};
#define LIST(n) {#n, offsetof(Listeners, n)}
const ListName kLists[] = {
    LIST(beforeBodyChange), LIST(leavingBody),    LIST(takingOver),     LIST(bodyChanged),  LIST(givingBack),
    LIST(isOwnPed),         LIST(isStowed),       LIST(playerIsAnimal), LIST(playerHidden), LIST(viewHeld),
    LIST(entitySpawned),    LIST(modelChanged),   LIST(moduleFound),    LIST(modulesScanned), LIST(teleported),
};
#undef LIST
// Every list holds four function pointers: a list added to Listeners and not
// to the names above stops the build here.
static_assert(sizeof(Listeners) == std::size(kLists) * sizeof(ListenerList<void (*)()>), "a list is not named");
}  // namespace

Listeners& listeners() { return g_listeners; }
void clearListeners() { g_listeners = Listeners{}; }

std::vector<SlotFill> listenerFill() {
  std::vector<SlotFill> out;
  for (const ListName& l : kLists) {
    void (*first)() = nullptr;
    memcpy(&first, reinterpret_cast<const char*>(&g_listeners) + l.offset, sizeof first);
    out.push_back({l.name, first != nullptr});
  }
  return out;
}

}  // namespace game
