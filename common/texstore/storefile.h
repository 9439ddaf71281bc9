// The store's file: opened by wide path, read with positional reads.
#pragma once

#include <cstdint>
#include <string>

namespace storefile {

using Handle = intptr_t;
constexpr Handle invalid = -1;

// Generic read access, sharing read and write, existing file only.
bool openRead(const std::wstring& path, Handle* handle, int64_t* size);
// One positional read of up to length bytes: bytes read, 0 at the end, -1 on failure.
int64_t readSome(Handle handle, uint64_t offset, void* buffer, uint32_t length);
void close(Handle handle);

}  // namespace storefile
