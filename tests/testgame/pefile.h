// A PE file read from disk, addressed by RVA (bytes without file data read as unreadable).
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pefile {

struct Section {
  std::string name;
  uint32_t va, vsize, rawPtr, rawSize, flags;
};

struct Image {
  std::vector<uint8_t> file;
  std::vector<Section> sections;
  uint32_t stamp = 0, sizeOfImage = 0;
  uint32_t dirRva[16] = {}, dirSize[16] = {};

  bool load(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return false;
    file.assign(std::istreambuf_iterator<char>(in), {});
    if (file.size() < 0x200) return false;
    uint32_t pe = u32(0x3C);
    if (pe + 0x108 > file.size() || u32(pe) != 0x00004550 || u16(pe + 24) != 0x20B) return false;
    stamp = u32(pe + 8);
    uint32_t opt = pe + 24;
    sizeOfImage = u32(opt + 56);
    for (int i = 0; i < 16; ++i) {
      dirRva[i] = u32(opt + 112 + 8 * i);
      dirSize[i] = u32(opt + 116 + 8 * i);
    }
    uint32_t first = opt + u16(pe + 20);
    for (int i = 0; i < u16(pe + 6); ++i) {
      uint32_t s = first + 40 * i;
      if (s + 40 > file.size()) return false;
      Section sec;
      sec.name.assign(reinterpret_cast<const char*>(&file[s]), strnlen(reinterpret_cast<const char*>(&file[s]), 8));
      sec.vsize = u32(s + 8);
      sec.va = u32(s + 12);
      sec.rawSize = u32(s + 16);
      sec.rawPtr = u32(s + 20);
      sec.flags = u32(s + 36);
      sections.push_back(sec);
    }
    return true;
  }

  const Section* section(const std::string& name) const {
    for (const auto& s : sections)
      if (s.name == name) return &s;
    return nullptr;
  }

  // Copies len bytes at an RVA; false when any of them has no file data.
  bool read(uint64_t rva, void* out, size_t len) const {
    for (const auto& s : sections) {
      if (rva >= s.va && rva + len <= uint64_t(s.va) + s.rawSize && s.rawPtr && s.rawPtr + s.rawSize <= file.size()) {
        memcpy(out, &file[s.rawPtr + (rva - s.va)], len);
        return true;
      }
    }
    return false;
  }

  uint16_t u16(size_t at) const { return uint16_t(file[at] | file[at + 1] << 8); }
  uint32_t u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
};

inline bool readRva(void* ctx, uint64_t addr, void* out, size_t len) {
  return static_cast<const Image*>(ctx)->read(addr, out, len);
}

}  // namespace pefile
