// Teleports.
#pragma once

namespace teleport {
bool isBusy();
}  // namespace teleport
