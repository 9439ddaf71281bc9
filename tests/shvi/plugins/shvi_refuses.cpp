// A ScriptHook VI plugin whose load says no: the host unloads it once.
#include <windows.h>

#include <cstdint>

namespace {
struct Host {
  uint32_t size, abi;
  void (*log)(const char*);
};
const Host* host = nullptr;
}  // namespace

extern "C" __declspec(dllexport) int32_t shvi_plugin_load(const Host* h) {
  host = h;
  return 3;
}
extern "C" __declspec(dllexport) void shvi_plugin_unload() { host->log("shvi-refuses: unloaded"); }
