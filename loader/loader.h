// TorvalenLoader internals.
#pragma once
#include <string>
#include <string_view>

namespace loader {

// The part of a path before its last backslash or slash; empty when it has neither.
std::wstring folderOf(std::wstring_view path);

// The part of a path after its last backslash (the whole path when it has none).
std::wstring_view fileNameOf(std::wstring_view path);

#ifdef _WIN32
// Loads Torvalen.dll from the chosen mods folder and logs the result; runs once on its own thread.
void run();
// Binds the system's XInput library once; every export calls it first.
void bindSystem();
#endif

}  // namespace loader
