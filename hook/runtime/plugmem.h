// What a plugin hands an export (texts, records, pixels, positions, buffers to
// fill) is copied between its memory and the hook's behind a fault guard, and
// before any lock is taken: a fault inside the guard leaves no lock held and
// no state half changed. A copy that faulted is raised again in the export's
// frame (raise), so the guard around the plugin's own call (its script, its
// callback) catches it and charges the plugin, as if it had read the memory
// itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plugmem {
// Copies n bytes; false when the copy faulted (its code is kept for raise).
bool copy(void* to, const void* from, size_t n);
// The text at p (not null), cut after limit bytes; false when reading faulted
// (out is then empty).
bool text(const char* p, std::string& out, size_t limit = SIZE_MAX);
// Raises this thread's last copy fault again. Call it only when the frames
// between here and the plugin hold nothing that needs cleaning up: the guard
// that catches it does not run their destructors.
[[noreturn]] void raise();

// The same copies, raising at once on a fault.
void in(void* to, const void* from, size_t n);
void out(void* to, const void* from, size_t n);
std::string textIn(const char* p, size_t limit = SIZE_MAX);
}  // namespace plugmem
