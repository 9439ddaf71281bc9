// Spawns a ped, a vehicle and an object ahead of the player and gives the ped
// a weapon; puts markers on the map (STORY_PLUGIN_MODE: spawn; follow, and
// markers, which then asks for a plugin reload once; reload-waiting asks for a
// reload while its script waits for a vehicle).
#include <cstdlib>
#include <cstring>

#include "plugin.h"

static HMODULE self;
constexpr uint64_t kPlayerPedId = 0x6471F11FF69D8A77ull;
constexpr uint64_t kEntityCoords = 0x6C660BB25792A0F9ull;

static bool mode(const char* m) {
  char v[32] = {};
  GetEnvironmentVariableA("STORY_PLUGIN_MODE", v, sizeof v);
  return strcmp(v, m) == 0;
}

static Entity player() {
  nativeInit(kPlayerPedId);
  uint64_t* r = nativeCall();
  return {r[0], r[1]};
}

static void coords(const Entity& e, float* out) {
  nativeInit(kEntityCoords);
  nativePush64(e.a);
  nativePush64(e.b);
  nativePush64(0);
  memcpy(out, nativeCall(), 16);
}

static void spawnAll() {
  float p[4];
  coords(player(), p);
  say("spawner: player at %.2f %.2f %.2f", p[0], p[1], p[2]);
  Entity ped{}, car{}, box{};
  float at[4] = {p[0], p[1] + 3, p[2], 7.0f};
  int f0 = frameCount();
  int ok = spawnPed(0x1111, at, 90.0f, &ped);
  say("spawner: ped %d %llX:%llX in %d frames", ok, (unsigned long long)ped.a, (unsigned long long)ped.b,
      frameCount() - f0);
  at[1] = p[1] + 6;
  at[3] = 9.0f;
  f0 = frameCount();
  ok = spawnVehicle(0x2222, at, 45.0f, &car);
  say("spawner: vehicle %d %llX:%llX in %d frames", ok, (unsigned long long)car.a, (unsigned long long)car.b,
      frameCount() - f0);
  at[1] = p[1] + 9;
  at[3] = 5.0f;
  f0 = frameCount();
  ok = spawnObject(0x3333, at, &box);
  say("spawner: object %d %llX:%llX in %d frames", ok, (unsigned long long)box.a, (unsigned long long)box.b,
      frameCount() - f0);
  f0 = frameCount();
  ok = giveWeapon(&ped, 0x1B06D571);
  say("spawner: weapon %d in %d frames", ok, frameCount() - f0);
  say("spawner: null out %d, null position %d, no weapon %d", spawnPed(0x1111, at, 0, nullptr),
      spawnObject(0x3333, nullptr, &box), giveWeapon(&ped, 0));
}

static void markers() {
  float p[4];
  coords(player(), p);
  Entity car{};
  float at[4] = {p[0], p[1] + 6, p[2], 0};
  int ok = spawnVehicle(0x2222, at, 0, &car);
  uint32_t follow = mapMarkerAddForEntity(&car, 0);
  uint32_t fixed = mapMarkerAdd(p, 0x1234);
  int named = mapMarkerName(fixed, 0xBEEF);
  say("spawner: vehicle %d markers %u %u named %d", ok, follow, fixed, named);
  for (int i = 0; i < 20; ++i) scriptWait(0);
  float c[4];
  coords(car, c);
  say("spawner: vehicle now at %.2f %.2f %.2f", c[0], c[1], c[2]);
  if (mode("markers")) {
    SetEnvironmentVariableA("STORY_PLUGIN_AGAIN", "1");
    say("spawner: asking for a reload, previous %d", requestPluginReload());
  }
}

// A second script: a reload 30 frames after the first one began to wait.
static void reloader() {
  for (int i = 0; i < 30; ++i) scriptWait(0);
  say("spawner: asking for a reload while a spawn waits, previous %d", requestPluginReload());
  for (;;) scriptWait(0);
}

static void waitAcrossAReload() {
  SetEnvironmentVariableA("STORY_PLUGIN_AGAIN", "1");
  float p[4];
  coords(player(), p);
  Entity car{};
  const float at[4] = {p[0], p[1] + 6, p[2], 0};
  scriptRegisterAdditionalThread(self, reloader);
  say("spawner: waiting for a vehicle");
  say("spawner: the wait returned %d", spawnVehicle(0x2222, at, 0, &car));  // never, when the reload comes first
}

static void script() {
  for (int i = 0; i < 3; ++i) scriptWait(0);
  if (mode("spawn")) spawnAll();
  if (mode("reload-waiting") && GetEnvironmentVariableA("STORY_PLUGIN_AGAIN", nullptr, 0) == 0) waitAcrossAReload();
  const bool again = GetEnvironmentVariableA("STORY_PLUGIN_AGAIN", nullptr, 0) != 0;
  if (mode("follow") || (mode("markers") && !again)) markers();
  say("spawner: done");
  for (;;) scriptWait(0);
}

// Not in a script: refused without a native call.
extern "C" __declspec(dllexport) void TorvalenOnLoad(void) {
  Entity e{};
  const float at[4] = {0, 0, 0, 0};
  say("spawner: outside a script %d", spawnPed(0x1111, at, 0, &e));
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = h;
    scriptRegister(h, script);
  }
  return TRUE;
}
