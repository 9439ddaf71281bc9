// The plugin's folder, the data folder beside it, and the id of this game run.
// Windows only.
#pragma once

#include <string>

namespace util {

std::wstring moduleFolder();
std::wstring dataFolder();
std::string sessionId();

// The folder part of a file name, with its separator; empty without one.
std::wstring folderOf(const std::wstring& fileName);

}  // namespace util
