// The training levels' locks.
#pragma once

namespace trainingMenu {
void clearLocks();
}  // namespace trainingMenu
