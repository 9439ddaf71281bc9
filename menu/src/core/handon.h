// Records a copy hands to the next copy of this game run through state.ini:
// one key each, with the run's id beside it, read once and taken out.
#pragma once

#include <string>

namespace handon {

// Sets key to text (an empty text clears it); the file is left as it is when
// both are empty.
void write(const char* key, const std::string& text);
// What the copy before handed on under key in this run, taken out of the
// file; empty when none, or when it is another run's (taken out too).
std::string take(const char* key);

}  // namespace handon
