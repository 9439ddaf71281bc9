// Key names of the hook's settings and texts (free of Windows).
#pragma once
#include <string>

namespace core {
// The text of a virtual-key code: "none", "A", "F5", "Num 3", "Insert", "0x%02X".
std::string keyName(int code);
// A virtual-key code from its text, 0 for no key, -1 when it names no key.
int parseKeyName(const std::string& text);
// The text setHookKey writes: keyName, but the digit 0 as "0x30".
std::string iniKeyText(int code);
// Whether a hook key may take the code (0, 8 to 194, 219 to 254).
bool hookKeyAllowed(int code);
}  // namespace core
