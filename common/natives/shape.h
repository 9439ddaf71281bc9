// Recognition of a native handler by the shape of its code.
#pragma once
#include <cstddef>
#include <cstdint>

namespace nativeshape {

struct Range { uint64_t begin, end; };  // [begin, end) addresses of the code section

// Reads len bytes at addr into out; false when they cannot be read.
using ReadFn = bool (*)(void* ctx, uint64_t addr, void* out, size_t len);

// True, with the id, when the function [fn, fn+len) has a native handler's shape:
// it lies inside the code range and is at least 16 bytes long; within its first
// min(len, 80) bytes it compares the call context's argument count with 0
// (83 79 10 00); within 12 positions after that it jumps if negative (78 rel8 or
// 0F 88 rel32) to a path inside the code range with at least 24 bytes of it left;
// that path moves a 64-bit immediate into a register (48|49 B8..BF imm64) within
// its first 14 bytes, and the immediate is the id. A failed read gives false.
bool handlerId(ReadFn read, void* ctx, uint64_t fn, uint64_t len, Range code, uint64_t* id);

}  // namespace nativeshape
