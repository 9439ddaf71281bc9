/*
 * Turns a chunk number into that chunk's decoded bytes. The chunk table gives the place in the
 * file, the codec and the decoded size; the stored bytes are then read whole and copied or
 * expanded according to the codec. The extent is validated before any buffer is sized from it.
 */
#include "common/texstore/chunk.h"

#include <cstdio>
#include <cstring>

#include "common/texstore/bcpack.h"
#include "common/texstore/inflate.h"

namespace texstore {

bool chunkExtent(const Store& store, uint64_t i, ChunkExtent* extent, std::string* error) {
  const ChunkTable& t = store.table;
  // An entry's end is the start of the next one, so the last entry only closes the table and is
  // not a chunk.
  if (i + 1 >= t.entries()) return setError(error, "chunk index out of range");
  // The low 26 bits count 256-byte units: 3 means file offset 768.
  const uint64_t fileStart = static_cast<uint64_t>(t.lo(i) & 0x3FFFFFF) * 256;
  const uint64_t fileEnd = static_cast<uint64_t>(t.lo(i + 1) & 0x3FFFFFF) * 256;
  const uint64_t ls = t.logicalStart[i], le = t.logicalStart[i + 1];
  const uint32_t count12 = t.hi(i) >> 20;
  if (fileEnd < fileStart || le < ls || fileEnd - fileStart < count12 || fileEnd > t.fileSize)
    return setError(error, "invalid chunk extent");
  const uint64_t span = fileEnd - fileStart;
  // Caps both buffers that decodeChunk allocates from these sizes.
  if (span > maxChunkBytes || le - ls > maxChunkBytes) return setError(error, "chunk too large");
  *extent = {fileStart, span, count12, ls, le - ls, static_cast<uint8_t>((t.lo(i) >> 24) & 0x3C)};
  return true;
}

bool decodeChunk(Store& store, uint64_t i, int bytesPerBlock, std::vector<uint8_t>& out, std::string* error) {
  ChunkExtent ex;
  if (!chunkExtent(store, i, &ex, error)) return false;
  std::vector<uint8_t> stored(ex.span);
  if (ex.span && !readAt(store, ex.fileOffset, stored.data(), ex.span))
    return setError(error, "cannot read the store");
  out.assign(ex.logicalSize, 0);
  switch (ex.codec) {
    case codecStored:
      // The span may be longer than the data, since it is rounded to 256 bytes, but never shorter.
      if (ex.span < ex.logicalSize) return setError(error, "stored chunk shorter than its size");
      if (ex.logicalSize) std::memcpy(out.data(), stored.data(), ex.logicalSize);
      return true;
    case codecBcpack:
      if (bytesPerBlock != 16) return setError(error, "BCPack BC7 chunk in a non-BC7 texture");
      // BC7 blocks are 16 bytes, and the BCPack decoder is given a count of whole blocks.
      if (ex.logicalSize == 0 || ex.logicalSize % 16) return setError(error, "BCPack BC7 chunk of partial blocks");
      return bcpackBc7(stored.data(), stored.size(), ex.logicalSize / 16, out.data(), error);
    case codecZlib:
      if (ex.logicalSize == 0) return true;
      return inflate(stored.data(), stored.size(), out.data(), out.size(), error);
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "unsupported chunk codec 0x%02X", ex.codec);
      return setError(error, text);
    }
  }
}

}  // namespace texstore
