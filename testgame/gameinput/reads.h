// The game image's own GameInput reads (only the image variants that import
// GameInputCreate bind it): both readings each frame, what they held dumped,
// and each change of a key in the keyboard reading stamped in gameinput.log
// beside the image.
#pragma once
#include <cstdint>
#include <cstdio>

namespace gireads {
// The variant's way to GameInputCreate, asked on the first frame.
using CreateFn = long(__stdcall*)(void** out);
using ResolveFn = CreateFn (*)();
void bind(ResolveFn resolve);
void frame(int64_t f);
// "gameinput ..." lines; nothing for an image without GameInput.
void dump(FILE* f);
}  // namespace gireads
