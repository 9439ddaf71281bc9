// Linux under Wine or Proton: detected once per process; the environment
// line, Gamescope's keyboard focus, the Wayland tip, the overlay keep-alive
// pixel and the script names in texts. Nothing happens on Windows.
// Windows only.
#pragma once

#include <string>

namespace wine {

void detect();
bool underWine();
bool gamescope();
bool wayland();
const std::string& version();
const std::string& host();

// Once per copy, at the end of the UI script's start-up.
void report();
// The end of every frame: drew tells whether the menu drew anything; the
// keep-alive pixel is pixelW by pixelH (screen fractions).
void tick(double now, bool drew, float pixelW, float pixelH);
// Under Wine: stamps the time of the latest notice and returns it; else 0.
double noteNotice();
// Under Wine, "update.bat" and "install.bat" name the ".sh" scripts.
std::string adaptScriptNames(const std::string& text);

// The variable's value when it has 1 to 1023 bytes, else empty.
std::string getEnv(const char* name);

// Tests: the lookup of ntdll's exports (null: the Windows case) and a fresh
// detection and report.
struct Seam {
  void* (*ntdllExport)(const char* name);
};
Seam& seam();
void resetForTest();

}  // namespace wine

namespace lab {
// Step 39: says once per copy that a lab command file is ignored.
void tick();
void resetForTest();
}  // namespace lab
