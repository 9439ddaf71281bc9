// The menu's two loops: the UI script's frame with its ordered step table,
// and entry with the undo chain at unload. The process-wide switches are in
// core/process.h.
#pragma once

#include <cstddef>

#include "core/process.h"

namespace app {

// One per-frame step; its label is its own qualified name, compared by pointer.
struct Step {
  const char* label;
  void (*run)(double now, float dt);
};
struct StepList {
  const Step* rows;
  size_t count;
};

// What the frame calls, in order; tests put their own rows and clock in.
struct LoopParts {
  double (*clock)();            // seconds
  bool (*playerPedExists)();    // the hot-reload recovery waits for it
  StepList input;               // steps 1 and 2 (pads, UI)
  StepList features;            // steps 3 to 48 (features, then drawing)
  const Step* recovery;         // hot-reload recovery, in order (dt unused)
  size_t recoveryCount;
};
LoopParts& loopParts();
// The menu's own parts.
LoopParts defaultLoopParts();

// State of the running UI script.
struct Loop {
  double prev = 0.0;
  bool recovered = false;
};

// The script handed to the hook: start-up, then one frame per game frame.
void uiScript();
// Start-up steps after the first-entry check; fills loop.prev last.
void startUp(Loop& loop);
// One frame's work (without the closing scriptWait); a re-claim waits inside.
// A step that runs Unload ends the frame's steps there.
void frame(Loop& loop);
// The frame's own hotkeys, between the input and the feature steps: Clean
// Recording (hotkey 1) and Reload Plugins by its pad combination (hotkey 11).
void loopHotkeys();

// Entry and teardown. The chain runs once: from the hook's unload handler,
// or at detach when the handler has not run.
struct UndoStep {
  const char* name;
  void (*run)(bool processEnding);
};
void attach(void* module);
void detach(bool processEnding);
void onUnload();
bool undone();
// The chain's options row: the values the next copy restores written for it,
// the rest turned off in the game (nothing at process end).
void optionsOffForNextCopy(bool processEnding);
// At start-up, once the pages are walked: what the copy before a reload kept
// in the game for the options is this copy's (its rows show it, and Unload,
// Turn Everything Off, the rows switched off and its own reload reach it,
// before its restore as after it).
void optionsFromCopyBefore();
// Tests: the chain's rows (null restores the menu's own) and a fresh state.
void useUndoSteps(const UndoStep* rows, size_t count);
void resetUndo();

}  // namespace app
