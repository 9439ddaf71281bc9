// Drives the hook's tick in-process: fake frame-count and thread-id handlers
// and a trampoline, one detour call per game script thread and frame.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core.h"
#include "log.h"
#include "natives.h"

namespace harness {
extern int64_t frame;
extern int64_t thread;
extern int trampolineCalls;

void frameCount(NativeCallContext* c);
void threadId(NativeCallContext* c);
void trampoline(NativeCallContext* c);

// Adopts a hook folder (a fresh temporary one) and installs the handlers.
void setUp();
// One call of the PLAYER_PED_ID detour, as a game script makes it.
void callDetour();
// Runs one game frame: the detour called from the thread (calls times).
void runFrame(int64_t fromThread = 1, int calls = 1);
// A result word of two floats, lo in its low half.
uint64_t floats(float lo, float hi);
// Frames until thread 1 is elected.
void elect();
const std::wstring& folder();
// A built file's path as the program sees it (a Unix path under Z:).
std::wstring builtPath(const char* built);
// The file's bytes, or missing when it cannot be opened.
std::string fileText(const std::wstring& path, const std::string& missing = "");
// Kept log lines written after mark; mark() gives the current counter.
uint64_t mark();
std::vector<std::string> linesSince(uint64_t mark);
int countLines(uint64_t mark, const std::string& text);
// A plugin record and row for a made-up module (a status other than 0 gives
// only a row, as for a file that did not load); clearPlugins drops them all.
HMODULE addPlugin(const wchar_t* file, uint32_t status = 0);
void clearPlugins();

// Runs fn inside a script of the made-up module plugin for one frame (two
// frames run); false when the script did not run.
bool inScript(HMODULE plugin, std::function<void()> fn);
// A script of the made-up module plugin that runs, on the game thread, each
// job handed to postJob; jobDone() turns true once the last job returned.
void startJobs(HMODULE plugin);
void postJob(std::function<void()> job);
bool jobDone();

// Runs this program again for the one test `filter` with the variable env set
// to value; a run not ended within ms is ended. False when it did not end in
// time; code is its exit code (99 when it was ended).
bool runSelf(const wchar_t* filter, const char* env, const char* value, DWORD ms, DWORD* code);
}  // namespace harness
