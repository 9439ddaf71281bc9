#include "x64_decode.h"

namespace x64 {
namespace {

enum Imm : uint8_t { none, ib, iw, iz, iv, iw_ib, imm32, moffs, rel8, rel32, bad, grp3 };

struct Form {
  bool modrm;
  Imm imm;
};

// One-byte opcode map, 64-bit mode. Prefixes and VEX/EVEX escapes are handled
// before this is consulted.
Form oneByte(uint8_t op) {
  if (op < 0x40) {
    uint8_t lo = op & 7;
    if (op == 0x0F) return {false, bad};  // escape, not reached
    if (lo < 4) return {true, none};
    if (lo == 4) return {false, ib};
    if (lo == 5) return {false, iz};
    return {false, bad};  // push/pop seg, daa & co: invalid in 64-bit mode
  }
  if (op < 0x60) return {false, none};  // REX handled earlier; push/pop reg
  switch (op) {
    case 0x60: case 0x61: case 0x62: return {false, bad};
    case 0x63: return {true, none};
    case 0x68: return {false, iz};
    case 0x69: return {true, iz};
    case 0x6A: return {false, ib};
    case 0x6B: return {true, ib};
    case 0x6C: case 0x6D: case 0x6E: case 0x6F: return {false, none};
    default: break;
  }
  if (op >= 0x70 && op <= 0x7F) return {false, rel8};
  switch (op) {
    case 0x80: return {true, ib};
    case 0x81: return {true, iz};
    case 0x82: return {false, bad};
    case 0x83: return {true, ib};
    default: break;
  }
  if (op >= 0x84 && op <= 0x8F) return {true, none};
  if (op >= 0x90 && op <= 0x9F) return {false, op == 0x9A ? bad : none};
  if (op >= 0xA0 && op <= 0xA3) return {false, moffs};
  if (op == 0xA8) return {false, ib};
  if (op == 0xA9) return {false, iz};
  if (op >= 0xA4 && op <= 0xAF) return {false, none};
  if (op >= 0xB0 && op <= 0xB7) return {false, ib};
  if (op >= 0xB8 && op <= 0xBF) return {false, iv};
  switch (op) {
    case 0xC0: case 0xC1: return {true, ib};
    case 0xC2: return {false, iw};
    case 0xC3: return {false, none};
    case 0xC6: return {true, ib};
    case 0xC7: return {true, iz};
    case 0xC8: return {false, iw_ib};
    case 0xC9: return {false, none};
    case 0xCA: return {false, iw};
    case 0xCB: case 0xCC: return {false, none};
    case 0xCD: return {false, ib};
    case 0xCE: return {false, bad};
    case 0xCF: return {false, none};
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: return {true, none};
    case 0xD4: case 0xD5: case 0xD6: return {false, bad};
    case 0xD7: return {false, none};
    default: break;
  }
  if (op >= 0xD8 && op <= 0xDF) return {true, none};  // x87
  if (op >= 0xE0 && op <= 0xE3) return {false, rel8};
  if (op >= 0xE4 && op <= 0xE7) return {false, ib};
  switch (op) {
    case 0xE8: case 0xE9: return {false, rel32};
    case 0xEA: return {false, bad};
    case 0xEB: return {false, rel8};
    case 0xF6: case 0xF7: return {true, grp3};
    case 0xFE: case 0xFF: return {true, none};
    default: return {false, none};  // EC-EF, F1, F4, F5, F8-FD
  }
}

Form twoByte(uint8_t op) {
  switch (op) {
    case 0x04: case 0x0A: case 0x0C: case 0x24: case 0x25: case 0x26: case 0x27:
    case 0x36: case 0x39: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F:
    case 0x7A: case 0x7B: case 0xA6: case 0xA7:
      return {false, bad};
    case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0B: case 0x0E:
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x37:
    case 0x77: case 0xA0: case 0xA1: case 0xA2: case 0xA8: case 0xA9: case 0xAA:
      return {false, none};
    case 0x0F: return {true, ib};  // 3DNow!: the opcode is a trailing byte
    case 0x70: case 0x71: case 0x72: case 0x73:
    case 0xA4: case 0xAC: case 0xBA: case 0xC2: case 0xC4: case 0xC5: case 0xC6:
      return {true, ib};
    default: break;
  }
  if (op >= 0x80 && op <= 0x8F) return {false, rel32};
  if (op >= 0xC8 && op <= 0xCF) return {false, none};  // bswap
  return {true, none};
}

// Immediate of VEX/EVEX-encoded instructions in map 0F.
bool vexMap1HasImm(uint8_t op) {
  return (op >= 0x70 && op <= 0x73) || op == 0xC2 || op == 0xC4 || op == 0xC5 || op == 0xC6;
}

}  // namespace

bool decode(const uint8_t* code, size_t avail, Insn& out) {
  out = Insn{};
  if (avail > 15) avail = 15;
  size_t i = 0;
  uint8_t rex = 0;
  // Legacy prefixes, then REX (a REX followed by a legacy prefix is ignored).
  for (;;) {
    if (i >= avail) return false;
    uint8_t b = code[i];
    bool legacy = b == 0xF0 || b == 0xF2 || b == 0xF3 || b == 0x2E || b == 0x36 ||
                  b == 0x3E || b == 0x26 || b == 0x64 || b == 0x65 || b == 0x66 || b == 0x67;
    if (legacy) {
      if (b == 0x66) out.opsize16 = true;
      if (b == 0x67) out.addr32 = true;
      rex = 0;
      ++i;
      continue;
    }
    if ((b & 0xF0) == 0x40) {
      rex = b;
      ++i;
      continue;
    }
    break;
  }
  out.rexW = (rex & 8) != 0;

  uint8_t b = code[i];
  Imm imm = none;
  bool modrm = false;
  uint8_t map = mapOne;

  auto need = [&](size_t n) { return i + n <= avail; };

  if (b == 0xC5 || b == 0xC4 || b == 0x62 || (b == 0x8F && need(2) && (code[i + 1] & 0x1F) >= 8)) {
    // VEX (2/3 bytes), EVEX (4 bytes), XOP (3 bytes).
    if (rex || out.opsize16) return false;
    out.vex = true;
    size_t plen = b == 0xC5 ? 2 : b == 0x62 ? 4 : 3;
    if (!need(plen + 1)) return false;
    uint8_t m;
    if (b == 0xC5) {
      m = 1;
    } else {
      m = code[i + 1] & (b == 0x62 ? 0x07 : 0x1F);
      out.rexW = (code[i + 2] & 0x80) != 0;
    }
    i += plen;
    out.opcodeOffset = static_cast<uint8_t>(i);
    out.opcode = code[i++];
    if (b == 0x8F) {
      map = mapOther;
      modrm = true;
      imm = m == 8 ? ib : m == 0x0A ? imm32 : none;
      if (m > 0x0A) return false;
    } else {
      if (m == 1) {
        map = map0F;
        modrm = !(out.opcode == 0x77 && b != 0x62);
        imm = vexMap1HasImm(out.opcode) ? ib : none;
      } else if (m == 2) {
        map = map0F38;
        modrm = true;
      } else if (m == 3) {
        map = map0F3A;
        modrm = true;
        imm = ib;
      } else if (b == 0x62 && (m == 5 || m == 6)) {
        map = mapOther;
        modrm = true;
      } else {
        return false;
      }
    }
  } else {
    out.opcodeOffset = static_cast<uint8_t>(i);
    ++i;
    if (b == 0x0F) {
      if (!need(1)) return false;
      uint8_t b2 = code[i++];
      if (b2 == 0x38) {
        if (!need(1)) return false;
        map = map0F38;
        out.opcodeOffset = static_cast<uint8_t>(i);
        out.opcode = code[i++];
        modrm = true;
      } else if (b2 == 0x3A) {
        if (!need(1)) return false;
        map = map0F3A;
        out.opcodeOffset = static_cast<uint8_t>(i);
        out.opcode = code[i++];
        modrm = true;
        imm = ib;
      } else {
        map = map0F;
        out.opcodeOffset = static_cast<uint8_t>(i - 1);
        out.opcode = b2;
        Form f = twoByte(b2);
        modrm = f.modrm;
        imm = f.imm;
      }
    } else {
      out.opcode = b;
      Form f = oneByte(b);
      modrm = f.modrm;
      imm = f.imm;
    }
  }
  if (imm == bad) return false;
  out.map = map;

  if (modrm) {
    if (!need(1)) return false;
    uint8_t m = code[i++];
    out.hasModrm = true;
    out.modrm = m;
    uint8_t mod = m >> 6, rm = m & 7;
    if (mod != 3) {
      size_t disp = 0;
      if (rm == 4) {
        if (!need(1)) return false;
        uint8_t sib = code[i++];
        if (mod == 0 && (sib & 7) == 5) disp = 4;
      } else if (mod == 0 && rm == 5) {
        disp = 4;
        out.ripRelative = true;
      }
      if (mod == 1) disp = 1;
      if (mod == 2) disp = 4;
      if (disp) {
        out.dispOffset = static_cast<uint8_t>(i);
        out.dispSize = static_cast<uint8_t>(disp);
        i += disp;
      }
    }
    if (imm == grp3) imm = ((m >> 3) & 7) < 2 ? (out.opcode == 0xF6 ? ib : iz) : none;
  }

  size_t isz = 0;
  switch (imm) {
    case ib: case rel8: isz = 1; break;
    case iw: isz = 2; break;
    case iw_ib: isz = 3; break;
    case iz: isz = out.opsize16 && !out.rexW ? 2 : 4; break;
    case iv: isz = out.rexW ? 8 : out.opsize16 ? 2 : 4; break;
    case moffs: isz = out.addr32 ? 4 : 8; break;
    case imm32: case rel32: isz = 4; break;
    default: break;
  }
  if (isz) {
    out.immOffset = static_cast<uint8_t>(i);
    out.immSize = static_cast<uint8_t>(isz);
    i += isz;
  }
  if (i > avail) return false;
  out.length = static_cast<uint8_t>(i);
  return true;
}

}  // namespace x64
