// Captures the lines the code under test logs.
#pragma once
#include <string>
#include <vector>

namespace testlog {
extern std::vector<std::string> lines;
}
