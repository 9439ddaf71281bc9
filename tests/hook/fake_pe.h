// A small PE32+ image laid out in memory as a loader maps it, for tests of
// the code that reads image headers.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Offsets handed to the put functions are RVAs, because mem holds the image as mapped; each write
// must end inside mem. The section headers start at 0x80 + 24 + 240 = 0x188.
struct FakePe {
  static constexpr uint64_t kBase = 0x140000000ull;
  std::vector<uint8_t> mem;
  uint32_t sectionCount = 0;
  static constexpr uint32_t kNt = 0x80, kOpt = kNt + 24, kSections = kOpt + 240;

  explicit FakePe(uint32_t size = 0x10000) : mem(size) {
    put16(0, 0x5A4D);
    put32(0x3C, kNt);
    put32(kNt, 0x00004550);
    put16(kNt + 4, 0x8664);
    put16(kNt + 4 + 16, 240);  // SizeOfOptionalHeader
    put16(kOpt, 0x20B);
    put32(kOpt + 56, size);  // SizeOfImage
    // Sixteen directories of 8 bytes from offset 112 end at 240, the optional header size written
    // above.
    put32(kOpt + 108, 16);   // NumberOfRvaAndSizes
  }
  void put16(uint32_t at, uint16_t v) { memcpy(&mem[at], &v, 2); }
  void put32(uint32_t at, uint32_t v) { memcpy(&mem[at], &v, 4); }
  void put64(uint32_t at, uint64_t v) { memcpy(&mem[at], &v, 8); }
  void bytes(uint32_t at, const std::vector<uint8_t>& b) { memcpy(&mem[at], b.data(), b.size()); }
  void timeStamp(uint32_t v) { put32(kNt + 8, v); }
  void dir(int index, uint32_t rva, uint32_t size) {
    put32(kOpt + 112 + index * 8, rva);
    put32(kOpt + 112 + index * 8 + 4, size);
  }
  void section(const char* name, uint32_t rva, uint32_t size) {
    // Headers lie 40 bytes apart, so the second goes to 0x1B0. A name of 8 characters fills its
    // field without a terminating zero.
    uint32_t at = kSections + 40 * sectionCount++;
    memcpy(&mem[at], name, strnlen(name, 8));
    put32(at + 8, size);
    put32(at + 12, rva);
    put16(kNt + 6, (uint16_t)sectionCount);
  }

  static bool read(void* ctx, uint64_t addr, void* out, size_t len) {
    FakePe* pe = (FakePe*)ctx;
    // The lower bound comes first because the subtraction is unsigned. With the default size, 4
    // bytes at kBase + 0xFFFC pass and 5 fail.
    if (addr < kBase || addr - kBase + len > pe->mem.size()) return false;
    memcpy(out, &pe->mem[addr - kBase], len);
    return true;
  }
};
