// libFuzzer target: open + decode of stores, raw or as byte patches on a good fixture store,
// and the chunk decoders on raw bytes.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/texstore/bcpack.h"
#include "common/texstore/inflate.h"
#include "common/texstore/store.h"
#include "common/texstore/texstore.h"
#include "tests/texstore/bcpack_encoder.h"
#include "tests/texstore/store_writer.h"

namespace {

// Makes 16-byte BC7 blocks. The lowest set bit of byte 0 picks the mode, so 0x40 (bit 6) means
// mode 6; the other fifteen bytes vary with block and position so that neighbouring blocks differ.
std::vector<uint8_t> solidBc7Row(size_t blocks) {
  std::vector<uint8_t> v(16 * blocks);
  for (size_t i = 0; i < blocks; ++i) {
    v[16 * i] = 0x40;  // mode 6
    for (int k = 1; k < 16; ++k) v[16 * i + k] = static_cast<uint8_t>(i * 31 + k * 7);
  }
  return v;
}

// BC1 stored, BC7 zlib with mips, BC7 BCPack: small enough to decode quickly.
const std::vector<uint8_t>& baseStore() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<fixture::Chunk> chunks;
    std::vector<fixture::Texture> index;
    uint64_t logical = 0;
    auto add = [&](int bpb, unsigned format, unsigned tm, uint32_t w, uint32_t h, uint32_t mips, int codec) {
      // Dimensions round up to whole 4 x 4 blocks: 24 x 20 gives 6 * 5 = 30 blocks.
      const uint32_t nb = ((w + 3) / 4) * ((h + 3) / 4);
      std::vector<uint8_t> blocks = bpb == 16 ? solidBc7Row(nb) : std::vector<uint8_t>(8 * nb, 0x5A);
      std::vector<uint8_t> filler = bpb == 16 ? solidBc7Row(1) : std::vector<uint8_t>(8, 1);
      std::vector<uint8_t> image;
      fixture::Mip0Place place;
      fixture::buildImage(bpb, tm, w, h, mips, 0, blocks, filler, &image, &place);
      while (image.size() % 4096) image.insert(image.end(), filler.begin(), filler.end());
      for (size_t at = 0; at < image.size(); at += 4096) {
        std::vector<uint8_t> part(image.begin() + at, image.begin() + at + 4096);
        fixture::Chunk c;
        c.logicalSize = 4096;
        c.codec = static_cast<uint8_t>(codec);
        if (codec == 0x00) c.stored = part;
        if (codec == 0x20) c.stored = fixture::zlibFixed(part);
        if (codec == 0x1C) bcpackenc::encode(part, {}, c.stored, nullptr);
        chunks.push_back(c);
      }
      // Keys run 1, 2, 3 because index.size() is read before the entry is added. The last field is
      // the texture's first chunk; the division is exact because each image was padded to whole
      // 4096-byte chunks.
      index.push_back({index.size() + 1, fixture::makeW0(w, h, mips), fixture::makeW1(0, format, tm),
                       static_cast<uint32_t>(logical / 4096)});
      logical += image.size();
    };
    add(8, 71, 1, 24, 20, 1, 0x00);
    add(16, 98, 2, 40, 32, 4, 0x20);
    add(16, 99, 3, 32, 32, 1, 0x1C);
    return fixture::writeStore(chunks, index).bytes;
  }();
  return bytes;
}

// This process's store file, removed when the run ends.
struct ScratchFile {
  // The process id keeps parallel fuzzing processes from overwriting each other's file.
  std::string path = "/tmp/texstore_fuzz_" + std::to_string(getpid());
  ~ScratchFile() { std::remove(path.c_str()); }
};

// Sends one candidate through a real file: written, opened, then decoded key by key. Results are
// ignored, since a rejected store is a normal outcome and only a crash or sanitizer report counts.
void decodeAll(const std::vector<uint8_t>& file) {
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  fixture::writeFile(path, file);
  texstore::Store store;
  std::string err;
  if (!texstore::openStore(store, fixture::widen(path), &err)) return;
  // The index length comes from fuzzed bytes, so the cap bounds the time one input can take.
  const size_t n = std::min<size_t>(store.table.index.size(), 8);
  for (size_t i = 0; i < n; ++i) {
    texstore::Picture pic;
    texstore::decodeTexture(store, store.table.index[i].key, &pic, 1 + static_cast<int>(i % 3), &err);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The mode byte is dropped after this, so the remaining size may be 0 and the branches that read
  // data[0] must check it.
  const uint8_t mode = data[0] % 4;
  ++data;
  --size;
  if (mode == 0) {
    decodeAll(std::vector<uint8_t>(data, data + size));
  } else if (mode == 1) {
    // (offset u16 scaled, value) patches on the good store
    std::vector<uint8_t> file = baseStore();
    for (size_t i = 0; i + 2 < size; i += 3) {
      // The 16-bit little-endian offset is scaled to reach up to 65535 * 7 = 458745, then wrapped
      // to the file: bytes 0x10, 0x00 patch offset 112.
      const size_t at = ((data[i] | (data[i + 1] << 8)) * 7) % file.size();
      file[at] ^= data[i + 2];
    }
    // A single leftover byte cuts the patched file to that many 256ths: 128 keeps half, 0 leaves
    // it empty.
    if (size % 3 == 1) file.resize(file.size() * data[size - 1] / 256);
    decodeAll(file);
  } else if (mode == 2) {
    // The first stream byte also sets the output size, 1 to 65281 bytes: 0x78, the usual zlib
    // start, gives 30721.
    std::vector<uint8_t> out(size ? 1 + (data[0] << 8) : 1);
    std::string err;
    texstore::inflate(data, size, out.data(), out.size(), &err);
  } else {
    // The first byte again serves twice: it stays in the input and selects 1 to 64 blocks.
    const uint64_t blocks = size ? 1 + data[0] % 64 : 1;
    std::vector<uint8_t> out(16 * blocks);
    std::string err;
    texstore::bcpackBc7(data, size, blocks, out.data(), &err);
  }
  return 0;
}
