// Shared by the fixture programs: waiting for the loader's thread and writing the report.
#pragma once
#include <windows.h>

#include <set>
#include <string>

namespace report {

// Ids of the threads of this process.
std::set<DWORD> threads();

// Waits until no thread outside `before` is left (the loader's thread has ended).
bool settle(const std::set<DWORD>& before, DWORD timeoutMs);

// Full paths of every module named Torvalen.dll, joined by ';' ("none" when there is none),
// and whether each was attached on a thread other than `mainThread`.
std::wstring hooks(DWORD mainThread, bool* allOffMain);

std::wstring modulePath(HMODULE module);
std::wstring moduleOf(const void* address);

// The system's XInput library loaded straight from the system folder.
HMODULE systemXInput();

// Appends "key=value\n" (UTF-8) to the report.
void line(const std::wstring& key, const std::wstring& value);
std::wstring hex(unsigned long long v);
bool write(const wchar_t* path);

}  // namespace report
