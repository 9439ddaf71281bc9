// Code and data at the known build's fixed addresses: one table of (offset
// from the image start, what goes there), which the tests read too.
#pragma once

#include <cstdint>

namespace fixedcode {
struct Entry {
  uint32_t rva;
  const char* name;
  void* target;                 // jump: the stand-in's function the bytes there jump to
  const char* code = nullptr;   // bytes: hex ("CC*7" repeats), runnable code or data
  uint8_t checked = 0;          // bytes: how many of the first the menu checks
  uint64_t (*value)(uint8_t* base) = nullptr;  // pointer: the 8-byte value put there
  bool gameSpace = false;       // only in an image laid out as the game (its .game from 0x1000)
};
// The table (count in *n).
const Entry* table(int* n);
// More rows from a part of the stand-in outside the world library (one set;
// placed after the table's, so a row here stands over one there).
void addRows(const Entry* rows, int n);
// The entry at rva, else null.
const Entry* find(uint32_t rva);
// An entry's bytes decoded (its code), at most max; how many.
int bytesOf(const Entry& e, uint8_t* out, int max);
// Writes each entry into this image; false when one lies outside it.
bool place();
// Whether this image has the game's fixed space (.game from RVA 0x1000).
bool gameLayout();
}  // namespace fixedcode
