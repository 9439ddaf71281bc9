// Throughput of the reader's inflater against zlib, its BC7 decoder against Pillow's (with the
// argument "pillow"), and a whole 2048 x 2048 BC7 texture decode. Prints ratios of best-of-N
// times and exits non-zero when one is below its target; not a test.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

constexpr double inflateTarget = 0.8, bc7Target = 1.0;
constexpr int runs = 7;
// Raised by verdict() alone; main() turns any non-zero count into exit status 1.
int misses = 0;

// " (target >= T)", with " MISSED" counted when the ratio is below it.
const char* verdict(double ratio, double target) {
  // One static buffer serves every call, so the returned text lasts until the next call; a printf
  // can take one verdict, not two.
  static char t[64];
  const bool ok = ratio >= target;
  std::snprintf(t, sizeof t, "  (target >= %.1f)%s", target, ok ? "" : " MISSED");
  if (!ok) ++misses;
  return t;
}

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Fills d in whole groups of 16 bytes, so n has to be a multiple of 16 or the last group would run
// past the end. About one byte in five is random; the others are k * 17 + (i >> 12), so they
// repeat from group to group within 4096 bytes. At i = 4096, k = 2 that gives 35.
std::vector<uint8_t> bcLike(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> d(n);
  for (size_t i = 0; i < n; i += 16)
    for (size_t k = 0; k < 16; ++k) d[i + k] = static_cast<uint8_t>(rng() % 5 == 0 ? rng() : k * 17 + (i >> 12));
  return d;
}

// Whole words are appended until n is reached or passed, and the final resize cuts the last one to
// fit.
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
  // compressBound gives the worst-case size for the buffer; compress2 then overwrites zl with the
  // real length, to which z is trimmed.
  uLongf zl = compressBound(data.size());
  std::vector<uint8_t> z(zl);
  compress2(z.data(), &zl, data.data(), data.size(), 6);
  z.resize(zl);
  std::vector<uint8_t> out(data.size());
  const int reps = 4;
  std::string err;
  double tz = 1e300, to = 1e300;
  bool same = true;
  // zlib and ours interleaved, best of each
  for (int r = 0; r < runs; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < reps; ++k) {
      // uncompress takes the capacity in ol and leaves the produced length there, so it is set
      // afresh for each call.
      uLongf ol = out.size();
      uncompress(out.data(), &ol, z.data(), z.size());
    }
    tz = std::min(tz, seconds(t0));
    // Wipes zlib's output, which would otherwise satisfy the comparison below even if our inflater
    // wrote nothing. The clock restarts afterwards, so the fill is not timed.
    std::fill(out.begin(), out.end(), 0);
    t0 = std::chrono::steady_clock::now();
    // The call stands left of && so that it still runs once same is false; the other way round,
    // later repetitions would be skipped and look fast.
    for (int k = 0; k < reps; ++k) same = texstore::inflate(z.data(), z.size(), out.data(), out.size(), &err) && same;
    to = std::min(to, seconds(t0));
    same = same && out == data;
  }
  // Four repetitions of 8 MiB make about 33.6 MB per timed run. If any output differed, the ratio
  // passed to verdict() is 0, which counts as a miss.
  const double mb = reps * data.size() / 1e6;
  std::printf("inflate %-10s zlib %7.1f MB/s  ours %7.1f MB/s  ratio %.2f%s%s\n", name, mb / tz, mb / to, tz / to,
              verdict(same ? tz / to : 0, inflateTarget), same ? "" : "  (OUTPUT DIFFERS)");
}

// Pillow's BC7 decode of the blocks (4096 x 1024 pixels) in a Python child, one run per line it
// reads, interleaved with ours() so that both see the same machine; the best Pillow time in *best.
template <class Ours>
bool pillowRounds(const std::vector<uint8_t>& blocks, Ours&& ours, double* best) {
  const std::string in = "/tmp/texstore_bench_bc7_" + std::to_string(getpid());
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the child opens it.
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(blocks.data()), blocks.size());
  const char* script =
      "import sys, time\n"
      "from PIL import Image\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "for _ in sys.stdin:\n"
      "    t = time.perf_counter()\n"
      "    Image.frombytes('RGBA', (4096, 1024), d, 'bcn', (7,))\n"
      "    print(time.perf_counter() - t, flush=True)\n";
  std::signal(SIGPIPE, SIG_IGN);  // a child that dies gives a write error, not the end of this process
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0) return false;
  if (pipe(fromChild) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // The child must drop its copy of the write end, or its own stdin would never reach end of
    // file and its loop would not finish.
    close(toChild[1]);
    close(fromChild[0]);
    execl("/usr/bin/python3", "python3", "-c", script, in.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves without flushing the stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // With the parent's copy of fromChild[1] closed, a child that dies makes fscanf see end of file
  // instead of blocking forever.
  close(toChild[0]);
  close(fromChild[1]);
  FILE* w = fdopen(toChild[1], "w");
  FILE* r = fdopen(fromChild[0], "r");
  bool ok = pid > 0 && w && r;
  for (int k = 0; ok && k < 2 * runs; ++k) {
    ours();
    double t = 0;
    // The flush pushes the line out of the stdio buffer; without it the child would wait for input
    // while this process waits for its answer.
    ok = std::fputs("go\n", w) >= 0 && std::fflush(w) == 0 && std::fscanf(r, "%lf", &t) == 1 && t > 0;
    if (ok) *best = std::min(*best, t);
  }
  // Closing the write end ends the child's loop over stdin, so it has to come before waitpid.
  // fclose also closes the descriptor, hence the raw close only where fdopen failed.
  if (w) std::fclose(w);
  else close(toChild[1]);
  if (r) std::fclose(r);
  else close(fromChild[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  std::remove(in.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // One CPU for this process and its Python child: both measured on the same core.
  cpu_set_t one;
  // Affinity is inherited across fork, so setting it here, before any child starts, is enough.
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);

  benchInflate("bc-like", bcLike(8 << 20, 1));
  benchInflate("text-like", textLike(8 << 20, 2));

  // BC7 blocks: ours in process; Pillow's C decoder timed inside Python on the same bytes.
  const size_t blocks = 1 << 20;
  std::vector<uint8_t> b(16 * blocks);
  std::mt19937 rng(3);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  // Clears the low four bits and sets one bit of the eight. The lowest set bit of byte 0 selects
  // the BC7 mode, so each block has a valid one.
  for (size_t i = 0; i < blocks; ++i) b[16 * i] = static_cast<uint8_t>((b[16 * i] & 0xF0) | (1u << (rng() % 8)) | 0);
  for (size_t i = 0; i < blocks; ++i)
    if (!b[16 * i]) b[16 * i] = 0x40;
  std::vector<uint32_t> px(16);
  uint32_t sink = 0;
  // Adding one pixel per block to sink, whose low bit is printed later, keeps the optimiser from
  // dropping the decode.
  auto timeOurs = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < blocks; ++i) {
      texstore::decodeBc7Block(&b[16 * i], px.data());
      sink += px[5];
    }
    return seconds(t0);
  };
  double ours = 1e300;
  const bool wantPillow = argc > 1 && std::string(argv[1]) == "pillow";
  const bool havePillow = wantPillow && std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
  if (havePillow) {
    double pil = 1e300;
    // timeOurs() runs inside the rounds, so ours is filled in even when the Python side fails.
    const bool got = pillowRounds(b, [&] { ours = std::min(ours, timeOurs()); }, &pil);
    if (got)
      std::printf("bc7 blocks: ours %.1f Mblocks/s  pillow %.1f Mblocks/s  ratio %.2f%s", blocks / ours / 1e6,
                  blocks / pil / 1e6, pil / ours, verdict(pil / ours, bc7Target));
    else
      std::printf("bc7 blocks: ours %.1f Mblocks/s  pillow FAILED%s", blocks / ours / 1e6, verdict(0, bc7Target));
  } else {
    for (int r = 0; r < runs; ++r) ours = std::min(ours, timeOurs());
    std::printf("bc7 blocks: ours %.1f Mblocks/s%s", blocks / ours / 1e6,
                wantPillow ? "  (Pillow not found: comparison skipped)" : "");
  }
  std::printf("  (%u)\n", sink & 1);

  // 2048 x 2048 BC7, one mip, tile mode 0, as stored chunks and as BCPack chunks.
  for (int bcpack = 0; bcpack < 2; ++bcpack) {
    const uint32_t w = 2048, h = 2048;
    std::vector<uint8_t> mip0(16 * (w / 4) * (h / 4));
    for (size_t i = 0; i < mip0.size(); ++i) mip0[i] = static_cast<uint8_t>(rng());
    // Keeps bit 7, clears bits 0 to 5 and sets bit 6, which makes each block mode 6 with otherwise
    // random contents.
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
    // Only decodeTexture is timed, once per chunk kind; building, writing and opening the store
    // come before the clock starts.
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = texstore::decodeTexture(s, 7, &pic, 1, &err);
    std::printf("2048x2048 BC7 texture, %s chunks: %.1f ms%s\n", bcpack ? "BCPack" : "stored", seconds(t0) * 1e3,
                ok ? "" : (" FAILED: " + err).c_str());
    std::remove(path.c_str());
  }
  if (misses) std::printf("%d target(s) missed\n", misses);
  return misses ? 1 : 0;
}
