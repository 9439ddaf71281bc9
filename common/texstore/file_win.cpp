/*
 * Opens, reads and closes store files through the Win32 API, with the HANDLE carried as an
 * integer. The outputs of an open are set only once the size is known.
 */
#include "common/texstore/storefile.h"

#include <windows.h>

namespace storefile {

bool openRead(const std::wstring& path, Handle* handle, int64_t* size) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER li;
  if (!GetFileSizeEx(h, &li) || li.QuadPart < 0) {
    CloseHandle(h);
    return false;
  }
  *handle = reinterpret_cast<Handle>(h);
  *size = li.QuadPart;
  return true;
}

int64_t readSome(Handle handle, uint64_t offset, void* buffer, uint32_t length) {
  // The offset travels in the OVERLAPPED structure, split into two halves, so a read does not
  // depend on the current file position.
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle), buffer, length, &got, &ov)) {
    // Reading at or past the end counts as 0 bytes, not as an error.
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

void close(Handle handle) {
  if (handle != invalid) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace storefile
