// Making and recognising the input stubs: code templates in read-only data
// whose last 8 bytes are the address of the stub's record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pads {

struct StubTemplate {
  const uint8_t* begin;
  const uint8_t* end;
  size_t size() const { return size_t(end - begin); }
  size_t recordAt() const { return size() - 8; }
};

// Committed, accessible memory of at least `size` bytes at p.
bool readable(const void* p, size_t size);
// A copy of the template with the record's address, executable; null on failure.
void* makeStub(const StubTemplate& t, void* record);
// The record address in `code` when its bytes are the template's, else null.
void* matchTemplate(const StubTemplate& t, const void* code);
// Zero-filled read-write memory, never freed.
void* allocateRecord(size_t size);
using TickFn = uint64_t(__stdcall*)();
TickFn tickFunction();

}  // namespace pads
