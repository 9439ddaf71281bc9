#include "shape_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "MinHook.h"

ShapeFn originals[kShapes];
int detourCalls[kShapes];

namespace {

template <int N>
int64_t detour(int64_t a) {
  ++detourCalls[N];
  return originals[N](a) + 1000;
}

template <int... N>
constexpr std::array<ShapeFn, sizeof...(N)> makeDetours(std::integer_sequence<int, N...>) {
  return {detour<N>...};
}

uint64_t argsOk[] = {21};
uint64_t results[1];
CallContext ctxOk{argsOk, results, 1, 0};
CallContext ctxBad{argsOk, results, 0x80000000u, 0};  // negative count
int64_t ctx(CallContext& c) { return reinterpret_cast<int64_t>(&c); }

}  // namespace

const std::array<ShapeFn, kShapes> detours = makeDetours(std::make_integer_sequence<int, kShapes>{});

const std::array<Shape, kShapes>& hookableShapes() {
  static const std::array<Shape, kShapes> shapes = {{
      {"cmp [rcx+16],0; js rel8", shape_js8, {ctx(ctxOk), ctx(ctxBad)}, {42, 0x6471F11FF69D8A77}, true},
      {"cmp [rcx+16],0; js rel32", shape_js32, {ctx(ctxOk), ctx(ctxBad)}, {42, 0x030EFF3E882056A7}, true},
      {"mov [rsp+8],rbx; push; sub rsp", shape_saves, {0, 5, -7}, {1, 16, -20}, true},
      {"sub rsp,0x28", shape_sub, {1, -5}, {6, 0}, true},
      {"lea rax,[rip+x]", shape_riplea, {0, 3}, {0x1000, 0x1003}, true},
      {"mov rax,[rip+x]", shape_ripmov, {0, 3}, {0x1000, 0xFFD}, true},
      {"vmovss xmm0,[rip+x]", shape_vex, {0, 1}, {0x3FC00000, 0x3FC00001}, false},
      {"test; je rel8", shape_jcc, {0, 4}, {-1, 8}, true},
      {"call rel32", shape_call, {0, 9}, {101, 110}, true},
      {"jmp rel8 over padding", shape_jmp, {0, 3}, {7, 10}, true},
      {"xor; ret; padding", shape_tiny, {5}, {0}, true},
  }};
  return shapes;
}

void checkHookedShape(int i) {
  const Shape& s = hookableShapes()[i];
  SCOPED_TRACE(s.name);
  for (size_t a = 0; a < s.args.size(); ++a) ASSERT_EQ(s.fn(s.args[a]), s.want[a]) << "unhooked";
  uint8_t before[16];
  std::memcpy(before, reinterpret_cast<void*>(s.fn), sizeof before);

  void* original = nullptr;
  auto target = reinterpret_cast<void*>(s.fn);
  ASSERT_EQ(MH_CreateHook(target, reinterpret_cast<void*>(detours[i]), &original), MH_OK);
  originals[i] = reinterpret_cast<ShapeFn>(original);
  EXPECT_EQ(0, std::memcmp(before, target, sizeof before)) << "created hooks are disabled";

  ASSERT_EQ(MH_EnableHook(target), MH_OK);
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
