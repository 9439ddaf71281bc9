/*
 * Reads the headers of a 64-bit PE image in memory, reaching that memory through the caller's
 * reader, so a failed read ends in false. Each header gives the position of the next: DOS header,
 * signature, file header, optional header, section table. The Image is filled along the way, so
 * its contents count only after read returned true; section then searches the filled list.
 */
#include "pe.h"

#include <cstring>

namespace pe {
namespace {
template <class T>
bool get(ReadFn rd, void* ctx, uint64_t addr, T* v) {
  return rd(ctx, addr, v, sizeof(T));
}
}  // namespace

bool read(ReadFn rd, void* ctx, uint64_t base, Image* out) {
  uint16_t mz = 0;
  uint32_t lfanew = 0;
  if (!get(rd, ctx, base, &mz) || mz != 0x5A4D) return false;
  if (!get(rd, ctx, base + 0x3C, &lfanew) || lfanew > 0x10000000) return false;
  uint64_t nt = base + lfanew;
  uint32_t sig = 0;
  if (!get(rd, ctx, nt, &sig) || sig != 0x00004550) return false;
  uint8_t fh[20];
  if (!rd(ctx, nt + 4, fh, sizeof fh)) return false;
  uint16_t nsec, optSize;
  memcpy(&nsec, fh + 2, 2);
  memcpy(&out->timeDateStamp, fh + 4, 4);
  memcpy(&optSize, fh + 16, 2);
  uint64_t opt = nt + 24;
  uint8_t oh[112 + 16 * 8] = {};
  // A longer optional header is cut to the buffer, a shorter one is read only as far as it goes.
  size_t ohLen = optSize < sizeof oh ? optSize : sizeof oh;
  if (ohLen < 112 || !rd(ctx, opt, oh, ohLen)) return false;
  uint16_t magic;
  memcpy(&magic, oh, 2);
  if (magic != 0x20B) return false;
  memcpy(&out->sizeOfImage, oh + 56, 4);
  uint32_t ndirs;
  memcpy(&ndirs, oh + 108, 4);
  auto dir = [&](uint32_t i, Dir* d) {
    *d = {};
    // The declared count and the bytes read must both cover the entry: directory 6 needs 112 + 7 *
    // 8 = 168 bytes. Otherwise it stays zero.
    if (i < ndirs && 112 + (i + 1) * 8 <= ohLen) {
      memcpy(&d->rva, oh + 112 + i * 8, 4);
      memcpy(&d->size, oh + 112 + i * 8 + 4, 4);
    }
  };
  dir(3, &out->exception);
  dir(6, &out->debug);
  out->sections.clear();
  // Uses the declared size, not the possibly shortened ohLen, since the section table follows the
  // full header.
  uint64_t sh = opt + optSize;
  for (uint16_t i = 0; i < nsec; ++i) {
    uint8_t s[40];
    if (!rd(ctx, sh + 40ull * i, s, sizeof s)) return false;
    Section sec;
    // A name of eight characters has no terminating zero.
    sec.name.assign((const char*)s, strnlen((const char*)s, 8));
    memcpy(&sec.virtualSize, s + 8, 4);
    memcpy(&sec.virtualAddress, s + 12, 4);
    memcpy(&sec.characteristics, s + 36, 4);
    out->sections.push_back(sec);
  }
  return true;
}

// The pointer goes into img.sections and is valid only while that vector is unchanged.
const Section* section(const Image& img, const char* name) {
  for (const Section& s : img.sections)
    if (s.name == name) return &s;
  return nullptr;
}
}  // namespace pe
