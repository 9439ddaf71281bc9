// Hooks on functions with the prologues game code uses, called through the
// detour and through the trampoline.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "MinHook.h"
#include "shapes.h"

namespace {

constexpr int kShapes = 11;
ShapeFn originals[kShapes];
int detourCalls[kShapes];

template <int N>
int64_t detour(int64_t a) {
  ++detourCalls[N];
  return originals[N](a) + 1000;
}

template <int... N>
constexpr std::array<ShapeFn, sizeof...(N)> makeDetours(std::integer_sequence<int, N...>) {
  return {detour<N>...};
}
constexpr auto detours = makeDetours(std::make_integer_sequence<int, kShapes>{});

uint64_t argsOk[] = {21};
uint64_t results[1];
CallContext ctxOk{argsOk, results, 1, 0};
CallContext ctxBad{argsOk, results, 0x80000000u, 0};  // negative count
int64_t ctx(CallContext& c) { return reinterpret_cast<int64_t>(&c); }

struct Shape {
  const char* name;
  ShapeFn fn;
  std::vector<int64_t> args;
  std::vector<int64_t> want;  // results of the unhooked function
};

TEST(HookShapes, DetourRunsAndTrampolineBehavesAsTheOriginal) {
  const Shape shapes[kShapes] = {
      {"cmp [rcx+16],0; js rel8", shape_js8, {ctx(ctxOk), ctx(ctxBad)}, {42, 0x6471F11FF69D8A77}},
      {"cmp [rcx+16],0; js rel32", shape_js32, {ctx(ctxOk), ctx(ctxBad)}, {42, 0x030EFF3E882056A7}},
      {"mov [rsp+8],rbx; push; sub rsp", shape_saves, {0, 5, -7}, {1, 16, -20}},
      {"sub rsp,0x28", shape_sub, {1, -5}, {6, 0}},
      {"lea rax,[rip+x]", shape_riplea, {0, 3}, {0x1000, 0x1003}},
      {"mov rax,[rip+x]", shape_ripmov, {0, 3}, {0x1000, 0xFFD}},
      {"vmovss xmm0,[rip+x]", shape_vex, {0, 1}, {0x3FC00000, 0x3FC00001}},
      {"test; je rel8", shape_jcc, {0, 4}, {-1, 8}},
      {"call rel32", shape_call, {0, 9}, {101, 110}},
      {"jmp rel8 over padding", shape_jmp, {0, 3}, {7, 10}},
      {"xor; ret; padding", shape_tiny, {5}, {0}},
  };
  ASSERT_EQ(MH_Initialize(), MH_OK);
  for (int i = 0; i < kShapes; ++i) {
    const Shape& s = shapes[i];
    SCOPED_TRACE(s.name);
    if (s.fn == shape_vex && !__builtin_cpu_supports("avx")) continue;
    for (size_t a = 0; a < s.args.size(); ++a) ASSERT_EQ(s.fn(s.args[a]), s.want[a]) << "unhooked";
    uint8_t before[16];
    std::memcpy(before, reinterpret_cast<void*>(s.fn), sizeof before);

    void* original = nullptr;
    auto target = reinterpret_cast<void*>(s.fn);
    ASSERT_EQ(MH_CreateHook(target, reinterpret_cast<void*>(detours[i]), &original), MH_OK);
    originals[i] = reinterpret_cast<ShapeFn>(original);
    EXPECT_LT(std::llabs(static_cast<char*>(original) - static_cast<char*>(target)), 0x80000000LL);
    EXPECT_EQ(0, std::memcmp(before, target, sizeof before)) << "created hooks are disabled";

    ASSERT_EQ(MH_EnableHook(target), MH_OK);
    EXPECT_EQ(*static_cast<uint8_t*>(target), 0xE9);
    detourCalls[i] = 0;
    for (size_t a = 0; a < s.args.size(); ++a) {
      results[0] = 0;
      EXPECT_EQ(s.fn(s.args[a]), s.want[a] + 1000) << "through the detour, arg " << a;
      if (s.fn == shape_js8 || s.fn == shape_js32) {
        EXPECT_EQ(results[0], a == 0 ? 42u : 0u) << "handler wrote its result";
      }
      EXPECT_EQ(originals[i](s.args[a]), s.want[a]) << "through the trampoline, arg " << a;
    }
    EXPECT_EQ(detourCalls[i], static_cast<int>(s.args.size()));

    ASSERT_EQ(MH_DisableHook(target), MH_OK);
    EXPECT_EQ(0, std::memcmp(before, target, sizeof before)) << "disable restores the bytes";
    for (size_t a = 0; a < s.args.size(); ++a) EXPECT_EQ(s.fn(s.args[a]), s.want[a]);
    EXPECT_EQ(detourCalls[i], static_cast<int>(s.args.size()));
    ASSERT_EQ(MH_RemoveHook(target), MH_OK);
  }
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

// Many hooks at once share slot blocks; each keeps its own trampoline.
TEST(HookShapes, SeveralHooksEnabledTogether) {
  ASSERT_EQ(MH_Initialize(), MH_OK);
  ShapeFn fns[] = {shape_saves, shape_sub, shape_jcc, shape_call};
  for (int i = 0; i < 4; ++i) {
    void* o = nullptr;
    ASSERT_EQ(MH_CreateHook(reinterpret_cast<void*>(fns[i]), reinterpret_cast<void*>(detours[i]), &o), MH_OK);
    originals[i] = reinterpret_cast<ShapeFn>(o);
  }
  ASSERT_EQ(MH_EnableHook(MH_ALL_HOOKS), MH_OK);
  EXPECT_EQ(shape_saves(2), 7 + 1000);
  EXPECT_EQ(shape_sub(2), 7 + 1000);
  EXPECT_EQ(shape_jcc(2), 4 + 1000);
  EXPECT_EQ(shape_call(2), 103 + 1000);
  ASSERT_EQ(MH_DisableHook(MH_ALL_HOOKS), MH_OK);
  EXPECT_EQ(shape_saves(2), 7);
  EXPECT_EQ(shape_call(2), 103);
  EXPECT_EQ(MH_Uninitialize(), MH_OK);
}

}  // namespace
