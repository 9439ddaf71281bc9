// Throughput of the reader's inflater against zlib, its BC7 decoder against Pillow's, and a
// whole 2048 x 2048 BC7 texture decode. Prints ratios; not a test.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "common/texstore/blocks.h"
#include "common/texstore/inflate.h"
#include "common/texstore/store.h"
#include "common/texstore/texstore.h"
#include "tests/texstore/bcpack_encoder.h"
#include "tests/texstore/store_writer.h"

namespace {

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<uint8_t> bcLike(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> d(n);
  for (size_t i = 0; i < n; i += 16)
    for (size_t k = 0; k < 16; ++k) d[i + k] = static_cast<uint8_t>(rng() % 5 == 0 ? rng() : k * 17 + (i >> 12));
  return d;
}

std::vector<uint8_t> textLike(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  static const char* words[] = {"vehicle ", "preview ", "texture ", "store ", "chunk ", "\n", "zlib ", "Torvalen "};
  std::vector<uint8_t> d;
  while (d.size() < n) {
    const char* w = words[rng() % 8];
    d.insert(d.end(), w, w + std::strlen(w));
  }
  d.resize(n);
  return d;
}

void benchInflate(const char* name, const std::vector<uint8_t>& data) {
  uLongf zl = compressBound(data.size());
  std::vector<uint8_t> z(zl);
  compress2(z.data(), &zl, data.data(), data.size(), 6);
  z.resize(zl);
  std::vector<uint8_t> out(data.size());
  const int reps = 20;
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < reps; ++r) {
    uLongf ol = out.size();
    uncompress(out.data(), &ol, z.data(), z.size());
  }
  const double tz = seconds(t0);
  t0 = std::chrono::steady_clock::now();
  std::string err;
  for (int r = 0; r < reps; ++r) texstore::inflate(z.data(), z.size(), out.data(), out.size(), &err);
  const double to = seconds(t0);
  const bool same = out == data;
  const double mb = reps * data.size() / 1e6;
  std::printf("inflate %-10s zlib %7.1f MB/s  ours %7.1f MB/s  ratio %.2f%s\n", name, mb / tz, mb / to, tz / to,
              same ? "" : "  (OUTPUT DIFFERS)");
}

}  // namespace

int main(int argc, char** argv) {
  benchInflate("bc-like", bcLike(8 << 20, 1));
  benchInflate("text-like", textLike(8 << 20, 2));

  // BC7 blocks: ours in process; Pillow's C decoder timed inside Python on the same bytes.
  const size_t blocks = 1 << 20;
  std::vector<uint8_t> b(16 * blocks);
  std::mt19937 rng(3);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  for (size_t i = 0; i < blocks; ++i) b[16 * i] = static_cast<uint8_t>((b[16 * i] & 0xF0) | (1u << (rng() % 8)) | 0);
  for (size_t i = 0; i < blocks; ++i)
    if (!b[16 * i]) b[16 * i] = 0x40;
  std::vector<uint32_t> px(16);
  uint32_t sink = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (size_t i = 0; i < blocks; ++i) {
    texstore::decodeBc7Block(&b[16 * i], px.data());
    sink += px[5];
  }
  const double ours = seconds(t0);
  std::printf("bc7 blocks: ours %.1f Mblocks/s", blocks / ours / 1e6);
  if (argc > 1) {
    const std::string in = "/tmp/texstore_bench_bc7";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    const std::string cmd = std::string("/usr/bin/python3 -c \"import time,sys; from PIL import Image; d=open('") + in +
                            "','rb').read(); t=time.perf_counter(); Image.frombytes('RGBA',(4096,1024),d,'bcn',(7,)); "
                            "print(time.perf_counter()-t)\"";
    FILE* p = popen(cmd.c_str(), "r");
    double pil = 0;
    if (p && std::fscanf(p, "%lf", &pil) == 1 && pil > 0)
      std::printf("  pillow %.1f Mblocks/s  ratio %.2f", blocks / pil / 1e6, pil / ours);
    if (p) pclose(p);
    std::remove(in.c_str());
  }
  std::printf("  (%u)\n", sink & 1);

  // 2048 x 2048 BC7, one mip, tile mode 0, as stored chunks and as BCPack chunks.
  for (int bcpack = 0; bcpack < 2; ++bcpack) {
    const uint32_t w = 2048, h = 2048;
    std::vector<uint8_t> mip0(16 * (w / 4) * (h / 4));
    for (size_t i = 0; i < mip0.size(); ++i) mip0[i] = static_cast<uint8_t>(rng());
    for (size_t i = 0; i < mip0.size(); i += 16) mip0[i] = static_cast<uint8_t>((mip0[i] & 0x80) | 0x40);
    std::vector<uint8_t> image, filler(mip0.begin(), mip0.begin() + 16);
    fixture::Mip0Place place;
    fixture::buildImage(16, 0, w, h, 1, 0, mip0, filler, &image, &place);
    std::vector<fixture::Chunk> chunks;
    const size_t cs = 1 << 20;
    for (size_t at = 0; at < image.size(); at += cs) {
      std::vector<uint8_t> part(image.begin() + at, image.begin() + std::min(image.size(), at + cs));
      fixture::Chunk c;
      c.logicalSize = part.size();
      if (bcpack) {
        c.codec = 0x1C;
        bcpackenc::encode(part, {}, c.stored, nullptr);
      } else {
        c.stored = part;
      }
      chunks.push_back(std::move(c));
    }
    const auto file = fixture::writeStore(chunks, {{7, fixture::makeW0(w, h, 1), fixture::makeW1(0, 98, 0), 0}});
    const std::string path = "/tmp/texstore_bench_store";
    fixture::writeFile(path, file.bytes);
    texstore::Store s;
    std::string err;
    texstore::openStore(s, fixture::widen(path), &err);
    texstore::Picture pic;
    t0 = std::chrono::steady_clock::now();
    const bool ok = texstore::decodeTexture(s, 7, &pic, 1, &err);
    std::printf("2048x2048 BC7 texture, %s chunks: %.1f ms%s\n", bcpack ? "BCPack" : "stored", seconds(t0) * 1e3,
                ok ? "" : (" FAILED: " + err).c_str());
    std::remove(path.c_str());
  }
  return 0;
}
