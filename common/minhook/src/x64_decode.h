// x86-64 instruction-length decoder: lengths and the operand positions a
// relocator needs. Pure logic, no Windows headers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace x64 {

enum Map : uint8_t { mapOne = 0, map0F = 1, map0F38 = 2, map0F3A = 3, mapOther = 4 };

struct Insn {
  uint8_t length = 0;      // 0 when the bytes do not decode
  uint8_t opcode = 0;      // the opcode byte (last byte before ModRM)
  uint8_t map = mapOne;    // opcode map
  uint8_t modrm = 0;
  bool hasModrm = false;
  bool ripRelative = false;   // memory operand is [rip+disp32]
  bool addr32 = false;        // 67 prefix
  bool opsize16 = false;      // 66 prefix
  bool rexW = false;
  bool vex = false;           // VEX, EVEX or XOP
  uint8_t dispOffset = 0, dispSize = 0;
  uint8_t immOffset = 0, immSize = 0;  // for relative branches the displacement
  uint8_t opcodeOffset = 0;
};

// Decodes one instruction from at most `avail` bytes (64-bit mode).
bool decode(const uint8_t* code, size_t avail, Insn& out);

}  // namespace x64
