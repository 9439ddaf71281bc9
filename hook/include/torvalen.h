// Torvalen plugin API.
//
// Plugins (*.asi beside Torvalen.dll) include this header and link against
// Torvalen.dll. Every function is a plain C export; texts are UTF-8.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define TORVALEN_EXTERN_C extern "C"
#else
#define TORVALEN_EXTERN_C
#endif

#if defined(TORVALEN_BUILDING_HOOK)
#define TORVALEN_API TORVALEN_EXTERN_C __declspec(dllexport)
#else
#define TORVALEN_API TORVALEN_EXTERN_C __declspec(dllimport)
#endif

// ---- Log -------------------------------------------------------------------

// Writes text as one line of Torvalen.log. Any thread.
TORVALEN_API void logLine(const char* text);

// ---- Notifications ----------------------------------------------------------

// Shows a short notification card over the game. Nothing for a null or empty
// text. Any thread.
TORVALEN_API void showNotification(const char* text);
