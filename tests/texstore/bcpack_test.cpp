// BCPack decoding against the test encoder (bcpack_encoder.h). The encoder
// uses only the frequency rows and reference dictionary entries the decoder
// holds (shapes 0 and 15 of every alphabet, every shape of alphabets 0 and 7;
// dictionary entries 0 to 5), so these round trips say nothing of textures
// that use the others: those are refused, each with its log line (the cases
// "... is not known" below).
#include <gtest/gtest.h>

#include <random>

#include "common/texstore/bcpack.h"
#include "common/texstore/blocks.h"
#include "common/texstore/rans.h"
#include "tests/texstore/bcpack_encoder.h"

using namespace texstore;

namespace {

std::vector<uint8_t> randomBlocks(size_t count, uint32_t seed, int onlyMode = -1) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(16 * count);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  for (size_t i = 0; i < count; ++i) {
    const int mode = onlyMode >= 0 ? onlyMode : static_cast<int>(rng() % 8);
    b[16 * i] = static_cast<uint8_t>((b[16 * i] & ~((2u << mode) - 1)) | (1u << mode));
  }
  return b;
}

std::string runError(const std::vector<uint8_t>& in, std::vector<uint8_t> params, uint32_t n,
                     std::vector<uint16_t>* symbols = nullptr, size_t* consumed = nullptr) {
  std::vector<uint16_t> s;
  size_t c = 0;
  std::string err;
  const bool ok = runLanes(in.data(), in.size(), params.data(), static_cast<unsigned>(params.size()), n, s, &c, &err);
  if (symbols) *symbols = s;
  if (consumed) *consumed = c;
  return ok ? "" : err;
}

}  // namespace

TEST(Rans, ModelRowsAddUp) {
  for (unsigned a = 0; a < 9; ++a)
    for (unsigned s = 0; s < 16; ++s) {
      const RansModel& m = ransModel(a, s);
      const bool held = s == 0 || s == 15 || a == 0 || a == 7;
      EXPECT_EQ(m.known, held) << a << "/" << s;
      if (m.known) { EXPECT_EQ(m.base[a + 1] + m.freq[a + 1] * (1u << a), 65536u) << a << "/" << s; }
    }
  EXPECT_EQ(ransModel(0, 0).freq[0], 32768u);
  EXPECT_EQ(ransModel(0, 15).freq[0], 65535u);
  EXPECT_EQ(ransModel(3, 15).freq[0], 65536u - 15);
  EXPECT_EQ(ransModel(5, 0).freq[4], 1u << 10);
  EXPECT_EQ(ransModel(7, 9).freq[8], 1u);
}

TEST(Rans, StepWorkedValues) {
  Lane l = {};
  std::vector<uint16_t> out(4);
  l.model = &ransModel(7, 0);  // every symbol 256
  l.symbolsLeft = 4;
  // slot 0 lies in symbol 0's bucket and leaves (x >> 16) * (Freq[0] - 1) - 1
  l.x = 0x12340000;
  EXPECT_EQ(ransStep(l, false, out.data()), 0x12340000u);
  EXPECT_TRUE(l.produced);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(l.x, 0x1234u * 255 - 1);
  // slot 0x105: symbol 1 from cumulative 256, frequency 256
  l.x = 0x01000105;
  ransStep(l, false, out.data());
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(l.x, 0x100u * 256 + 5);
  // slot 0x3FF: symbol 3 (bucket 2 starts at 512)
  l.x = 0x020003FF;
  ransStep(l, false, out.data());
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(l.x, 0x200u * 256 + 0x3FF - 768);
  // exactly 2^24 neither decodes nor changes; a refill shifts in the held byte
  l.x = 0x1000000;
  EXPECT_EQ(ransStep(l, false, out.data()), 0x1000000u);
  EXPECT_FALSE(l.produced);
  l.x = 0x123456;
  l.byte = 0x78;
  l.byteReady = true;
  l.fragBytes = 2;
  EXPECT_EQ(ransStep(l, true, out.data()), 0x12345678u);
  EXPECT_EQ(l.fragBytes, 1u);
  EXPECT_FALSE(l.byteReady);
  EXPECT_EQ(out[3], 0x5678 >> 8);  // bucket 8 (128..255), frequency 256
}

TEST(Rans, EngineFailures) {
  EXPECT_EQ(runError({1}, {}, 1), "BCPack: bad lane setup");
  EXPECT_EQ(runError({1}, std::vector<uint8_t>(17, 7), 1), "BCPack: bad lane setup");
  EXPECT_EQ(runError({1}, {7}, 0), "BCPack: bad lane setup");
  EXPECT_EQ(runError({1}, {7}, 0x80000000u), "BCPack: bad lane setup");
  EXPECT_EQ(runError({}, {7}, 1), "BCPack: empty chunk");
  // p = 2 with both top header bits set: (2 - 3) & 15 = 15, clamped to 9
  EXPECT_EQ(runError({0xC0, 3, 1, 0, 0, 0}, {2}, 1), "BCPack: fragment header selects a bad alphabet");
  std::vector<uint16_t> one;
  EXPECT_EQ(runError({0xD0, 3, 0x02, 0x00, 0x02, 0x01}, {3}, 1, &one), "") << "p = 3 lowers to alphabet 0";
  EXPECT_EQ(one, std::vector<uint16_t>{0});
  // alphabet 3 with shape 5: a row the format has but we do not hold
  EXPECT_EQ(runError({0x05, 3, 1, 0, 0, 0}, {3}, 1), "BCPack: frequency row of alphabet 3 shape 5 is not known");

  // One flushed fragment of 4 bytes: state 0x01000105 gives symbol 1 and state 0x10005.
  std::vector<uint16_t> s;
  EXPECT_EQ(runError({0x10, 3, 0x01, 0x00, 0x01, 0x05}, {7}, 1), "BCPack: lane ended in an illegal rANS state");
  size_t consumed = 0;
  EXPECT_EQ(runError({0x10, 3, 0x01, 0x00, 0x01, 0x00, 0xEE}, {7}, 1, &s, &consumed), "");
  EXPECT_EQ(s, std::vector<uint16_t>{1});
  EXPECT_EQ(consumed, 6u) << "bytes after the last one handed out are not read";
  // a state still above 2^24 after the last symbol never leaves the lane: stall
  EXPECT_EQ(runError({0xD0, 3, 0xFF, 0xFF, 0x00, 0x01}, {3}, 2), "BCPack: stream stalled (truncated or not BCPack)");
  // truncated: the lane asks for bytes that never come
  EXPECT_EQ(runError({0x10, 3, 0x01, 0x00}, {7}, 1), "BCPack: stream stalled (truncated or not BCPack)");
}

TEST(Rans, ScheduleHandsBytesInLaneOrder) {
  // Nine lanes, every lane one flushed fragment: cycle 2 hands the headers of lanes 0..7,
  // cycle 3 the length bytes of lanes 0..7 (lower lanes first), lane 8 waits.
  const std::vector<uint8_t> params(9, 7);
  bcpackenc::Lanes lanes(9);
  std::mt19937 rng(5);
  for (auto& l : lanes) {
    l.resize(40);
    for (auto& v : l) v = static_cast<uint16_t>(rng() % 256);
  }
  bcpackenc::Options opt;
  std::vector<std::vector<uint8_t>> own(9);
  for (int k = 0; k < 9; ++k) ASSERT_TRUE(bcpackenc::encodeLane(lanes[k], 7, opt, own[k], nullptr));
  std::vector<uint8_t> stream;
  std::string why;
  ASSERT_TRUE(bcpackenc::encodeLanes(lanes, params.data(), 9, opt, stream, &why)) << why;
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(stream[k], own[k][0]) << "header of lane " << k;
    EXPECT_EQ(stream[8 + k], own[k][1]) << "length of lane " << k;
  }
  std::vector<uint16_t> s;
  ASSERT_EQ(runError(stream, params, 40, &s), "");
  for (int k = 0; k < 9; ++k)
    EXPECT_TRUE(std::equal(lanes[k].begin(), lanes[k].end(), s.begin() + 40 * k)) << "lane " << k;
}

TEST(Rans, RoundTripsUnderFragmentsAndModels) {
  struct Case {
    const char* name;
    bcpackenc::Options opt;
    unsigned n;
  };
  std::vector<Case> cases;
  bcpackenc::Options o;
  cases.push_back({"one fragment per lane", o, 300});
  o.segmentSymbols = 7;
  cases.push_back({"flushed segments of 7 symbols", o, 300});
  o.segmentSymbols = 0;
  o.fragmentBytes = 3;
  cases.push_back({"fragments of 3 bytes hand the state on", o, 300});
  o.fragmentBytes = 300;
  cases.push_back({"two-byte lengths", o, 3000});
  o.fragmentBytes = 0;
  o.uniformOnly = true;
  cases.push_back({"uniform models only", o, 500});
  o.uniformOnly = false;
  o.segmentSymbols = 50;
  o.fragmentBytes = 5;
  cases.push_back({"segments and small fragments", o, 1000});
  cases.push_back({"one symbol", bcpackenc::Options{}, 1});

  for (const Case& c : cases) {
    // skewed symbols so that shaped rows get picked; lanes of every parameter
    std::mt19937 rng(c.n);
    const std::vector<uint8_t> params = {3, 3, 7, 7, 6, 4, 5, 7, 3, 6, 7, 4};
    bcpackenc::Lanes lanes(params.size());
    for (size_t k = 0; k < params.size(); ++k) {
      lanes[k].resize(c.n);
      const unsigned top = 2u << params[k];
      for (auto& v : lanes[k]) {
        const unsigned r = rng() % 100;
        v = static_cast<uint16_t>(r < 60 ? 0 : r < 80 ? 1 : rng() % top);
      }
    }
    std::vector<uint8_t> stream;
    std::string why;
    ASSERT_TRUE(bcpackenc::encodeLanes(lanes, params.data(), static_cast<unsigned>(params.size()), c.opt, stream,
                                       &why))
        << c.name << ": " << why;
    std::vector<uint16_t> s;
    size_t consumed = 0;
    stream.resize(stream.size() + 40, 0);
    ASSERT_EQ(runError(stream, params, c.n, &s, &consumed), "") << c.name;
    EXPECT_EQ(consumed, stream.size() - 40) << c.name;
    for (size_t k = 0; k < params.size(); ++k)
      EXPECT_TRUE(std::equal(lanes[k].begin(), lanes[k].end(), s.begin() + c.n * k)) << c.name << " lane " << k;
    // cut the stream: it must stall, not run to the cycle limit
    stream.resize((stream.size() - 40) / 2);
    EXPECT_EQ(runError(stream, params, c.n), "BCPack: stream stalled (truncated or not BCPack)") << c.name;
  }
}

TEST(Bcpack, ControlTableAndDictionary) {
  std::vector<int> seen(4096, 0);
  unsigned count = 0;
  for (unsigned code = 0; code < 512; ++code) {
    const int v = bcpackControl(code);
    if (v < 0) continue;
    ++count;
    ASSERT_EQ(seen[v]++, 0) << "value twice: " << v;
    const unsigned mode = v & 7, part = (v >> 3) & 63, rot = (v >> 9) & 3, sel = v >> 11;
    EXPECT_LT(part, bc7Modes[mode].partitionBits ? 1u << bc7Modes[mode].partitionBits : 1u);
    EXPECT_LT(rot, 1u << bc7Modes[mode].rotationBits);
    EXPECT_LT(sel, 1u << bc7Modes[mode].selectionBits);
  }
  EXPECT_EQ(count, 285u);
  EXPECT_EQ(bcpackControl(15 * 32 + 6), 0x0DA);
  EXPECT_EQ(bcpackControl(15 * 32 + 7), -1);

  Bc7Fields f;
  ASSERT_TRUE(bcpackDictionary(5, &f));
  EXPECT_EQ(f.subsetCount, 1);
  EXPECT_EQ(f.endpoints[0], 0x80);  // R0
  EXPECT_EQ(f.endpoints[7], 0xE6);  // A1
  EXPECT_EQ(f.indices[0][0], 0x4);
  EXPECT_EQ(f.indices[0][1], 0x6);
  EXPECT_EQ(f.indices[1][0], 0);
  EXPECT_FALSE(bcpackDictionary(6, &f)) << "entries 6..254 are not held";
}

namespace {

// Symbols for `blocks` blocks, all zero but what `set` fills: set(lane, symbolIndex, value).
struct Sym {
  uint32_t n;
  std::vector<uint16_t> s;
  explicit Sym(unsigned blocks) : n(2 * blocks), s(16 * 2 * blocks, 0) {}
  void set(unsigned lane, unsigned block, unsigned h, unsigned v) { s[lane * n + 2 * block + h] = static_cast<uint16_t>(v); }
  // mode 6 control (value 0x006: row 0, low 20)
  void mode6(unsigned block) {
    set(15, block, 0, 20);
    set(15, block, 1, 0);
  }
  void distances(unsigned block, unsigned v0, unsigned v1) {
    auto half = [](unsigned v, unsigned first) {
      unsigned r = 0;
      for (unsigned j = 0; j < 4; ++j) r |= ((v >> (2 * j + first)) & 1) << j;
      return r;
    };
    set(0, block, 0, half(v0, 0));
    set(0, block, 1, half(v0, 1));
    set(1, block, 0, half(v1, 0));
    set(1, block, 1, half(v1, 1));
  }
};

Bc7Parsed rebuildOne(Sym& sym, unsigned block, std::string* err = nullptr) {
  std::vector<uint8_t> out(16 * (sym.n / 2));
  std::string e;
  EXPECT_TRUE(rebuildBc7(sym.s, sym.n, out.data(), &e)) << e;
  if (err) *err = e;
  Bc7Parsed p{};
  parseBc7(&out[16 * block], &p);
  return p;
}

}  // namespace

TEST(Bcpack, RebuildWorkedValues) {
  {
    // Distance 0: the differences themselves. Mode 6, R diff +3 and -2 (symbols 6, 3).
    Sym s(1);
    s.mode6(0);
    s.set(2, 0, 0, 6);
    s.set(2, 0, 1, 3);
    const Bc7Parsed p = rebuildOne(s, 0);
    ASSERT_EQ(p.mode, 6);
    // R is 8 bits with the p-bit below: 3 -> field 1, p-bit 1; -2 = 254 -> field 127, p-bit 0
    EXPECT_EQ(p.endpoint[0][0][0], bc7Endpoint(3, 8));
    EXPECT_EQ(p.endpoint[0][1][0], bc7Endpoint(254, 8));
  }
  {
    // Block 0: distance 6 selects dictionary entry 5; R0 0x80 + 0 -> 0x80.
    Sym s(1);
    s.mode6(0);
    s.distances(0, 12, 6);  // zigzag(12) = 6, dE = (6 + 6) & 255 = 12 -> entry 11? no: see below
    std::string err;
    std::vector<uint8_t> out(16);
    EXPECT_FALSE(rebuildBc7(s.s, s.n, out.data(), &err));
    EXPECT_EQ(err, "BCPack BC7: reference dictionary entry 11 is not known");
    s.distances(0, 0, 6);  // dE = dI = 6 -> entry 5
    const Bc7Parsed p = rebuildOne(s, 0);
    EXPECT_EQ(p.endpoint[0][0][0], 0x80 | (0x80 >> 8));
    EXPECT_EQ(p.endpoint[0][1][3], 0xE6) << "A1 0x73 with R1's p-bit 0";
    EXPECT_EQ(p.index[0][1], 0x6) << "entry 5's second nibble";
  }
  {
    // dE wraps: V1 = 3 and zigzag(V0) = -5 (V0 = 9) give 254.
    Sym s(1);
    s.mode6(0);
    s.distances(0, 9, 3);
    std::string err;
    std::vector<uint8_t> out(16);
    EXPECT_FALSE(rebuildBc7(s.s, s.n, out.data(), &err));
    EXPECT_EQ(err, "BCPack BC7: reference dictionary entry 253 is not known");
  }
  {
    // Block 10: distance 10 selects block 0, distance 11 dictionary entry 0.
    Sym s(11);
    for (unsigned b = 0; b < 11; ++b) s.mode6(b);
    s.set(2, 0, 0, 2 * 77);  // block 0: R0 = 77
    s.distances(10, 0, 10);  // both references block 0
    Bc7Parsed p = rebuildOne(s, 10);
    EXPECT_EQ(p.endpoint[0][0][0], bc7Endpoint(77, 8));
    s.distances(10, 0, 11);  // dictionary entry 0: endpoints zero, first index nibble 2
    p = rebuildOne(s, 10);
    EXPECT_EQ(p.endpoint[0][0][0], 0);
    EXPECT_EQ(p.index[0][0], 2) << "entry 0's first nibble, three bits at the anchor";
    EXPECT_EQ(p.index[0][1], 1) << "nibble 1 of entry 0, 4-bit index";
  }
  {
    // A one-subset reference under a two-subset block: both subsets start from subset 0.
    // Mode 7 partition 0 is value 0x007 (row 2, low 6). Block 0 mode 6 with R0 = 100.
    Sym s(2);
    s.mode6(0);
    s.set(2, 0, 0, 2 * 100);
    s.set(15, 1, 0, 6);
    s.set(15, 1, 1, 2);
    s.distances(1, 2, 1);  // zigzag(2) = 1: dE = 1 + 1 = 2 -> dictionary 0? b = 1: d = 2 > 1 -> entry 0
    s.distances(1, 1, 1);  // zigzag(1) = -1: dE = 0 -> zero block; dI = 1
    s.distances(1, 0, 1);  // dE = dI = 1 -> block 0
    s.set(6, 1, 0, 2);     // subset 1 R0 diff +1
    const Bc7Parsed p = rebuildOne(s, 1);
    ASSERT_EQ(p.mode, 7);
    // mode 7 R: 5 bits + p-bit = 6-bit values; block 0's R0 = 100 (8 bits) -> 100 >> 2 = 25
    EXPECT_EQ(p.endpoint[0][0][0], bc7Endpoint(25, 6));
    EXPECT_EQ(p.endpoint[1][0][0], bc7Endpoint(26, 6));
  }
  {
    // Endpoint arithmetic wraps in the channel's bits: mode 4 (value 0x004: row 4, low 4),
    // G has 5 bits: 31 + 1 = 0.
    Sym s(2);
    s.set(15, 0, 0, 4);
    s.set(15, 0, 1, 4);
    s.set(3, 0, 0, 62);  // G0 = 31
    s.set(15, 1, 0, 4);
    s.set(15, 1, 1, 4);
    s.distances(1, 0, 1);
    s.set(3, 1, 0, 2);   // +1
    const Bc7Parsed p = rebuildOne(s, 1);
    ASSERT_EQ(p.mode, 4);
    EXPECT_EQ(p.endpoint[0][0][1], 0);
  }
  {
    Sym s(1);
    s.set(15, 0, 0, 7);
    s.set(15, 0, 1, 15);
    std::string err;
    std::vector<uint8_t> out(16);
    EXPECT_FALSE(rebuildBc7(s.s, s.n, out.data(), &err));
    EXPECT_EQ(err, "BCPack BC7: unknown control code");
  }
}

TEST(Bcpack, RebuildsEncodedBlocks) {
  // Random blocks of every mode through the lanes and back; then with the real rANS layer.
  struct Case {
    const char* name;
    size_t blocks;
    int mode;
    bcpackenc::Options opt;
  };
  std::vector<Case> cases;
  for (int m = 0; m < 8; ++m) cases.push_back({"one mode", 300, m, {}});
  bcpackenc::Options o;
  o.seed = 9;
  cases.push_back({"mixed modes, random references", 700, -1, o});
  o.randomRefs = false;
  o.segmentSymbols = 33;
  cases.push_back({"previous block as reference, flushed segments", 400, -1, o});
  o.randomRefs = true;
  o.segmentSymbols = 0;
  o.fragmentBytes = 2;
  cases.push_back({"tiny fragments", 300, -1, o});

  for (const Case& c : cases) {
    const std::vector<uint8_t> blocks = randomBlocks(c.blocks, static_cast<uint32_t>(c.blocks * 31 + c.mode + 1), c.mode);
    bcpackenc::Lanes lanes;
    std::string why;
    ASSERT_TRUE(bcpackenc::blocksToLanes(blocks, c.opt, lanes, &why)) << c.name << ": " << why;
    std::vector<uint16_t> flat;
    for (const auto& l : lanes) flat.insert(flat.end(), l.begin(), l.end());
    std::vector<uint8_t> out(blocks.size());
    ASSERT_TRUE(rebuildBc7(flat, static_cast<uint32_t>(2 * c.blocks), out.data(), &why)) << c.name << ": " << why;
    ASSERT_EQ(out, blocks) << c.name << " mode " << c.mode;

    std::vector<uint8_t> stream;
    ASSERT_TRUE(bcpackenc::encodeLanes(lanes, bcpackenc::laneParams, 16, c.opt, stream, &why)) << c.name << why;
    const size_t used = stream.size();
    stream.resize((stream.size() + 255) / 256 * 256, 0);
    std::fill(out.begin(), out.end(), 0);
    ASSERT_TRUE(bcpackBc7(stream.data(), stream.size(), c.blocks, out.data(), &why)) << c.name << ": " << why;
    EXPECT_EQ(out, blocks) << c.name;
    if (used < stream.size()) {
      stream.back() = 1;
      EXPECT_FALSE(bcpackBc7(stream.data(), stream.size(), c.blocks, out.data(), &why));
      EXPECT_EQ(why, "BCPack: data after the end of the stream");
    }
  }
}

TEST(Bcpack, ReservedControlBit) {
  bcpackenc::Lanes lanes(16, std::vector<uint16_t>(2, 0));
  lanes[15][0] = 20;
  lanes[15][1] = 16;  // bit 4 of the high part
  std::vector<uint8_t> stream, out(16);
  std::string why;
  ASSERT_TRUE(bcpackenc::encodeLanes(lanes, bcpackenc::laneParams, 16, {}, stream, &why)) << why;
  EXPECT_FALSE(bcpackBc7(stream.data(), stream.size(), 1, out.data(), &why));
  EXPECT_EQ(why, "BCPack BC7: control has the reserved high bit");
}
