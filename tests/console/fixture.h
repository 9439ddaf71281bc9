// The console in-process: the hook's tick driven by the harness, natives of
// the table given small handlers, lines run inside a script.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "console.h"

namespace fixture {
constexpr uint64_t kEcho = 0xEC40, kFault = 0xFA11;
constexpr uint64_t kFill = 0xF111;  // fills its second argument's count of bytes at its first with 0xAB
extern std::vector<std::vector<uint64_t>> coordsCalls;  // argument words of each GET_ENTITY_COORDS call
extern std::vector<uint64_t> echoCounts;                // argument counts of each kEcho call

// Once per process: the harness, the native indexes and the handlers.
void setUp();
// Runs the line with console::run inside a script; returns what it printed
// (the echo included).
std::vector<console::ConsoleLine> run(const std::string& line);
// Runs fn inside a script (for one frame).
void inScript(std::function<void()> fn);
// The texts of run(line).
std::vector<std::string> texts(const std::string& line);
// One frame with the console's own script registered (on the first call).
void frame();
uint64_t nativeId(const char* name);
}  // namespace fixture
