// The known build's first-person camera code at its fixed addresses: the
// camera update and the call into it, the component class's vtable, and a
// component passed through that call every frame, its view following its
// request.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace fpcam {
// Writes the code and data into the image at base (its SizeOfImage must
// reach them) and makes the component; false when it does not fit.
bool place(uint8_t* base);
// One frame: the camera update through the call site (unless paused or the
// call bytes were changed).
void frame();
// fp-pause 0|1, fp-replace 1 (a new component), fp-bytes 1 (another mod's
// call operand), fp-request N (the game's own request).
int configure(const std::string& key, const std::string& value);
void dump(FILE* f);
// The component's address (0 before place) and its fields.
uintptr_t component();
int32_t view();
int32_t request();
int32_t callOperand();
// Tests: back to the placed state with a fresh component.
void reset();
}  // namespace fpcam
