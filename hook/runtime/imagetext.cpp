/*
 * Recognises the game image from its debug data or its module name, and puts the layer into words.
 * All memory access goes through the caller's read function, so the checks work on any address
 * space that function can reach. pdbIsGame walks the debug directory and hands each PDB path it
 * finds to isGamePdbName; the prefix checks work on names alone.
 */
#include "imagetext.h"

#include <cctype>
#include <cstring>
#include <cwctype>
#include <vector>

namespace image {
namespace {
bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower((unsigned char)s[i]) != std::tolower((unsigned char)prefix[i])) return false;
  return true;
}
bool wstartsWithNoCase(const std::wstring& s, const wchar_t* prefix) {
  size_t n = wcslen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::towlower(s[i]) != std::towlower(prefix[i])) return false;
  return true;
}
}  // namespace

bool isGamePdbName(const char* path, size_t length) {
  size_t start = 0;
  for (size_t i = 0; i < length; ++i)
    if (path[i] == '\\' || path[i] == '/') start = i + 1;
  std::string name(path + start, length - start);
  // 5 characters of prefix, 11 of tail and at least one between: game_x_master.pdb (17) passes,
  // game_master.pdb (15) does not.
  if (name.size() < 17) return false;
  std::string tail = name.substr(name.size() - 11);
  return startsWithNoCase(name, "game_") && startsWithNoCase(tail, "_master.pdb");
}

bool pdbIsGame(pe::ReadFn rd, void* ctx, uint64_t base) {
  pe::Image img;
  if (!pe::read(rd, ctx, base, &img)) return false;
  const uint64_t size = img.sizeOfImage;
  const pe::Dir d = img.debug;
  // Added in 64 bits, so a huge rva plus size can't wrap round and pass the bound.
  if (d.rva == 0 || d.size == 0 || (uint64_t)d.rva + d.size > size) return false;
  // Each debug directory entry is 28 bytes, with type, data size and data rva at 12, 16 and 20.
  for (uint32_t i = 0; i < d.size / 28; ++i) {
    uint8_t e[28];
    if (!rd(ctx, base + d.rva + 28ull * i, e, sizeof e)) return false;
    uint32_t type, sizeOfData, addressOfRawData;
    memcpy(&type, e + 12, 4);
    memcpy(&sizeOfData, e + 16, 4);
    memcpy(&addressOfRawData, e + 20, 4);
    // Type 2 is CodeView; 24 bytes or less leave no room for a path.
    if (type != 2 || addressOfRawData == 0 || sizeOfData <= 24) continue;
    if ((uint64_t)addressOfRawData + sizeOfData > size) continue;
    std::vector<char> data(sizeOfData);
    if (!rd(ctx, base + addressOfRawData, data.data(), sizeOfData)) return false;
    if (memcmp(data.data(), "RSDS", 4) != 0) continue;
    // The path follows the RSDS mark (4), a GUID (16) and the age (4). It need not end in a null
    // within the record, hence strnlen.
    const char* path = data.data() + 24;
    size_t len = strnlen(path, sizeOfData - 24);
    if (isGamePdbName(path, len)) return true;
  }
  return false;
}

bool hasLayerPrefix(const std::wstring& name) {
  for (const wchar_t* p : {L"victory-image-", L"darner-image-", L"larp-image-"})
    if (wstartsWithNoCase(name, p)) return true;
  return false;
}

// The first match wins, and the executable's name goes before the image name.
std::string layerText(const std::string& exe, const std::string& imageName) {
  const char* l = "unknown layer";
  if (startsWithNoCase(exe, "vodka"))
    l = "VODKA";
  else if (startsWithNoCase(exe, "larp") || startsWithNoCase(imageName, "larp-image-"))
    l = "larp";
  else if (startsWithNoCase(imageName, "darner-image-"))
    l = "darner";
  else if (startsWithNoCase(imageName, "victory-image-"))
    l = "VIctory (or a fork)";
  return std::string(l) + " (" + exe + "; game image " + (imageName.empty() ? "not found" : imageName) + ")";
}
}  // namespace image
