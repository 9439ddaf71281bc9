#include "relocate.h"

#include <cstring>

#include "x64_decode.h"

namespace reloc {
namespace {

void put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
void put64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

int64_t relValue(const uint8_t* insn, const x64::Insn& d) {
  if (d.immSize == 1) return static_cast<int8_t>(insn[d.immOffset]);
  int32_t v;
  std::memcpy(&v, insn + d.immOffset, 4);
  return v;
}

bool isPadding(uint8_t b) { return b == 0xCC || b == 0x90; }

enum class Kind { plain, jmp, call, jcc, ret, jmpIndirect, refuse };

Kind classify(const x64::Insn& d) {
  uint8_t op = d.opcode;
  if (d.map == x64::mapOne && !d.vex) {
    if (op >= 0x70 && op <= 0x7F) return Kind::jcc;
    if (op >= 0xE0 && op <= 0xE3) return Kind::refuse;  // loop*, jrcxz: rel8 only
    if (op == 0xEB || op == 0xE9) return Kind::jmp;
    if (op == 0xE8) return Kind::call;
    if (op == 0xC3 || op == 0xC2) return Kind::ret;
    if (op == 0xC7 && d.modrm == 0xF8) return Kind::refuse;  // xbegin
    if (op == 0xFF && d.hasModrm && ((d.modrm >> 3) & 7) >= 4 && ((d.modrm >> 3) & 7) <= 5)
      return Kind::jmpIndirect;
  }
  if (d.map == x64::map0F && !d.vex && op >= 0x80 && op <= 0x8F) return Kind::jcc;
  return Kind::plain;
}

}  // namespace

void writeAbsJmp(uint8_t* p, uint64_t dest) {
  p[0] = 0xFF;
  p[1] = 0x25;
  put32(p + 2, 0);
  put64(p + 6, dest);
}

Error build(const uint8_t* src, size_t avail, uint64_t srcAddr, uint64_t dstAddr, Trampoline& out) {
  out = Trampoline{};
  size_t pos = 0;    // offset in the target
  size_t npos = 0;   // offset in the trampoline
  uint64_t branches[kMaxInsns];
  size_t nbranches = 0;
  bool ended = false;

  while (pos < kPatchSize) {
    x64::Insn d;
    if (!x64::decode(src + pos, avail - pos, d)) return Error::decode;
    const uint8_t* insn = src + pos;
    uint64_t here = srcAddr + pos;
    uint64_t next = here + d.length;
    uint8_t* o = out.code + npos;
    if (out.count == kMaxInsns || npos + 16 + kAbsJmpSize > kMaxCode) return Error::unsupported;
    out.oldPos[out.count] = static_cast<uint8_t>(pos);
    out.newPos[out.count] = static_cast<uint8_t>(npos);
    ++out.count;

    Kind k = classify(d);
    size_t n = 0;
    switch (k) {
      case Kind::refuse:
        return Error::unsupported;
      case Kind::jmp:
      case Kind::call:
      case Kind::jcc: {
        uint64_t dest = next + static_cast<uint64_t>(relValue(insn, d));
        branches[nbranches++] = dest;
        if (k == Kind::jmp) {
          writeAbsJmp(o, dest);
          n = kAbsJmpSize;
          ended = true;
        } else if (k == Kind::call) {
          // call [rip+2]; jmp +8; dq dest
          o[0] = 0xFF; o[1] = 0x15; put32(o + 2, 2);
          o[6] = 0xEB; o[7] = 0x08;
          put64(o + 8, dest);
          n = 16;
        } else {
          uint8_t cc = d.map == x64::map0F ? d.opcode - 0x80 : d.opcode - 0x70;
          o[0] = static_cast<uint8_t>(0x70 | (cc ^ 1));  // inverted condition
          o[1] = static_cast<uint8_t>(kAbsJmpSize);
          writeAbsJmp(o + 2, dest);
          n = 2 + kAbsJmpSize;
        }
        break;
      }
      case Kind::ret:
      case Kind::jmpIndirect:
      case Kind::plain:
        std::memcpy(o, insn, d.length);
        n = d.length;
        if (d.ripRelative) {
          if (d.addr32) return Error::unsupported;
          int32_t disp;
          std::memcpy(&disp, insn + d.dispOffset, 4);
          int64_t nd = static_cast<int64_t>(disp) + static_cast<int64_t>(here - (dstAddr + npos));
          if (nd < INT32_MIN || nd > INT32_MAX) return Error::range;
          put32(o + d.dispOffset, static_cast<int32_t>(nd));
        }
        if (k != Kind::plain) ended = true;
        break;
    }
    pos += d.length;
    npos += n;
    if (ended && pos < kPatchSize) {
      // The function ends early: the rest of the patch must fall on padding.
      if (avail < kPatchSize) return Error::unsupported;
      for (size_t j = pos; j < kPatchSize; ++j)
        if (!isPadding(src[j])) return Error::unsupported;
      out.patchSize = kPatchSize;
      break;
    }
    out.patchSize = pos;
  }

  // A branch back into the bytes that the jump replaces cannot be relocated.
  uint64_t end = srcAddr + out.patchSize;
  for (size_t j = 0; j < nbranches; ++j)
    if (branches[j] >= srcAddr && branches[j] < end) return Error::unsupported;
  if (!ended) {
    writeAbsJmp(out.code + npos, srcAddr + pos);
    npos += kAbsJmpSize;
  }
  out.codeSize = npos;
  return Error::none;
}

}  // namespace reloc
