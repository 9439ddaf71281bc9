// Holding every other thread of the process while code changes: the hooking
// engine's freeze and the hook's code writer hold threads this one way.
#pragma once
#include <cstdint>

namespace threadhold {

// hold()'s results below 0.
enum Result {
  kCannotList = -1,  // the process's threads could not be walked
  kNotAllHeld = -4,  // a thread could not be held, did not stop in time, or appeared meanwhile
};

// Starts the helper thread that asks held threads where they stopped (a held
// thread that has not started yet never answers, so the asking is bounded),
// and waits (bounded) until it runs. It makes a thread: call it outside every
// lock and outside any DllMain (a thread begins only once no DllMain runs);
// later calls return at once.
void start();

// Holds every other thread of the process, learns where each one stopped,
// then walks the threads again: one that is not held (made meanwhile)
// refuses the try. A refused try lets every thread go and is made again a
// few times, each allowing longer for the answers (about half a second in
// all). Returns the number of threads held, or a Result with every thread
// let go. From its start until release() nothing is allocated
// and no lock is taken (a held thread may own it); the caller too must take
// none. Takes the hold's own lock, which release() gives back: call release()
// after every hold(), whatever it returned. Calls start() when it was not.
int hold();
// The held threads, and where the i-th of them stopped (false for one that
// has ended meanwhile: it runs no more).
int heldCount();
bool where(int i, uintptr_t* ip);
// Its stack pointer there (false as for where).
bool stackAt(int i, uintptr_t* sp);
// Sets where the i-th held thread goes on when it runs again.
bool moveTo(int i, uintptr_t ip);
// Lets every held thread run again.
void release();

// Tests: a thread beyond this many is taken as one that cannot be held (0:
// no limit but the table's), so a test can make a hold that is refused.
void holdAtMostForTests(int most);
// Tests: the helper pauses once, for ms, before it asks the second held
// thread (so that a try gives up on it meanwhile); and how many of its asks
// went through a handle that was no longer open.
void pauseAskForTests(unsigned ms);
int closedAsksForTests();

}  // namespace threadhold
