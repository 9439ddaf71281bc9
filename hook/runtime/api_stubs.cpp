// Exports whose services are not built yet.
#include "torvalen.h"

