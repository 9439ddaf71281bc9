// Crash report: the unhandled-exception filter and its report file.
#pragma once
#include <string>

namespace crash {
void install(const std::wstring& reportPath);
// Puts the filter back in front; true when another had taken its place.
bool reinstall();
}  // namespace crash
