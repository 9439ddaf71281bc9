// Menu code on the stand-in's game thread: script fibers beside the hook's
// runtime, a clock the test sets, and the other copy's side of the one-copy
// record.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "core/instance.h"

namespace menufx {
// The story fixture, once.
void setUp();
// Runs fn in a script fiber until it returns; frames it took (-1 past limit).
int onGame(std::function<void()> fn, int limit = 400);
// One game frame.
void frame();

// The loop's clock: seconds the test sets.
extern double clockNow;
double clock();

// The shared record as another copy sees it (opened by name).
instance::SharedBlock* record();

// Log lines with "[Lumicade] " since mark containing text.
int countMenuLines(uint64_t mark, const std::string& text);

// A script of the test's own beside a job's: fn runs on the game thread every
// frame while the job waits, as the undo chain runs when a reload deletes the
// job mid-wait (null stops it).
void besideTheJob(std::function<void()> fn);
}  // namespace menufx
