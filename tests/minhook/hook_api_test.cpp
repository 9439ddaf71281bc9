// Statuses, queued changes and hooks on Wine's own exports.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>

#include "MinHook.h"
#include "session.h"
#include "shapes.h"

namespace {

using HookApi = MinHookTest;

int64_t plainDetour(int64_t a) { return a; }
void* const detourPtr = reinterpret_cast<void*>(plainDetour);
int dataWord = 1;

void* fnPtr(ShapeFn f) { return reinterpret_cast<void*>(f); }

template <typename Fn>
Fn exported(HMODULE m, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

TEST_F(HookApi, StatusNames) {
  const std::pair<MH_STATUS, const char*> names[] = {
      {MH_UNKNOWN, "MH_UNKNOWN"},
      {MH_OK, "MH_OK"},
      {MH_ERROR_ALREADY_INITIALIZED, "MH_ERROR_ALREADY_INITIALIZED"},
      {MH_ERROR_NOT_INITIALIZED, "MH_ERROR_NOT_INITIALIZED"},
      {MH_ERROR_ALREADY_CREATED, "MH_ERROR_ALREADY_CREATED"},
      {MH_ERROR_NOT_CREATED, "MH_ERROR_NOT_CREATED"},
      {MH_ERROR_ENABLED, "MH_ERROR_ENABLED"},
      {MH_ERROR_DISABLED, "MH_ERROR_DISABLED"},
      {MH_ERROR_NOT_EXECUTABLE, "MH_ERROR_NOT_EXECUTABLE"},
      {MH_ERROR_UNSUPPORTED_FUNCTION, "MH_ERROR_UNSUPPORTED_FUNCTION"},
      {MH_ERROR_MEMORY_ALLOC, "MH_ERROR_MEMORY_ALLOC"},
      {MH_ERROR_MEMORY_PROTECT, "MH_ERROR_MEMORY_PROTECT"},
      {MH_ERROR_MODULE_NOT_FOUND, "MH_ERROR_MODULE_NOT_FOUND"},
      {MH_ERROR_FUNCTION_NOT_FOUND, "MH_ERROR_FUNCTION_NOT_FOUND"},
  };
  int value = -1;
  for (auto& [status, name] : names) {
    EXPECT_EQ(static_cast<int>(status), value++) << name;
    EXPECT_STREQ(MH_StatusToString(status), name);
  }
  EXPECT_STREQ(MH_StatusToString(static_cast<MH_STATUS>(99)), "(unknown)");
}

TEST_F(HookApi, StatusOfEveryCallInEveryState) {
  void* o = nullptr;
  struct Step {
    const char* what;
    std::function<MH_STATUS()> call;
    MH_STATUS want;
  };
  void* sub = fnPtr(shape_sub);
  const Step steps[] = {
      {"uninitialize first", [] { return MH_Uninitialize(); }, MH_ERROR_NOT_INITIALIZED},
      {"create first", [&] { return MH_CreateHook(sub, detourPtr, &o); }, MH_ERROR_NOT_INITIALIZED},
      {"enable first", [&] { return MH_EnableHook(sub); }, MH_ERROR_NOT_INITIALIZED},
      {"disable first", [&] { return MH_DisableHook(MH_ALL_HOOKS); }, MH_ERROR_NOT_INITIALIZED},
      {"remove first", [&] { return MH_RemoveHook(sub); }, MH_ERROR_NOT_INITIALIZED},
      {"queue first", [&] { return MH_QueueEnableHook(sub); }, MH_ERROR_NOT_INITIALIZED},
      {"apply first", [] { return MH_ApplyQueued(); }, MH_ERROR_NOT_INITIALIZED},
      {"initialize", [] { return MH_Initialize(); }, MH_OK},
      {"initialize twice", [] { return MH_Initialize(); }, MH_ERROR_ALREADY_INITIALIZED},
      {"target is data", [&] { return MH_CreateHook(&dataWord, detourPtr, &o); }, MH_ERROR_NOT_EXECUTABLE},
      {"detour is data", [&] { return MH_CreateHook(sub, &dataWord, &o); }, MH_ERROR_NOT_EXECUTABLE},
      {"target is null", [&] { return MH_CreateHook(nullptr, detourPtr, &o); }, MH_ERROR_NOT_EXECUTABLE},
      {"refused hook was not kept", [] { return MH_EnableHook(&dataWord); }, MH_ERROR_NOT_CREATED},
      {"enable unknown", [&] { return MH_EnableHook(sub); }, MH_ERROR_NOT_CREATED},
      {"disable unknown", [&] { return MH_DisableHook(sub); }, MH_ERROR_NOT_CREATED},
      {"remove unknown", [&] { return MH_RemoveHook(sub); }, MH_ERROR_NOT_CREATED},
      {"queue enable unknown", [&] { return MH_QueueEnableHook(sub); }, MH_ERROR_NOT_CREATED},
      {"queue disable unknown", [&] { return MH_QueueDisableHook(sub); }, MH_ERROR_NOT_CREATED},
      {"enable all with none", [] { return MH_EnableHook(MH_ALL_HOOKS); }, MH_OK},
      {"create", [&] { return MH_CreateHook(sub, detourPtr, &o); }, MH_OK},
      {"create twice", [&] { return MH_CreateHook(sub, detourPtr, &o); }, MH_ERROR_ALREADY_CREATED},
      {"disable while disabled", [&] { return MH_DisableHook(sub); }, MH_ERROR_DISABLED},
      {"enable", [&] { return MH_EnableHook(sub); }, MH_OK},
      {"enable twice", [&] { return MH_EnableHook(sub); }, MH_ERROR_ENABLED},
      {"enable all when all are", [] { return MH_EnableHook(MH_ALL_HOOKS); }, MH_OK},
      {"disable", [&] { return MH_DisableHook(sub); }, MH_OK},
      {"no such module", [&] { return MH_CreateHookApi(L"nosuchmodule.dll", "f", detourPtr, &o); },
       MH_ERROR_MODULE_NOT_FOUND},
      {"no such export", [&] { return MH_CreateHookApi(L"kernel32.dll", "NoSuchExport", detourPtr, &o); },
       MH_ERROR_FUNCTION_NOT_FOUND},
      {"enable again", [&] { return MH_EnableHook(sub); }, MH_OK},
      {"remove while enabled", [&] { return MH_RemoveHook(sub); }, MH_OK},
      {"remove twice", [&] { return MH_RemoveHook(sub); }, MH_ERROR_NOT_CREATED},
      {"uninitialize", [] { return MH_Uninitialize(); }, MH_OK},
      {"uninitialize twice", [] { return MH_Uninitialize(); }, MH_ERROR_NOT_INITIALIZED},
  };
  for (const Step& s : steps) EXPECT_STREQ(MH_StatusToString(s.call()), MH_StatusToString(s.want)) << s.what;
  EXPECT_EQ(shape_sub(1), 6) << "removing an enabled hook restores the target";
}

// A test that stops with hooks enabled leaves nothing behind for the next,
// and one that finds MinHook initialised leaves it initialised.
TEST_F(HookApi, EachTestLeavesMinHookAsItFoundIt) {
  {
    CleanSession test;
    ASSERT_EQ(MH_Initialize(), MH_OK);
    ASSERT_EQ(MH_CreateHook(fnPtr(shape_sub), detourPtr, nullptr), MH_OK);
    ASSERT_EQ(MH_EnableHook(fnPtr(shape_sub)), MH_OK);
    EXPECT_EQ(shape_sub(1), 1);
  }
  EXPECT_EQ(shape_sub(1), 6) << "the hook left enabled was undone";
  ASSERT_EQ(MH_Initialize(), MH_OK) << "found uninitialised, left uninitialised";
  {
    CleanSession test;
    EXPECT_EQ(MH_Initialize(), MH_OK) << "a test starts uninitialised";
  }
  EXPECT_EQ(MH_Initialize(), MH_ERROR_ALREADY_INITIALIZED) << "found initialised, left initialised";
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

TEST_F(HookApi, UninitializeRestoresEnabledHooks) {
  uint8_t before[8];
  std::memcpy(before, fnPtr(shape_saves), sizeof before);
  ASSERT_EQ(MH_Initialize(), MH_OK);
  ASSERT_EQ(MH_CreateHook(fnPtr(shape_saves), detourPtr, nullptr), MH_OK);
  ASSERT_EQ(MH_EnableHook(fnPtr(shape_saves)), MH_OK);
  EXPECT_EQ(shape_saves(5), 5);
  ASSERT_EQ(MH_Uninitialize(), MH_OK);
  EXPECT_EQ(0, std::memcmp(before, fnPtr(shape_saves), sizeof before));
  EXPECT_EQ(shape_saves(5), 16);
  // A new session starts empty.
  ASSERT_EQ(MH_Initialize(), MH_OK);
  EXPECT_EQ(MH_EnableHook(fnPtr(shape_saves)), MH_ERROR_NOT_CREATED);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

ShapeFn subOriginal, jccOriginal;
int64_t subDetour(int64_t a) { return subOriginal(a) + 1000; }
int64_t jccDetour(int64_t a) { return jccOriginal(a) + 2000; }

TEST_F(HookApi, QueuedChangesWaitForApply) {
  ASSERT_EQ(MH_Initialize(), MH_OK);
  void* o = nullptr;
  ASSERT_EQ(MH_CreateHook(fnPtr(shape_sub), reinterpret_cast<void*>(subDetour), &o), MH_OK);
  subOriginal = reinterpret_cast<ShapeFn>(o);
  ASSERT_EQ(MH_CreateHook(fnPtr(shape_jcc), reinterpret_cast<void*>(jccDetour), &o), MH_OK);
  jccOriginal = reinterpret_cast<ShapeFn>(o);
  auto state = [] { return std::to_string(shape_sub(1)) + " " + std::to_string(shape_jcc(1)); };

  struct Step {
    const char* what;
    std::function<MH_STATUS()> call;
    const char* after;
  };
  const Step steps[] = {
      {"queue enable one", [] { return MH_QueueEnableHook(fnPtr(shape_sub)); }, "6 2"},
      {"queue enable other", [] { return MH_QueueEnableHook(fnPtr(shape_jcc)); }, "6 2"},
      {"apply", [] { return MH_ApplyQueued(); }, "1006 2002"},
      {"apply with nothing queued", [] { return MH_ApplyQueued(); }, "1006 2002"},
      {"queue disable all", [] { return MH_QueueDisableHook(MH_ALL_HOOKS); }, "1006 2002"},
      {"queue enable one back", [] { return MH_QueueEnableHook(fnPtr(shape_jcc)); }, "1006 2002"},
      {"apply", [] { return MH_ApplyQueued(); }, "6 2002"},
      {"queue enable all", [] { return MH_QueueEnableHook(MH_ALL_HOOKS); }, "6 2002"},
      {"disable at once drops its queued change", [] { return MH_DisableHook(fnPtr(shape_jcc)); }, "6 2"},
      {"apply", [] { return MH_ApplyQueued(); }, "1006 2"},
      {"queue enable again", [] { return MH_QueueEnableHook(fnPtr(shape_jcc)); }, "1006 2"},
      {"apply", [] { return MH_ApplyQueued(); }, "1006 2002"},
      {"disable all", [] { return MH_DisableHook(MH_ALL_HOOKS); }, "6 2"},
      {"enable all", [] { return MH_EnableHook(MH_ALL_HOOKS); }, "1006 2002"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.call(), MH_OK) << s.what;
    EXPECT_EQ(state(), s.after) << s.what;
  }
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
  EXPECT_EQ(state(), "6 2");
}

using GetModuleFileNameWFn = DWORD(WINAPI*)(HMODULE, LPWSTR, DWORD);
GetModuleFileNameWFn realGetModuleFileNameW;
std::atomic<int> moduleFileNameCalls{0};
DWORD WINAPI moduleFileNameDetour(HMODULE m, LPWSTR buf, DWORD n) {
  ++moduleFileNameCalls;
  return realGetModuleFileNameW(m, buf, n);
}

TEST_F(HookApi, WineKernelbaseExport) {
  HMODULE kb = GetModuleHandleW(L"kernelbase.dll");
  ASSERT_NE(kb, nullptr);
  auto target = exported<GetModuleFileNameWFn>(kb, "GetModuleFileNameW");
  ASSERT_NE(target, nullptr);
  wchar_t want[MAX_PATH], got[MAX_PATH];
  DWORD n = target(nullptr, want, MAX_PATH);
  ASSERT_GT(n, 0u);

  ASSERT_EQ(MH_Initialize(), MH_OK);
  void* o = nullptr;
  void* t = nullptr;
  ASSERT_EQ(MH_CreateHookApiEx(L"kernelbase", "GetModuleFileNameW",
                               reinterpret_cast<void*>(moduleFileNameDetour), &o, &t),
            MH_OK);
  EXPECT_EQ(t, reinterpret_cast<void*>(target));
  realGetModuleFileNameW = reinterpret_cast<GetModuleFileNameWFn>(o);
  ASSERT_EQ(MH_EnableHook(t), MH_OK);
  moduleFileNameCalls = 0;
  EXPECT_EQ(target(nullptr, got, MAX_PATH), n);
  EXPECT_EQ(std::wstring(got), std::wstring(want));
  EXPECT_EQ(GetModuleFileNameW(nullptr, got, MAX_PATH), n) << "through the import";
  EXPECT_EQ(std::wstring(got), std::wstring(want));
  EXPECT_EQ(moduleFileNameCalls.load(), 2);
  ASSERT_EQ(MH_DisableHook(t), MH_OK);
  EXPECT_EQ(target(nullptr, got, MAX_PATH), n);
  EXPECT_EQ(moduleFileNameCalls.load(), 2);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

using GetAsyncKeyStateFn = SHORT(WINAPI*)(int);
GetAsyncKeyStateFn realGetAsyncKeyState;
SHORT WINAPI asyncKeyDetour(int vk) {
  if (vk == 'Q') return static_cast<SHORT>(0x8000);
  return realGetAsyncKeyState(vk);
}

TEST_F(HookApi, WineUser32Export) {
  HMODULE user32 = LoadLibraryW(L"user32.dll");
  ASSERT_NE(user32, nullptr);
  auto target = exported<GetAsyncKeyStateFn>(user32, "GetAsyncKeyState");
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target('Q') & 0x8000, 0);
  SHORT f5 = target(VK_F5);

  ASSERT_EQ(MH_Initialize(), MH_OK);
  void* o = nullptr;
  ASSERT_EQ(MH_CreateHookApi(L"user32", "GetAsyncKeyState", reinterpret_cast<void*>(asyncKeyDetour), &o),
            MH_OK);
  realGetAsyncKeyState = reinterpret_cast<GetAsyncKeyStateFn>(o);
  ASSERT_EQ(MH_EnableHook(reinterpret_cast<void*>(target)), MH_OK);
  EXPECT_NE(target('Q') & 0x8000, 0);
  EXPECT_NE(GetAsyncKeyState('Q') & 0x8000, 0) << "through the import";
  EXPECT_EQ(target(VK_F5), f5) << "other keys reach the original";
  ASSERT_EQ(MH_DisableHook(reinterpret_cast<void*>(target)), MH_OK);
  EXPECT_EQ(target('Q') & 0x8000, 0);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

}  // namespace
