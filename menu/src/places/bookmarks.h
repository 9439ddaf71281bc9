// The undo-teleport stack.
#pragma once

namespace bookmarks {
void pushUndo();
}  // namespace bookmarks
