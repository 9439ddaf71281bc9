// A plugin-like library: queues a write, then is freed by the test at once.
#include <windows.h>

#include "core/files.h"

extern "C" __declspec(dllexport) void probeQueue(const wchar_t* path, const char* text, size_t size) {
  util::writeFileAsync(path, std::string(text, size));
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
