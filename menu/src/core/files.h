// Reading the data folder's files and the file writer: every file is written
// whole to a temporary file of its own beside it (its name plus
// ".<thread>-<n>.tmp") and moved over the old one, at once or queued for the
// writer thread, which keeps only the newest text of each path.
// A file that exists but cannot be read is never written over: the reader
// tries it again for about a second, then keeps the path in memory for the
// session (its writes land in memory and its reads give them back), with one
// log line naming the file and the Windows error, and a notice at the read and
// again at its first change, shown whatever the warnings setting.
// A text the disk refused outlives the copy: a reload hands it to the next
// copy, which starts from it, and a clean process end tries it once more.
// Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace util {

// What a read found: the text (queued or kept in memory counts), no file at
// all, or a file that is there but could not be read (error: the Windows
// error of the last try).
enum class ReadState { Read, Missing, Unreadable };
struct FileRead {
  ReadState state = ReadState::Missing;
  std::string text;
  DWORD error = 0;
};
// instead: for a file the menu only reads, what stands in for it when it
// cannot be read ("the built-in list is used"): then it is not kept in
// memory, and the player is told once, "Couldn't read <file>: <instead>".
FileRead readFile(const std::wstring& path, const char* instead = nullptr);
std::vector<std::string> readLines(const std::wstring& path, const char* instead = nullptr);
bool fileExists(const std::wstring& path);
// Whether the path could not be read this session (its writes stay in memory).
bool inMemoryOnly(const std::wstring& path);

// Tests: the read's tries and the wait between them; forgets the paths kept
// in memory.
void setReadRetries(int tries, DWORD waitMs);
void forgetInMemoryPaths();
// Tests: the calls the atomic write makes to flush and to move its file.
struct WriteCalls {
  BOOL(WINAPI* flush)(HANDLE) = FlushFileBuffers;
  BOOL(WINAPI* move)(LPCWSTR, LPCWSTR, DWORD) = MoveFileExW;
};
WriteCalls& writeCalls();
// Tests: a move the disk refuses (ERROR_WRITE_PROTECT), for WriteCalls::move.
BOOL WINAPI refusedMove(LPCWSTR from, LPCWSTR to, DWORD flags);

// True when the file now holds text, or when writes to the path are held;
// false (the text kept in memory) for a path that could not be read. The
// caller reports a failure; a failed text that replaced a queued one is kept
// in its place, as a failed queued text.
bool writeFileNow(const std::wstring& path, const std::string& text);
// A queued text whose write fails stays the file's text (its reads give it
// back) and is written again at the next write or flush of the path; the
// failure is logged and told once per file until a write of it works
// ("Couldn't save <file>: ...", whatever the warnings setting), unless a
// newer text replaced it meanwhile (that one is written, and told if it
// fails). The writer thread does not try it again by itself, so nothing
// waits on it.
void writeFileAsync(const std::wstring& path, const std::string& text);
// writeFileNow whose failure is handled as a queued write's.
bool saveFileNow(const std::wstring& path, const std::string& text);
// Writes every queued text now on the caller's thread, failed ones once more,
// and returns after the writer thread's write in progress (the unload,
// before a new copy reads).
void flushWrites();
// The reload, after flushWrites: the texts the disk still refused go to the
// next copy of the menu in this process, in memory that outlives the module.
// A copy's first read or write of any file takes them over as its own texts
// of their files (kept, written with the next write or flush of each).
void handKeptTexts();
// Tells the player once per file of each text taken over from the copy
// before (the start-up, once the language is known).
void tellKeptTexts();
// The clean process end: each text still queued or kept, and each the copy
// before handed on that this copy never took, is tried once more on the
// caller's thread, within about budgetMs. Other threads are gone by
// then and may have died holding a lock: none is waited on; nothing is logged.
void writeAtProcessEnd(DWORD budgetMs = 2000);
// Tests: the writer's state as a new copy of the menu starts it (nothing
// queued, kept, held or told, no path in memory; the earlier copy's texts not
// yet taken over).
void newCopyForTests();
// Tests: takes the writer's queue lock and never lets it go.
void holdQueueLockForTests();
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
