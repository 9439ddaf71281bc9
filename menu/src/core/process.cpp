// Process-wide switches of the menu.
#include "core/process.h"

namespace app {

const char kVersion[] = "0.13.1-alpha";

bool cleanRecording = false;
bool unloaded = false;

namespace {
void* g_module = nullptr;
}

void* module() { return g_module; }
void setModule(void* m) { g_module = m; }

}  // namespace app
