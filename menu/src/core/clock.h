// The menu's clock and the pad family for button names.
#pragma once

namespace util {

// Seconds from the performance counter; only differences mean anything.
double now();

// 0 Xbox, 1 PlayStation, 2 Switch Pro; set by the pad reader.
int padFamily();
void setPadFamily(int family);

}  // namespace util
