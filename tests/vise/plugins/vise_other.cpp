// A second VISE plugin: it tries to remove the first plugin's code hook.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vise_plugin.h"

using namespace visep;

namespace {
// Asks the host to remove the hook whose decimal id arrives as the payload of vise_test.hook, and
// logs the status. Init stores the host pointer before subscribing, because onHook has no other
// way to the host.
const Host* host = nullptr;

void onHook(void*, Str name, Str payload) {
  const std::string id(payload.data, payload.length);
  char buf[128];
  snprintf(buf, sizeof buf, "vise-other: %.*s %s, removing it gives %d", (int)name.length, name.data, id.c_str(),
           host->removeHook(host->ctx, (uint32_t)strtoul(id.c_str(), nullptr, 10)));
  host->log(host->ctx, 3, str(buf));
}
}  // namespace

extern "C" __declspec(dllexport) Status vise_plugin_init(const Host* h, PluginInfo* info) {
  host = h;
  info->name = str("vise-other");
  uint64_t s = 0;
  return h->subscribe(h->ctx, str("vise_test.hook"), onHook, nullptr, &s);
}
