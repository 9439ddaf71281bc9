// Crash report (filled in by the crash report service).
#include "crash.h"

namespace crash {
void install(const std::wstring&) {}
bool reinstall() { return false; }
}  // namespace crash
