// A plugin-like library with a copy of the file writer of its own: queues a
// write and is freed by the test at once; writes at once beside the test.
#include <windows.h>

#include "core/files.h"

extern "C" __declspec(dllexport) void probeQueue(const wchar_t* path, const char* text, size_t size) {
  util::writeFileAsync(path, std::string(text, size));
}

extern "C" __declspec(dllexport) int probeWriteNow(const wchar_t* path, const char* text, size_t size) {
  return util::writeFileNow(path, std::string(text, size)) ? 1 : 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
