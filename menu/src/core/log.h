// Log lines, on-screen notices and the failure test that makes a warning.
#pragma once

#include "core/format.h"

namespace util {

// "[Lumicade] " plus the filled-in format (not translated), to Torvalen.log.
void log(const char* fmt, ...) UTIL_PRINTF(1, 2);
// Translated, logged and, unless in Clean Recording Mode, shown.
void notify(const char* fmt, ...) UTIL_PRINTF(1, 2);
// Translated and shown, not logged; nothing in Clean Recording Mode.
void toast(const char* fmt, ...) UTIL_PRINTF(1, 2);
// A notice that the player's work was not kept (a file not read or not
// written): like notify and toast, but shown whatever the warnings setting.
void notifyUnsaved(const char* fmt, ...) UTIL_PRINTF(1, 2);
void toastUnsaved(const char* fmt, ...) UTIL_PRINTF(1, 2);
// The result of what the player pressed, done in part or another way, or
// advice about their game, in a text that holds a failure phrase: like
// notify and toast (a warning's bar), but shown whatever the warnings setting.
void notifyResult(const char* fmt, ...) UTIL_PRINTF(1, 2);
void toastResult(const char* fmt, ...) UTIL_PRINTF(1, 2);

// The warning test, on the English format: a failure phrase in it.
bool isFailureText(const char* text);

}  // namespace util
