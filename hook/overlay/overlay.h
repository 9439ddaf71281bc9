// The overlay as the rest of the hook sees it: frame hand-over, painter
// thread, notifications, texture decoder, game visibility, overlay shot.
#pragma once

namespace overlay {
// Creates the wake event and starts the painter thread (init thread, once).
void startThread();
// Empties the frame list (start of the per-frame tick).
void beginFrame();
// Queues the notification cards (after the scripts).
void drawNotifications();
// Hands the frame's commands to the painter (end of the tick).
void submitFrame();
// Stops the texture decode thread (before plugins are unloaded).
void stopDecoder();
// Frees the pixels of the textures a module made from pixels (it is being
// unloaded or was switched off); their ids stay, drawing nothing.
void dropTexturesOf(const void* module);

// The game window is in front, a window of the game is, or it is in plain
// view (cached for 100 ms). Any thread.
bool gameVisible();
// The game window exists, is not minimized, and can be seen. Any thread.
bool gameShown();
// Client size of the game window in pixels; false when none is known.
bool viewSize(float& width, float& height);
// Asks the painter to save its next picture as TorvOverlay.png; returns
// whether a request was already pending.
bool requestShot();
}  // namespace overlay
