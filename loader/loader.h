// TorvalenLoader internals.
#pragma once
#include <string>
#include <string_view>

namespace loader {

// The part of a path before its last backslash or slash; empty when it has neither.
std::wstring folderOf(std::wstring_view path);

// The part of a path after its last backslash (the whole path when it has none).
std::wstring_view fileNameOf(std::wstring_view path);

// Whether a folder path names a volume root by its form: a drive ("C:"), a share
// ("\\server\share"), or either behind "\\?\" or "\\.\" (also "\\?\UNC\server\share" and
// "\\?\Volume{...}"); separators at the end are allowed.
bool isVolumeRootForm(std::wstring_view path);

#ifdef _WIN32
// isVolumeRootForm, or a folder the system names as its volume's root (a mounted volume).
bool isVolumeRoot(const std::wstring& path);
// Loads Torvalen.dll from the chosen mods folder and logs the result; runs once on its own thread.
void run();
// Binds the system's XInput library once; every export calls it first.
void bindSystem();
#endif

}  // namespace loader
