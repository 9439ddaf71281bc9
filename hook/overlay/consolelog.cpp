// TorvConsole.log (every console line) and TorvConsole.run (a command file
// run whenever its write time changes).
#include <windows.h>

#include <share.h>

#include <cstdio>
#include <deque>

#include "console.h"
#include "core.h"

namespace console {
namespace {
FILE* logFile = nullptr;
uint64_t nextLook = 0;
FILETIME lastWrite{};
std::deque<std::string> fileLines;
uint64_t waitUntil = 0;
}  // namespace

// The file is opened by the first line logged and then stays open; if opening fails, the line is
// dropped and the next call tries again. Flushing each line hands it to the system, so it outlives
// a crash of the game.
void appendLog(const std::string& text) {
  if (!logFile) {
    logFile = _wfsopen((core::hookDir() + L"\\TorvConsole.log").c_str(), L"a", _SH_DENYNO);
    if (!logFile) return;
  }
  SYSTEMTIME t;
  GetLocalTime(&t);
  fprintf(logFile, "[%04d-%02d-%02d %02d:%02d:%02d] %s\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
          t.wSecond, text.c_str());
  fflush(logFile);
}

void queueRunLine(std::string& piece) {
  while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) piece.pop_back();
  if (!piece.empty()) fileLines.push_back(piece);
  piece.clear();
}

void pollRunFile() {
  const uint64_t now = GetTickCount64();
  if (now >= nextLook) {
    nextLook = now + 500;
    const std::wstring path = core::hookDir() + L"\\TorvConsole.run";
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
        CompareFileTime(&data.ftLastWriteTime, &lastWrite) != 0) {
      // lastWrite starts at zero, so a file already there at the first look runs too. A new time
      // drops the old file's unrun lines and its wait.
      lastWrite = data.ftLastWriteTime;
      fileLines.clear();
      waitUntil = 0;
      if (FILE* f = _wfsopen(path.c_str(), L"r", _SH_DENYNO)) {
        std::string piece;
        char buf[1024];
        while (fgets(buf, sizeof buf, f)) {
          // fgets returns at most 1023 characters, so a longer line is put together from several
          // reads before it is queued.
          piece += buf;
          if (!piece.empty() && piece.back() == '\n') queueRunLine(piece);
        }
        queueRunLine(piece);
        fclose(f);
      }
      appendLog("TorvConsole.run changed: " + std::to_string(fileLines.size()) + " lines");
    }
  }
  while (!fileLines.empty() && now >= waitUntil) {
    const std::string line = fileLines.front();
    fileLines.pop_front();
    uint64_t ms = 0;
    if (waitLine(tokenize(line), ms)) {
      // A wait of 250 ms read at 10000 holds the rest until 10250; a sum that would overflow stops
      // at the highest value.
      waitUntil = ms > UINT64_MAX - now ? UINT64_MAX : now + ms;
      appendLog("> " + line);
      return;
    }
    run(line);
  }
}
}  // namespace console
