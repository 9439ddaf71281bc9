/* Test addons, built from this one source by defines, with only the addon
 * header on the include path:
 *   FIXTURE_ID, FIXTURE_NAME   id and display name (default "good", "Good")
 *   FIXTURE_NO_INFO            exports only lumicade_addon_init
 *   FIXTURE_NO_INIT            exports only lumicade_addon_info
 *   FIXTURE_FROM_ENV           id, name, version, API version, init result,
 *                              tick length and pages made in init from
 *                              ADDON_PROBE_ID, _NAME, _VERSION, _API ("1.1"),
 *                              _INIT, _TICK_MS, _PAGES
 *   FIXTURE_RECORDER           logs every event with its payload in hex, and
 *                              keeps its page's toggle across starts
 *   FIXTURE_SPAWNER            an action whose job spawns a vehicle ahead;
 *                              logs the entity_spawned events it hears
 *   FIXTURE_REHOOK, FIXTURE_MARK  its init hooks a routine of its own through
 *                              the hook's exports and removes the hook at
 *                              once (left on when ADDON_REHOOK_KEEP is set),
 *                              and logs its mark (an edit of its code)
 * Every build faults where the environment variable named FIXTURE_FAULT_ENV
 * (default ADDON_FAULT) says: "<phase>:<kind>", phase one of addon_info,
 * init, tick, shutdown, action, toggle, int, float, list, text, info; kind
 * av, ill, div, brk, badptr (a bad text handed to set_label), throw (C++
 * builds); an optional ":<n>" faults only the first n calls. */
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lumicade_addon.h"

#ifndef FIXTURE_ID
#define FIXTURE_ID "good"
#endif
#ifndef FIXTURE_NAME
#define FIXTURE_NAME "Good"
#endif
#ifndef FIXTURE_FAULT_ENV
#define FIXTURE_FAULT_ENV "ADDON_FAULT"
#endif

static const AddonApi *g_api;
static __attribute__((unused)) LumicadePage g_main, g_more;
static LumicadeItem g_first;
static int g_ticks;

/* 1 and the value (maybe empty) in out when the variable is set; 0 and out
 * untouched when not. */
static int env(const char *name, char *out, DWORD size) {
  char value[256];
  SetLastError(0);
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  if ((n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) || n >= sizeof value) return 0;
  value[n] = 0;
  snprintf(out, size, "%s", value);
  return 1;
}

static __attribute__((unused)) void say(const char *fmt, ...) {
  char line[256];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  if (g_api) g_api->write_log(g_api->ctx, 0, line);
}

/* Faults here when the environment asks for this phase. */
static void maybeFault(const char *phase) {
  static int faults;
  char want[64];
  if (!env(FIXTURE_FAULT_ENV, want, sizeof want)) return;
  char *colon = strchr(want, ':');
  if (!colon || (size_t)(colon - want) != strlen(phase) || strncmp(want, phase, strlen(phase)) != 0) return;
  const char *kind = colon + 1;
  char *times = strchr(colon + 1, ':');
  if (times) {
    *times = 0;
    if (faults >= atoi(times + 1)) return;
  }
  ++faults;
  if (strcmp(kind, "av") == 0) {
    volatile int *volatile bad = (volatile int *)(uintptr_t)8;
    *bad = 1;
  } else if (strcmp(kind, "ill") == 0) {
    __builtin_trap();
  } else if (strcmp(kind, "div") == 0) {
    volatile int zero = 0, hundred = 100;
    volatile int r = hundred / zero;
    (void)r;
  } else if (strcmp(kind, "brk") == 0) {
    __asm__ volatile("int3");
  } else if (strcmp(kind, "badptr") == 0) {
    g_api->set_label(g_api->ctx, g_first, (const char *)(uintptr_t)0x10);
#ifdef __cplusplus
  } else if (strcmp(kind, "throw") == 0) {
    throw 42;
#endif
  }
}

static __attribute__((unused)) void onTick(void *user, double dt) {
  (void)user;
  maybeFault("tick");
  if (++g_ticks == 1) say("first tick, dt %.3f", dt);
#ifdef FIXTURE_FROM_ENV
  char ms[16];
  if (env("ADDON_PROBE_TICK_MS", ms, sizeof ms)) {
    LARGE_INTEGER f, t0, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    do QueryPerformanceCounter(&t);
    while ((t.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart < atof(ms));
  }
#endif
}

static __attribute__((unused)) void onAction(void *user) {
  maybeFault("action");
  say("action %s", (const char *)user);
}
static __attribute__((unused)) void onToggle(void *user, bool on) {
  (void)user;
  maybeFault("toggle");
  say("toggle %s", on ? "on" : "off");
}
static __attribute__((unused)) void onInt(void *user, int value) {
  (void)user;
  maybeFault("int");
  say("int %d", value);
}
static __attribute__((unused)) void onFloat(void *user, float value) {
  (void)user;
  maybeFault("float");
  say("float %.2f", value);
}
static __attribute__((unused)) void onList(void *user, int value) {
  (void)user;
  maybeFault("list");
  say("list %d", value);
}
static __attribute__((unused)) void onText(void *user, const char *text) {
  (void)user;
  maybeFault("text");
  say("text [%s]", text);
}
static __attribute__((unused)) void onInfo(void *user, char *buffer, uint32_t size) {
  (void)user;
  maybeFault("info");
  snprintf(buffer, size, "ticks %d", g_ticks);
}

#if defined(FIXTURE_RECORDER) || defined(FIXTURE_SPAWNER)
static void onEvent(void *user, const AddonEvent *e) {
  (void)user;
  char hex[2 * 32 + 1] = "";
  const unsigned char *p = (const unsigned char *)e->data;
  for (uint64_t i = 0; p && i < e->data_size && i < 32; ++i) snprintf(hex + 2 * i, 3, "%02X", p[i]);
  say("event %u, %u bytes: %s", e->type, (unsigned)e->data_size, hex);
}
#endif
#ifdef FIXTURE_SPAWNER
static void spawnJob(void *user, void *ctx) {
  (void)user;
  float at[4];
  Entity made;
  if (g_api->get_player_position(ctx, at) != LUMICADE_OK) return;
  const int r = g_api->spawn_vehicle(ctx, 0x2222, at[0] + 4, at[1] + 4,
                                     at[2], at[3], &made);
  say("spawned %d, %016llX:%016llX", r, (unsigned long long)made.a, (unsigned long long)made.b);
}
static void onSpawn(void *user) {
  (void)user;
  say("queued %d", g_api->queue_job(g_api->ctx, "Spawn a car", spawnJob, NULL));
}
#endif

#ifdef FIXTURE_REHOOK
static int (*g_rehookOriginal)(int);
/* Long enough for a hook's first bytes, and not folded into its callers. */
__attribute__((noipa)) static int rehookTarget(int x) {
  volatile int v = x;
  v = v * 3;
  v = v + 1;
  return v;
}
static int rehookDetour(int x) { return g_rehookOriginal(x) + 1000; }

/* The hook's exports: Torvalen.dll's, or the test program's that holds them. */
static FARPROC hookExport(const char *name) {
  HMODULE hook = GetModuleHandleA("Torvalen.dll");
  return GetProcAddress(hook ? hook : GetModuleHandleA(NULL), name);
}

static void rehook(void) {
  typedef int (*InstallFn)(HMODULE, void *, void *, void **, const void *, int);
  typedef int (*RemoveFn)(int);
  InstallFn install = (InstallFn)(void *)hookExport("hookInstall");
  RemoveFn remove = (RemoveFn)(void *)hookExport("hookRemove");
  HMODULE self = NULL;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCSTR)(void *)&rehookTarget, &self);
  const int id = install ? install(self, (void *)&rehookTarget, (void *)&rehookDetour, (void **)&g_rehookOriginal,
                                   NULL, 0)
                         : 0;
  const int detoured = rehookTarget(1) > 1000;
  char keep[8];
  const int removed = id && remove && !env("ADDON_REHOOK_KEEP", keep, sizeof keep) ? remove(id) : 0;
  say("mark %d: hook %d, detour %s, removed %d", FIXTURE_MARK, id, detoured ? "ran" : "did not run", removed);
}
#endif

#ifndef FIXTURE_NO_INFO
LUMICADE_ADDON_EXPORT int lumicade_addon_info(AddonInfo *info) {
  maybeFault("addon_info");
  info->api_major = LUMICADE_ADDON_API_MAJOR;
  info->api_minor = LUMICADE_ADDON_API_MINOR;
  strcpy(info->id, FIXTURE_ID);
  strcpy(info->name, FIXTURE_NAME);
  strcpy(info->version, "1.0");
#ifdef FIXTURE_FROM_ENV
  char text[128];
  unsigned major = 1, minor = 2;
  env("ADDON_PROBE_ID", info->id, sizeof info->id);
  env("ADDON_PROBE_NAME", info->name, sizeof info->name);
  env("ADDON_PROBE_VERSION", info->version, sizeof info->version);
  if (env("ADDON_PROBE_API", text, sizeof text)) sscanf(text, "%u.%u", &major, &minor);
  info->api_major = major;
  info->api_minor = minor;
#endif
  return 0;
}
#endif

#ifndef FIXTURE_NO_INIT
LUMICADE_ADDON_EXPORT int lumicade_addon_init(const AddonApi *api) {
  static const char *const options[] __attribute__((unused)) = {"Sunny", "Clouds", "Rain"};
  g_api = api;
  g_ticks = 0;
  maybeFault("init");
  say("init, start reason %u, api %u.%u, %u bytes", api->start_reason, api->api_major, api->api_minor, api->size);
#if defined(FIXTURE_RECORDER)
  for (uint32_t t = 1; t <= 8; ++t) api->subscribe_event(api->ctx, t, onEvent, NULL);
  g_main = api->add_page(api->ctx, FIXTURE_NAME);
  api->keep_value(api->ctx, api->add_toggle(api->ctx, g_main, "Kept Toggle", "", 0, onToggle, NULL), 1);
  return 0;
#elif defined(FIXTURE_SPAWNER)
  api->subscribe_event(api->ctx, 3, onEvent, NULL);
  g_main = api->add_page(api->ctx, FIXTURE_NAME);
  api->add_action(api->ctx, g_main, "Spawn Car", "", onSpawn, NULL);
  return 0;
#elif defined(FIXTURE_REHOOK)
  rehook();
  return 0;
#elif defined(FIXTURE_FROM_ENV)
  char text[16];
  if (env("ADDON_PROBE_INIT", text, sizeof text) && atoi(text) != 0) return atoi(text);
  if (env("ADDON_PROBE_PAGES", text, sizeof text))
    for (int n = atoi(text), i = 0; i < n; ++i) {
      char title[32];
      snprintf(title, sizeof title, "Probe %d", i + 1);
      const LumicadePage page = api->add_page(api->ctx, title);
      api->add_action(api->ctx, page, "Probe Action", "", onAction, (void *)"probe");
    }
  api->set_tick(api->ctx, onTick, NULL);
  return 0;
#else
  g_main = api->add_page(api->ctx, FIXTURE_NAME);
  g_more = api->add_page(api->ctx, FIXTURE_NAME " More");
  g_first = api->add_action(api->ctx, g_main, "Good Action", "Runs the action.", onAction, (void *)"ran");
  api->add_toggle(api->ctx, g_main, "Good Toggle", "", 0, onToggle, NULL);
  api->add_int(api->ctx, g_main, "Good Int", "", 5, 0, 10, 1, "%d units", onInt, NULL);
  api->add_float(api->ctx, g_main, "Good Float", "", 0.5f, 0.0f, 1.0f, 0.25f, "%.2f", onFloat, NULL);
  api->add_list(api->ctx, g_main, "Good List", "", options, 3, 0, onList, NULL);
  api->add_submenu(api->ctx, g_main, "Good More", "", g_more);
  api->add_info(api->ctx, g_main, "Good Info", "", onInfo, NULL);
  api->add_text(api->ctx, g_main, "Section");
  api->add_input(api->ctx, g_main, "Good Input", "", "Type a name", "", onText, NULL);
  api->add_action(api->ctx, g_more, "More Action", "", onAction, (void *)"more");
  api->set_tick(api->ctx, onTick, NULL);
  return 0;
#endif
}
#endif

LUMICADE_ADDON_EXPORT void lumicade_addon_shutdown(void *ctx) {
  (void)ctx;
  maybeFault("shutdown");
  say("shutdown");
}
