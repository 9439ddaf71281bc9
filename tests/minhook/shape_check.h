// The hookable shapes of shapes.S with their expected results, one detour per
// shape, and the create-enable-call-disable-remove round every shape passes.
#pragma once
#include <array>
#include <vector>

#include "shapes.h"

struct Shape {
  const char* name;
  ShapeFn fn;
  std::vector<int64_t> args;
  std::vector<int64_t> want;  // results of the unhooked function
  bool anyMinHook;            // false: only our engine hooks it
};

constexpr int kShapes = 11;
const std::array<Shape, kShapes>& hookableShapes();

// detours[i] counts into detourCalls[i] and returns originals[i](a) + 1000.
extern ShapeFn originals[kShapes];
extern int detourCalls[kShapes];
extern const std::array<ShapeFn, kShapes> detours;

// Hooks hookableShapes()[i] with detours[i] (MinHook initialised) and checks
// the detour, the trampoline and the restored bytes; removes the hook again.
void checkHookedShape(int i);
