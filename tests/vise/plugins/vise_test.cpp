// A plugin written for the VISE interface: it gets the host table in
// vise_plugin_init and uses nothing else of the hook.
#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "vise_plugin.h"

using namespace visep;

namespace {
// Exercises the host from inside a plugin and reports each result as a log line, which the
// end-to-end test then searches for. Init registers a tick, a HUD callback and a script thread;
// the third tick calls natives and installs a hook, and the thirtieth removes it. The callbacks
// share the host pointer and the hook handle through these globals, so init sets host before it
// registers anything.
const Host* host = nullptr;
int ticks = 0, huds = 0;
uint64_t hookHandle = 0;
void* entryOrig = nullptr;

void say(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  host->log(host->ctx, 2, str(buf));
}

uint64_t native(const char* name, int* status) {
  uint64_t id = 0;
  *status = host->findNative(host->ctx, str(name), &id);
  if (*status) return 0;
  NativeCall c{};
  // The size must be filled in before the call: the host refuses a record whose size is too small.
  c.size = sizeof c;
  *status = host->callNative(host->ctx, id, &c);
  return c.results[0];
}

// The body can stay empty because the entry point has already run when the hook goes in.
void entryDetour() {}

// Hooks the game's entry point (long run by now) with its own first bytes as
// the expected ones; the handle goes out as an event for the other plugin.
void hookEntry() {
  GameInfo gi{};
  gi.size = sizeof gi;
  if (host->gameInfo(host->ctx, &gi) != 0) return;
  const uint8_t* base = (const uint8_t*)(uintptr_t)gi.base;
  const auto* dos = (const IMAGE_DOS_HEADER*)base;
  const auto* nt = (const IMAGE_NT_HEADERS64*)(base + dos->e_lfanew);
  const uint32_t entry = nt->OptionalHeader.AddressOfEntryPoint;
  uint8_t wrong[4];
  memcpy(wrong, base + entry, 4);
  // Flipping all bits of one byte guarantees a mismatch whatever the game's code holds there.
  wrong[0] ^= 0xFF;
  HookRequest r{};
  r.size = sizeof r;
  r.offset = entry;
  r.detour = (void*)&entryDetour;
  r.trampoline = &entryOrig;
  r.expected = wrong;
  r.expectedCount = 4;
  const Status mismatch = host->installHook(host->ctx, &r, &hookHandle);
  // Only the expected bytes change between the two requests, so a different status can come from
  // nothing else. They are read from the loaded image, so they match by construction.
  r.expected = base + entry;
  const Status installed = host->installHook(host->ctx, &r, &hookHandle);
  say("vise-test: game build %u \"%.*s\", hook with wrong bytes %d, with the right ones %d", gi.build,
      (int)gi.buildName.length, gi.buildName.data, mismatch, installed);
  char payload[32];
  // Decimal text, because the receiving plugin parses the payload in base 10.
  snprintf(payload, sizeof payload, "%u", (unsigned)hookHandle);
  say("vise-test: emit %d", host->emit(host->ctx, str("vise_test.hook"), str(payload), 2));
}

void tick(void*, double dt) {
  ++ticks;
  if (ticks <= 3) say("vise-test: tick %d dt %s", ticks, dt == 0 ? "0" : dt > 0 ? "positive" : "negative");
  if (ticks == 3) {
    int s1 = 0, s2 = 0;
    const uint64_t frame = native("MISC::GET_FRAME_COUNT", &s1);
    const uint64_t ped = native("player_ped_id", &s2);
    say("vise-test: natives %d %d, frame %llu, ped %llX", s1, s2, (unsigned long long)frame,
        (unsigned long long)ped);
    hookEntry();
  }
  // The removal waits until tick 30 so that the other plugin's attempt, made on the event, meets a
  // hook that is still installed.
  if (ticks == 30) {
    const Status first = host->removeHook(host->ctx, (uint32_t)hookHandle);
    const Status again = host->removeHook(host->ctx, (uint32_t)hookHandle);
    say("vise-test: own hook removed %d, again %d", first, again);
  }
}

void hud(void*, const DrawContext* d) {
  // At 1280x720 this fills 640x360 from (320, 180), the middle half in opaque green.
  d->fillRect(d->target, d->width * 0.25f, d->height * 0.25f, d->width * 0.5f, d->height * 0.5f, 0, 1, 0, 1);
  if (++huds == 5) say("vise-test: hud %.0fx%.0f drew a rectangle", d->width, d->height);
}

void thread(void*) {
  const Status w = host->wait(host->ctx, 50);
  int s = 0;
  const uint64_t frame = native("GET_FRAME_COUNT", &s);
  say("vise-test: thread wait %d, native %d, frame %s", w, s, frame ? "set" : "zero");
}
}  // namespace

extern "C" __declspec(dllexport) Status vise_plugin_init(const Host* h, PluginInfo* info) {
  host = h;
  // The low 16 bits are the major version: 0x00080001 gives 1. The check stands before the
  // registrations, so a refused host is left with no callbacks.
  if (h->size != 240 || (h->abi & 0xFFFF) != 1) return 2;
  info->name = str("vise-test");
  info->version = str("1.0");
  info->author = str("the tests");
  uint64_t a = 0, b = 0, c = 0;
  const Status st = h->addTick(h->ctx, tick, nullptr, &a);
  const Status sh = h->addHud(h->ctx, hud, nullptr, &b);
  const Status sr = h->startThread(h->ctx, thread, nullptr, &c);
  int32_t hooks = 0;
  h->hasFeature(h->ctx, str("hooks"), &hooks);
  // Handles are consecutive, so both differences print as 1.
  say("vise-test: init tick %d hud %d thread %d, ids %llu %llu, hooks feature %d", st, sh, sr,
      (unsigned long long)(b - a), (unsigned long long)(c - b), hooks);
  return 0;
}

extern "C" __declspec(dllexport) void vise_plugin_shutdown(const Host* h) { h->log(h->ctx, 2, str("vise-test: shutdown")); }
