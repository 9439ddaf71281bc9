// Exports whose services are not built yet.
#include "torvalen.h"

TORVALEN_API void logLine(const char*) {}
TORVALEN_API void showNotification(const char*) {}
