// The hook's own state: folder, start-up flags, log, settings, game thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "log.h"
#include "natives.h"

namespace core {
// ---- start-up (startup.cpp) ----
constexpr int kVersionMajor = 0, kVersionMinor = 13, kVersionPatch = 0;
constexpr int kVersion = (kVersionMajor << 16) | (kVersionMinor << 8) | kVersionPatch;
constexpr const char* kChannel = "dev";
constexpr const char* kBuildTag = "48e0e7f";

// DllMain's work on process attach (names, flags, log, version line).
void attach(HMODULE self);
DWORD WINAPI initThread(void*);
void reportSecondCopy();
size_t checkOtherCopies();
const wchar_t* antiCheatModule();
bool standingDown();
void standDown();
bool staysOff();
bool nameDiffers();
HMODULE self();
const std::wstring& hookDir();
// Takes the module and folder without DllMain's work (for in-process tests).
void adopt(HMODULE self, const std::wstring& dir);
std::wstring iniPath();
// A value of Torvalen.ini (at most size - 1 characters), or fallback when it
// is absent: a file of valid UTF-8 is read as UTF-8, any other as the profile
// functions read it (ANSI, or UTF-16 with its mark). config.cpp
std::wstring iniString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, size_t size);

// ---- log (log.cpp) ----
void openLog(const std::wstring& path);
int utf8Out(const wchar_t* text, char* out, int outSize);
std::string toUtf8(const std::wstring& text);
std::wstring toWide(const std::string& text);
double nowMs();
// Once nowMs reads the time-stamp counter: true, and its milliseconds per
// tick (for spans measured in ticks, read with __rdtsc).
bool tscRate(double* msPerTsc);
bool perfOn();
void setPerf(bool on);
void perfAccount(double t0, double t1, double t2, double t3);
// Perf off: drops the figures once, at the first frame after it went off.
void perfIdle();

// ---- settings and keys (config.cpp) ----
void readConfig();
int hookKey(int index);
std::string hookKeyName(int index);

// ---- tick (tick.cpp) ----
// The OS thread running the tick now; 0 outside the tick.
extern std::atomic<DWORD> gameTid;
// Whether the calling thread runs the tick now. Inline: every native export
// asks it.
inline bool onGameThread() {
  const DWORD tid = gameTid.load(std::memory_order_relaxed);
  // The thread id from the TEB (ClientId.UniqueThread): what GetCurrentThreadId reads.
  DWORD own;
  asm("movl %%gs:0x48, %0" : "=r"(own));
  return tid == own;  // no thread has id 0: also false outside the tick
}
DWORD gameThreadId();
extern thread_local uint8_t ownCall;
void tickDetour(NativeCallContext* ctx);
int32_t directCall(void* handler);
// The tick's handlers and trampoline, kept by the init thread.
void setTickHandlers(void* frameCount, void* threadId, void* trampoline);
// The init thread's tick hook on the PLAYER_PED_ID handler ped: false, and
// the line that says why, when it is not on (the handler map then still
// points at ped).
bool hookTick(void* ped, void* frameCount, void* threadId);
// The tick's stand-down for the anti-cheat module named: every hook off, and
// the line that says so.
void standDownHooks(const wchar_t* module);

// ---- guard (guard.cpp) ----
uint32_t callGuarded(void (*fn)(void*), void* arg);
// This thread's code-change pass (codewrite's): a fault unwinds the guarded
// call's frames without their destructors, so callGuarded puts it back as it
// was before the call when the call faulted.
extern thread_local void* passOfThread;
// memcpy inside the guard: 0, or the code of the fault that stopped it.
uint32_t copyGuarded(void* to, const void* from, size_t n);
}  // namespace core
