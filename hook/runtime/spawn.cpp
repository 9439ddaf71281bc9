// Map markers (filled in by the story services).
#include "spawn.h"

namespace spawn {
void tickMarkers() {}
void clearMarkers() {}
}  // namespace spawn
