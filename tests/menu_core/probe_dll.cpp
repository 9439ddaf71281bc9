// A plugin-like library with a copy of the file writer of its own: queues a
// write and is freed by the test at once; writes at once beside the test;
// loaded, freed and loaded again, it is one copy of the menu after another.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/files.h"
#include "core/notices.h"

extern "C" __declspec(dllexport) void probeQueue(const wchar_t* path, const char* text, size_t size) {
  util::writeFileAsync(path, std::string(text, size));
}

extern "C" __declspec(dllexport) int probeWriteNow(const wchar_t* path, const char* text, size_t size) {
  return util::writeFileNow(path, std::string(text, size)) ? 1 : 0;
}

// This copy's disk refuses every move (on) or takes them again (off).
extern "C" __declspec(dllexport) void probeRefuse(int on) {
  util::writeCalls().move = on ? util::refusedMove : util::WriteCalls{}.move;
}

extern "C" __declspec(dllexport) int probeIdle() { return util::writerRunning() ? 0 : 1; }

// The path's text as this copy reads it: its length, -1 when not read or too long.
extern "C" __declspec(dllexport) int probeRead(const wchar_t* path, char* out, int room) {
  const util::FileRead r = util::readFile(path);
  if (r.state != util::ReadState::Read || (int)r.text.size() >= room) return -1;
  memcpy(out, r.text.c_str(), r.text.size() + 1);
  return (int)r.text.size();
}

// The undo chain's last row at a reload.
extern "C" __declspec(dllexport) void probeReload() {
  util::flushWrites();
  util::handKeptTexts();
}

// The start-up's telling, once the language is read.
extern "C" __declspec(dllexport) void probeTell() { util::tellKeptTexts(); }

// This copy's notices holding part, repeats counted.
extern "C" __declspec(dllexport) int probeNotices(const char* part) {
  int n = 0;
  for (const ui::Notice& notice : ui::noticeList())
    if (notice.text.find(part) != std::string::npos) n += notice.count;
  return n;
}

namespace {
HANDLE g_stuck = nullptr;
LONG g_moves = 0;
// The first move never returns (the exit kills the writer inside it, holding
// the write lock); later ones move.
BOOL WINAPI stuckOnce(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (InterlockedIncrement(&g_moves) == 1) {
    SetEvent(g_stuck);
    Sleep(INFINITE);
  }
  return MoveFileExW(from, to, flags);
}
}  // namespace

// Queues text for path; returns once the writer is stuck inside its move.
extern "C" __declspec(dllexport) int probeStuckWrite(const wchar_t* path, const char* text) {
  g_stuck = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  util::writeCalls().move = stuckOnce;
  util::writeFileAsync(path, text);
  return WaitForSingleObject(g_stuck, 5000) == WAIT_OBJECT_0 ? 1 : 0;
}

// A thread takes the writer's queue lock and sleeps holding it (the exit
// kills it); returns once it holds it.
extern "C" __declspec(dllexport) int probeHoldQueueLock() {
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID e) -> DWORD {
        util::holdQueueLockForTests();
        SetEvent(static_cast<HANDLE>(e));
        Sleep(INFINITE);
        return 0;
      },
      held, 0, nullptr);
  if (!t) return 0;
  CloseHandle(t);
  return WaitForSingleObject(held, 5000) == WAIT_OBJECT_0 ? 1 : 0;
}

// As the menu's entry: at a clean process end the writer's last try.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved) util::writeAtProcessEnd();
  return TRUE;
}
