// Plugin events (filled in by the event service).
#include "events.h"

namespace events {
void dispatch() {}
void removeModule(HMODULE) {}
}  // namespace events
