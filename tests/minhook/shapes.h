// Test functions from shapes.S.
#pragma once
#include <cstdint>

extern "C" {
int64_t shape_js8(int64_t);
int64_t shape_js32(int64_t);
int64_t shape_saves(int64_t);
int64_t shape_sub(int64_t);
int64_t shape_riplea(int64_t);
int64_t shape_ripmov(int64_t);
int64_t shape_vex(int64_t);
int64_t shape_jcc(int64_t);
int64_t shape_call(int64_t);
int64_t shape_jmp(int64_t);
int64_t shape_tiny(int64_t);
int64_t shape_spin(int64_t);
int64_t shape_loop(int64_t);
int64_t shape_jrcxz(int64_t);
int64_t shape_back(int64_t);
int64_t shape_short(int64_t);
}

using ShapeFn = int64_t (*)(int64_t);

// The call context a native handler receives.
struct CallContext {
  uint64_t* args;
  uint64_t* results;
  uint32_t count;
  uint32_t reserved;
};
