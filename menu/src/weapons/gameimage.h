// The game image as the memory-level binders of build 1.0.2.1 see it: its
// base, the one check of its PE time stamp and SizeOfImage, and row checks.
#pragma once

#include <cstdint>
#include <string>

#include "builds/gamecode.h"

namespace gameimage {

enum Check { kKnown, kUnreadable, kOtherBuild };
// The image's base (the hook's game base, or the test's); 0 when none.
uintptr_t base();
// Where its PE header words are read (the test's header page, else base).
uintptr_t header();
// Reads the header through readability tests: kKnown for build 1.0.2.1;
// stamp gets the time stamp when it could be read.
Check check(uint32_t* stamp);
// The status text a binder keeps for a failed check ("" for kKnown).
std::string checkText(Check c, uint32_t stamp);
// A binder's first step: true for build 1.0.2.1, else false with the
// check's text in status.
bool known(std::string* status);
// Whether the row's bytes are readable and equal at base + RVA.
bool rowMatches(uintptr_t base, const builds::CodeRow& row);

// Tests: RVAs count from base, the PE header words are read from header
// (laid out as an image's first page; null: from base). Both null: the hook's.
void setImageForTests(void* base, const void* header);

}  // namespace gameimage
