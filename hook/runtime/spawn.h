// Map markers of the story services.
#pragma once

namespace spawn {
void tickMarkers();
void clearMarkers();
}  // namespace spawn
