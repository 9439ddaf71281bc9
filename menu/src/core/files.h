// Reading the data folder's files and the file writer: every file is written
// whole to a temporary file of its own beside it (its name plus
// ".<thread>-<n>.tmp") and moved over the old one, at once or queued for the
// writer thread, which keeps only the newest text of each path.
// Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace util {

std::vector<std::string> readLines(const std::wstring& path);
bool fileExists(const std::wstring& path);

// True when the file now holds text, or when writes to the path are held.
bool writeFileNow(const std::wstring& path, const std::string& text);
void writeFileAsync(const std::wstring& path, const std::string& text);
// Writes every queued text now on the caller's thread and returns after the
// writer thread's write in progress (the unload, before a new copy reads).
void flushWrites();
// Skips the menu's writes to these paths for the given seconds; returns after
// any write in progress has finished.
void holdWrites(const std::vector<std::wstring>& paths, double seconds);

bool pendingText(const std::wstring& path, std::string* out);
bool writesHeld(const std::wstring& path);  // queue lock held by the caller
bool writeFileAtomic(const std::wstring& path, const std::string& text);  // write lock held
void flushWrite(const std::wstring& path, const std::string& text, uint64_t generation);
DWORD WINAPI writerThread(LPVOID module);

// Whether the writer thread exists (texts are still queued).
bool writerRunning();

}  // namespace util
