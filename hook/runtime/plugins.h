// Plugins: loading, copies, reload, faults and timing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace plugins {
constexpr uint32_t kSwitchedOff = 0x20545601;
// A row's status: the module a reload kept (a hook of it stayed on, or a
// thread was in its code) is still mapped from the file and cannot be started
// again; it stays stopped.
constexpr uint32_t kKeptStopped = 0x20545602;

// ---- loading (plugins.cpp) ----
size_t loadAll();
void reload();
void cleanOldCopies();
int missingImports(const std::wstring& path, HMODULE self, char* out, size_t outSize);
// Sets the reload flag; returns its previous value.
int requestReload();
// Takes the reload flag; never before the init thread's first loading pass is over.
bool takeReload();
// The tick's delivery of scripts, keys and events: false (deliver nothing this
// frame) while the first loading pass runs on the init thread, whose plugins'
// entry points must not overlap their scripts; the pass waits for a delivery
// under way to end. endDelivery after every true.
bool beginDelivery();
void endDelivery();
// True on the init thread while its first loading pass runs (the plugins'
// DllMain and TorvalenOnLoad at the game's start).
bool inFirstPass();

// ---- copies and module paths (modpath.cpp) ----
// Start-up step: copy folder and the GetModuleFileName detours.
void setupCopies();
const std::wstring& copyFolder();
std::wstring shownPath(HMODULE module);
// GetModuleFileNameW past the detour: a module's true path, allocating nothing.
DWORD realModuleFileName(HMODULE module, wchar_t* buffer, DWORD size);

// ---- faults and timing (faults.cpp) ----
void fault(HMODULE module, const char* what);
// Whether the module is a plugin switched off after its faults.
bool isSwitchedOff(HMODULE module);
void runAs(HMODULE module, void (*callback)(void*), void* arg);
void addTime(HMODULE module, double ms);
// The same for a caller that holds listMutex (pluginlist.h).
void addTimeLocked(HMODULE module, double ms);
void updateTimes();
std::string timingReport();
// Charges a fault seen off the game thread at the next tick (what: a
// static text).
void queueFault(HMODULE module, const char* what);
void noteWatcherFault(HMODULE module);
void drainWatcherFaults();
}  // namespace plugins
