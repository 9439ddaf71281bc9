/*
 * Tests the zlib decoder, its Huffman tables and the chunk layer above them. Well-formed streams
 * come from the fixture writer; streams that must break at a chosen spot are assembled bit by bit
 * with the helpers below, which compute canonical codes independently of the decoder. Failures are
 * compared by their exact message, so rewording a message in the decoder means changing it here
 * too. The chunk test writes a real store file, opens it, then damages the table in memory and
 * finally the file on disk to reach the later checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/texstore/chunk.h"
#include "common/texstore/inflate.h"
#include "common/texstore/store.h"
#include "tests/texstore/store_writer.h"

using namespace texstore;

namespace {

// Deflate bits, least significant first; Huffman codes most significant bit first.
struct Bits {
  // The stream begins with a valid zlib header: read as a big-endian number, 0x789C is 30876 = 31
  // * 996, and the header check demands a multiple of 31.
  std::vector<uint8_t> out{0x78, 0x9C};
  // Holds the bits not yet written out, the earliest at bit 0. The count n stays below 8 between
  // calls, as put() flushes each full byte.
  uint32_t acc = 0;
  unsigned n = 0;
  // Writes plain fields such as block types, lengths and extra bits. For example, put(1, 1).put(1,
  // 2) emits 1, 1, 0 and leaves acc = 3: the start of a final block with fixed codes.
  Bits& put(uint32_t v, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i) {
      acc |= ((v >> i) & 1) << n;
      if (++n == 8) {
        out.push_back(static_cast<uint8_t>(acc));
        acc = n = 0;
      }
    }
    return *this;
  }
  // Feeds put() one bit at a time from the top, since Huffman codes are packed in the opposite
  // order to plain fields: code(2, 2) emits 1, then 0.
  Bits& code(uint32_t c, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) put((c >> i) & 1, 1);
    return *this;
  }
  // Pads the last byte with zero bits. No Adler-32 trailer is added, and the padding can be read
  // as data, so the truncation cases below have to count their bits.
  std::vector<uint8_t> done() {
    if (n) out.push_back(static_cast<uint8_t>(acc));
    acc = n = 0;
    return out;
  }
};

// Assigns codes as deflate does: shorter lengths first, then by symbol. Lengths {1, 2, 2} give 0,
// 10 and 11 in binary. Lengths must be at most 15; an over-subscribed set is not detected here, so
// invalid tables can still be built for the decoder.
std::vector<uint32_t> canonical(const std::vector<uint8_t>& len) {
  std::vector<uint32_t> codes(len.size());
  unsigned count[16] = {};
  for (uint8_t l : len) count[l]++;
  // Length 0 marks an unused symbol; counting those would shift the first code of each length.
  count[0] = 0;
  unsigned next[16], c = 0;
  for (int b = 1; b < 16; ++b) {
    c = (c + count[b - 1]) << 1;
    next[b] = c;
  }
  for (size_t i = 0; i < len.size(); ++i)
    if (len[i]) codes[i] = next[len[i]]++;
  return codes;
}

// Writes a symbol with deflate's fixed literal/length code: 'a' (97) becomes 0x91 in 8 bits, 257
// becomes 1 in 7 bits. It also accepts 286 and 287, which have codes but no meaning, and the
// failure cases use that.
void fixedLit(Bits& b, unsigned sym) {
  if (sym < 144) b.code(0x30 + sym, 8);
  else if (sym < 256) b.code(0x190 + sym - 144, 9);
  else if (sym < 280) b.code(sym - 256, 7);
  else b.code(0xC0 + sym - 280, 8);
}

// Dynamic block header with the given code-length code lengths (19, natural order) and the
// literal/length + distance lengths sent as plain code-length symbols 0..15.
void dynamicHeader(Bits& b, bool final, unsigned hlit, unsigned hdist, const std::vector<uint8_t>& cl,
                   const std::vector<uint8_t>& lengths) {
  // Deflate sends the code-length code lengths in this order, not by symbol, so cl is looked up
  // through it.
  static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  // Counts are sent less their minimum: 257 literal codes go out as 0, one distance code as 0, and
  // 15 stands for 15 + 4 = 19 code-length entries.
  b.put(final, 1).put(2, 2).put(hlit - 257, 5).put(hdist - 1, 5).put(15, 4);
  for (int i = 0; i < 19; ++i) b.put(cl[order[i]], 3);
  const auto codes = canonical(cl);
  // lengths must hold hlit + hdist values, each with a nonzero cl entry; otherwise no bits are
  // written for it and the header goes out of step. With clPlain each length is simply its own
  // 4-bit value.
  for (uint8_t l : lengths) b.code(codes[l], cl[l]);
}

// Code-length code: 0..15 four bits each (complete), repeat codes absent.
const std::vector<uint8_t> clPlain = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0};

// Returns an empty string on success, so a broken stream that decodes after all shows up as a
// mismatch with the expected text.
std::string inflateError(const std::vector<uint8_t>& z, size_t outSize) {
  std::vector<uint8_t> out(outSize);
  std::string err;
  return inflate(z.data(), z.size(), out.data(), out.size(), &err) ? "" : err;
}

}  // namespace

TEST(Inflate, DecodesStoredFixedAndDynamicBlocks) {
  // 70000 bytes are more than the 65535 one stored block can hold and more than the 32 KiB deflate
  // window.
  std::vector<uint8_t> data(70000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i % 251) ^ (i / 1000));
  for (const auto& z : {fixture::zlibStored(data), fixture::zlibStored(data, 1000), fixture::zlibFixed(data)}) {
    std::vector<uint8_t> out(data.size());
    std::string err;
    ASSERT_TRUE(inflate(z.data(), z.size(), out.data(), out.size(), &err)) << err;
    EXPECT_EQ(out, data);
    // a shorter output takes the first bytes and stops there, trailer unread
    std::vector<uint8_t> part(12345);
    ASSERT_TRUE(inflate(z.data(), z.size(), part.data(), part.size(), &err)) << err;
    EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
  }

  // A dynamic block: 'a' and 'b' of length 1 and 2, end code of length 2; one distance code.
  std::vector<uint8_t> lens(257 + 1, 0);
  // These lengths yield the codes a = 0, b = 10 and end = 11, written below as code(0, 1), code(2,
  // 2) and code(3, 2).
  lens['a'] = 1;
  lens['b'] = 2;
  lens[256] = 2;
  // Distance lengths follow the 257 literal/length entries directly, so index 257 is the first
  // distance code.
  lens[257] = 1;  // distance code 0
  Bits b;
  dynamicHeader(b, true, 257, 1, clPlain, lens);
  b.code(0, 1).code(2, 2).code(0, 1).code(3, 2);  // a b a <end>
  const auto z = b.done();
  std::vector<uint8_t> out(3);
  std::string err;
  // This stream carries no trailer at all, so success also shows that the decoder does not require
  // one.
  ASSERT_TRUE(inflate(z.data(), z.size(), out.data(), 3, &err)) << err;
  EXPECT_EQ(std::string(out.begin(), out.end()), "aba");

  // An overlapping copy (distance 1, length 10) and a bad Adler-32 trailer.
  Bits f;
  f.put(1, 1).put(1, 2);
  fixedLit(f, 'q');
  // Symbols 257 to 264 mean lengths 3 to 10 without extra bits. One literal plus ten copied bytes
  // fill the 11-byte output.
  fixedLit(f, 257 + 7);  // length 10
  f.code(0, 5);          // distance 1
  fixedLit(f, 256);
  auto zf = f.done();
  zf.insert(zf.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  std::vector<uint8_t> q(11);
  ASSERT_TRUE(inflate(zf.data(), zf.size(), q.data(), q.size(), &err)) << err;
  EXPECT_EQ(std::string(q.begin(), q.end()), std::string(11, 'q'));
}

// Each case pairs a broken stream and an output size with the exact error. The output size matters
// too: a stream that ends correctly but fills less than the requested size is also an error.
TEST(Inflate, EveryFailureText) {
  struct Case {
    const char* name;
    std::vector<uint8_t> z;
    size_t out;
    const char* text;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte", {0x78}, 4, "zlib chunk too short"});
  cases.push_back({"method 9", {0x79, 0x9C - 0x1C + 0x00, 0}, 4, "chunk is not a zlib stream"});
  // 0x881C is 31 * 1124, so the check bits are right and only the window size, 8 in the high
  // nibble, is out of range.
  cases.push_back({"window 8", {0x88, 0x1C, 0}, 4, "chunk is not a zlib stream"});
  // 0x789D leaves remainder 1 when divided by 31.
  cases.push_back({"check bits", {0x78, 0x9D, 0}, 4, "chunk is not a zlib stream"});
  // 0x78BB is 31 * 997 and passes the check, so only the dictionary flag (0x20) can cause the
  // rejection.
  cases.push_back({"preset dictionary", {0x78, 0xBB, 0}, 4, "chunk is not a zlib stream"});
  cases.push_back({"no block", {0x78, 0x9C}, 4, "zlib stream truncated"});
  cases.push_back({"block type 3", Bits().put(1, 1).put(3, 2).done(), 4, "bad zlib block type"});
  // Three header bits plus five padding bits reach the byte boundary where a stored block's length
  // starts; here just one byte of it follows.
  cases.push_back({"stored without length", Bits().put(1, 1).put(0, 2).put(0, 5).put(5, 8).done(), 4,
                   "bad zlib stored block"});
  // The second 16-bit field must be the complement of the first. For length 4 that is 0xFFFB, so
  // 0xFFFA differs by one bit.
  cases.push_back({"stored length mismatch",
                   Bits().put(1, 1).put(0, 2).put(0, 5).put(4, 16).put(0xFFFA, 16).done(), 4,
                   "bad zlib stored block"});
  cases.push_back({"stored data short",
                   Bits().put(1, 1).put(0, 2).put(0, 5).put(4, 16).put(0xFFFB, 16).put('x', 8).done(), 4,
                   "zlib stream truncated"});
  // The block itself is complete, but it is final and delivers 1 of the 4 bytes wanted, hence a
  // different text from the case above.
  cases.push_back({"stored final short",
                   Bits().put(1, 1).put(0, 2).put(0, 5).put(1, 16).put(0xFFFE, 16).put('x', 8).done(), 4,
                   "zlib stream shorter than the chunk"});
  cases.push_back({"dynamic header cut", Bits().put(1, 1).put(2, 2).put(0, 5).done(), 4, "zlib stream truncated"});
  // 30 + 257 = 287 literal/length codes, one more than the 286 deflate allows.
  cases.push_back({"too many literal codes", Bits().put(1, 1).put(2, 2).put(30, 5).put(0, 5).put(0, 4).done(), 4,
                   "bad zlib block header"});
  // 30 + 1 = 31 distance codes, one more than the 30 deflate allows.
  cases.push_back({"too many distance codes", Bits().put(1, 1).put(2, 2).put(0, 5).put(30, 5).put(0, 4).done(), 4,
                   "bad zlib block header"});
  // 15 announces 19 lengths of 3 bits, 57 bits in all, but after padding only 7 bits remain.
  cases.push_back({"code-length lengths cut", Bits().put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(15, 4).put(1, 3).done(),
                   4, "zlib stream truncated"});
  {
    // code-length code over-subscribed: three codes of length 1
    Bits b;
    b.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4);
    // With a count field of 0 just four lengths are sent, for symbols 16, 17, 18 and 0. The first
    // three claim one bit each, though one bit can tell only two symbols apart.
    b.put(1, 3).put(1, 3).put(1, 3).put(0, 3);
    cases.push_back({"code-length code over-subscribed", b.done(), 4, "bad zlib code lengths"});
  }
  {
    // code 16 (repeat previous) first
    std::vector<uint8_t> cl(19, 0);
    cl[16] = 1;
    cl[1] = 1;
    Bits b;
    b.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(15, 4);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int i = 0; i < 19; ++i) b.put(cl[order[i]], 3);
    // Code 16 with extra bits 0 asks for three copies of the previous length, and no length has
    // been read yet.
    b.code(canonical(cl)[16], 1).put(0, 2);
    cases.push_back({"repeat first", b.done(), 4, "bad zlib code lengths"});
  }
  {
    // 18 repeats 138 zeros twice: past 257 + 1 lengths
    std::vector<uint8_t> cl(19, 0);
    cl[18] = 1;
    cl[1] = 1;
    Bits b;
    b.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(15, 4);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int i = 0; i < 19; ++i) b.put(cl[order[i]], 3);
    const auto c = canonical(cl);
    // Extra value 127 means 11 + 127 = 138 zeros. The first run fits; the second would reach 276,
    // past the 258 lengths announced.
    b.code(c[18], 1).put(127, 7).code(c[18], 1).put(127, 7);
    cases.push_back({"repeat past the end", b.done(), 4, "bad zlib code lengths"});
    Bits t;
    t.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(15, 4);
    for (int i = 0; i < 19; ++i) t.put(cl[order[i]], 3);
    // Code 18 needs 7 extra bits. The stream holds 75 bits before them and is padded to 80, which
    // leaves 5.
    t.code(c[18], 1).put(1, 2);
    auto zt = t.done();
    cases.push_back({"repeat bits of 18 cut", zt, 4, "zlib stream truncated"});
  }
  {
    // a code-length code with only one code: the other bit pattern is no code
    std::vector<uint8_t> cl(19, 0);
    cl[4] = 1;
    Bits b;
    b.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(15, 4);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int i = 0; i < 19; ++i) b.put(cl[order[i]], 3);
    // A single code of length 1 is assigned 0, so the bit 1 matches nothing.
    b.code(1, 1);
    cases.push_back({"code-length symbol no code", b.done(), 4, "bad zlib code lengths"});
  }
  {
    // Symbol 256 keeps length 0, so the block could never end. The distance code is valid, which
    // leaves the missing end code as the only error.
    std::vector<uint8_t> lens(258, 0);
    lens['a'] = 1;
    lens[257] = 1;
    Bits b;
    dynamicHeader(b, true, 257, 1, clPlain, lens);
    b.code(0, 1);
    cases.push_back({"no end code", b.done(), 4, "zlib block has no end code"});
  }
  {
    std::vector<uint8_t> lens(258, 0);
    lens['a'] = 1;
    lens['b'] = 1;
    lens[256] = 1;
    lens[257] = 1;
    Bits b;
    dynamicHeader(b, true, 257, 1, clPlain, lens);
    cases.push_back({"literal code over-subscribed", b.done(), 4, "bad zlib Huffman code"});
  }
  {
    // The literal code is incomplete but acceptable, so decoding gets as far as the distance code,
    // whose three symbols all claim length 1.
    std::vector<uint8_t> lens(260, 0);
    lens['a'] = 1;
    lens[256] = 2;
    lens[257] = 1;
    lens[258] = 1;
    lens[259] = 1;
    Bits b;
    dynamicHeader(b, true, 257, 3, clPlain, lens);
    cases.push_back({"distance code over-subscribed", b.done(), 4, "bad zlib Huffman code"});
  }
  {
    // 'a' = 0, end = 10; pattern 11 is no code
    std::vector<uint8_t> lens(258, 0);
    lens['a'] = 1;
    lens[256] = 2;
    lens[257] = 1;
    Bits b;
    dynamicHeader(b, true, 257, 1, clPlain, lens);
    b.code(3, 2).code(3, 2);
    cases.push_back({"literal no code", b.done(), 4, "bad zlib data"});
  }
  {
    Bits b;
    b.put(1, 1).put(1, 2);
    fixedLit(b, 'a');
    // The leading 'a' and the 8-byte output leave room for a copy, so the rejection is due to the
    // length symbol itself.
    fixedLit(b, 286);
    cases.push_back({"length 286", b.done(), 8, "bad zlib length code"});
    Bits c;
    c.put(1, 1).put(1, 2);
    fixedLit(c, 'a');
    fixedLit(c, 287);
    cases.push_back({"length 287", c.done(), 8, "bad zlib length code"});
  }
  {
    Bits b;
    b.put(1, 1).put(1, 2);
    fixedLit(b, 'a');
    fixedLit(b, 257);
    // The fixed distance code uses all 32 five-bit patterns, but 30 and 31 stand for no distance.
    b.code(30, 5);
    cases.push_back({"distance 30", b.done(), 8, "bad zlib distance code"});
  }
  {
    Bits b;
    b.put(1, 1).put(1, 2);
    fixedLit(b, 'a');
    fixedLit(b, 257);
    b.code(1, 5);  // distance 2 with one byte written
    cases.push_back({"distance before start", b.done(), 8, "zlib distance before the start"});
  }
  {
    Bits b;
    b.put(1, 1).put(1, 2);
    fixedLit(b, 'a');
    // This 9-bit literal sets the padding: 3 + 8 + 9 + 8 = 28 bits leave 4 up to the byte
    // boundary. Without it the total would be 19, and the 5 padding bits would satisfy the length.
    fixedLit(b, 200);
    fixedLit(b, 284);  // 5 extra bits, 4 left
    auto z = b.done();
    cases.push_back({"length extra bits cut", z, 8, "zlib stream truncated"});
  }
  {
    Bits b;
    b.put(1, 1).put(1, 2);
    fixedLit(b, 'a');
    fixedLit(b, 257);
    b.code(29, 5);  // 13 extra bits, cut
    cases.push_back({"distance extra bits cut", b.done(), 8, "zlib stream truncated"});
  }
  {
    Bits b;
    b.put(1, 1).put(1, 2);
    fixedLit(b, 'a');
    fixedLit(b, 256);
    cases.push_back({"final block short", b.done(), 8, "zlib stream shorter than the chunk"});
    Bits c;  // 64 bits exactly: no padding to read as a next block
    c.put(0, 1).put(1, 2);
    // The count is 3 header bits + 6 * 9 literal bits + 7 end bits = 64. The assertion below
    // guards this sum, since a changed symbol could bring padding back.
    for (int i = 0; i < 6; ++i) fixedLit(c, 200);
    fixedLit(c, 256);
    ASSERT_EQ(c.n, 0u);
    cases.push_back({"no final block", c.done(), 100, "zlib stream truncated"});
  }

  for (const Case& c : cases) EXPECT_EQ(inflateError(c.z, c.out), c.text) << c.name;
}

TEST(Inflate, HuffmanTables) {
  HuffmanTable t;
  const uint8_t over[3] = {1, 1, 1};
  EXPECT_FALSE(buildHuffman(&t, over, 3));
  // One code of length 1 leaves half the code space unused. It must be accepted, because a block
  // with a single distance code looks like this.
  const uint8_t incomplete[2] = {1, 0};
  EXPECT_TRUE(buildHuffman(&t, incomplete, 2));
  // 15-bit codes resolve past the first-level table
  std::vector<uint8_t> deep(16);
  // Lengths 1 to 15 plus a second 15 form an exactly complete code; the last two symbols get
  // 0x7FFE and 0x7FFF.
  for (int i = 0; i < 15; ++i) deep[i] = static_cast<uint8_t>(i + 1);
  deep[15] = 15;
  ASSERT_TRUE(buildHuffman(&t, deep.data(), 16));
  const auto codes = canonical(deep);
  for (int sym = 0; sym < 16; ++sym) {
    Bits b;
    // Drops the zlib header, since the bit reader is to start directly at the code.
    b.out.clear();
    b.code(codes[sym], deep[sym]);
    auto in = b.done();
    in.resize(4, 0);
    BitReader br{in.data(), in.size(), 0, 0, 0};
    EXPECT_EQ(decodeHuffman(&br, &t), sym);
  }
  // a code longer than the bits left
  const uint8_t one[1] = {0xFF};
  // Eight 1 bits are only the beginning of the codes of 9 bits and longer in this table, so no
  // symbol can be completed.
  BitReader br{one, 1, 0, 0, 0};
  EXPECT_EQ(decodeHuffman(&br, &t), -1);
}

TEST(Chunks, ExtentsAndCodecs) {
  std::vector<uint8_t> data(8192);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
  std::vector<fixture::Chunk> chunks(9);
  chunks[0] = {0x00, std::vector<uint8_t>(data.begin(), data.begin() + 4096), 4096};  // stored
  chunks[1] = {0x00, data, 4096};                                                      // stored with padding
  chunks[2] = {0x20, fixture::zlibFixed(data), 8192};                                  // zlib
  auto extra = data;
  extra.resize(20000, 1);
  chunks[3] = {0x20, fixture::zlibStored(extra), 8192};                  // more stream than chunk
  chunks[4] = {0x20, fixture::zlibFixed(std::vector<uint8_t>(100, 3)), 4096};  // stream ends early
  // The three bytes are no zlib stream, yet decoding succeeds below: with logical size 0 there is
  // nothing to inflate.
  chunks[5] = {0x20, {1, 2, 3}, 0};                                      // empty zlib chunk
  chunks[6] = {0x1C, {1, 2, 3}, 4096};                                   // BCPack
  chunks[7] = {0x04, {1, 2, 3}, 4096};                                   // unknown codec
  chunks[8] = {0x00, std::vector<uint8_t>(100, 9), 4096};               // stored, too short
  chunks[8].count12 = 200;
  fixture::File f = fixture::writeStore(chunks, {{1, 0, 0, 0}});
  const std::string path = fixture::tempPath("chunks");
  ASSERT_TRUE(fixture::writeFile(path, f.bytes));
  auto sp = std::make_unique<Store>();
  Store& s = *sp;
  ASSERT_TRUE(openStore(s, fixture::widen(path), nullptr));

  std::vector<uint8_t> out;
  std::string err;
  // Clears err so that a text checked afterwards belongs to this call. The out buffer is
  // deliberately shared, so the empty chunk also has to remove the bytes left by an earlier one.
  auto decodeOk = [&](uint64_t i, int bpb) {
    err.clear();
    return decodeChunk(s, i, bpb, out, &err);
  };
  ASSERT_TRUE(decodeOk(0, 8)) << err;
  EXPECT_EQ(out, std::vector<uint8_t>(data.begin(), data.begin() + 4096));
  ASSERT_TRUE(decodeOk(1, 8)) << err;
  EXPECT_EQ(out, std::vector<uint8_t>(data.begin(), data.begin() + 4096));
  ASSERT_TRUE(decodeOk(2, 16)) << err;
  EXPECT_EQ(out, data);
  ASSERT_TRUE(decodeOk(3, 8)) << err;
  EXPECT_EQ(out, data);
  EXPECT_FALSE(decodeOk(4, 8));
  EXPECT_EQ(err, "zlib stream shorter than the chunk");
  EXPECT_TRUE(decodeOk(5, 8)) << err;
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(decodeOk(6, 8));
  EXPECT_EQ(err, "BCPack BC7 chunk in a non-BC7 texture");
  EXPECT_FALSE(decodeOk(7, 16));
  EXPECT_EQ(err, "unsupported chunk codec 0x04");
  EXPECT_FALSE(decodeOk(8, 8));
  EXPECT_EQ(err, "stored chunk shorter than its size");
  // Nine chunks make ten table entries. Entry 9 only marks where chunk 8 ends and cannot be
  // decoded.
  EXPECT_FALSE(decodeOk(9, 8));
  EXPECT_EQ(err, "chunk index out of range") << "the closing entry";

  ChunkExtent ex;
  ASSERT_TRUE(chunkExtent(s, 8, &ex, &err));
  EXPECT_EQ(ex.count12, 200u);
  EXPECT_EQ(ex.span, 256u);
  // Chunks 0 to 7 add up to 1 + 1 + 2 + 2 + 1 + 0 + 1 + 1 = 9 units of 4096.
  EXPECT_EQ(ex.logicalStart, 4096u * 9);
  EXPECT_EQ(ex.codec, 0x00);

  // Broken entries, one at a time, on the in-memory table.
  const auto words = s.table.words;
  const auto starts = s.table.logicalStart;
  struct Break {
    const char* name;
    uint64_t chunk;
    std::function<void()> apply;
    const char* text;
  };
  // A chunk ends where the next entry starts, so damaging chunk 1 means changing entry 2. An entry
  // has two words, found at 2 * i and 2 * i + 1. For the count case, 200 | 257 = 457 in the bits
  // from 20 up exceeds the span of 256.
  const std::vector<Break> breaks = {
      {"end before start", 1, [&] { s.table.words[2 * 2] = (s.table.words[2 * 2] & ~0x3FFFFFFu) | 0; },
       "invalid chunk extent"},
      {"logical end before start", 1, [&] { s.table.logicalStart[2] = 0; }, "invalid chunk extent"},
      {"count past span", 8, [&] { s.table.words[2 * 8 + 1] |= 257u << 20; }, "invalid chunk extent"},
      {"end past the file", 8, [&] { s.table.words[2 * 9] += 0x100; }, "invalid chunk extent"},
      {"logical size too large", 0, [&] { s.table.logicalStart[1] = 0x4000000 + 4096; }, "chunk too large"},
  };
  for (const Break& b : breaks) {
    // Restored before each case so that the damage does not add up.
    s.table.words = words;
    s.table.logicalStart = starts;
    b.apply();
    EXPECT_FALSE(chunkExtent(s, b.chunk, &ex, &err)) << b.name;
    EXPECT_EQ(err, b.text) << b.name;
  }
  s.table.words = words;
  s.table.logicalStart = starts;

  // The file shrinks under the open store.
  ASSERT_TRUE(fixture::writeFile(path, std::vector<uint8_t>(300, 0)));
  // The chunk table is still in memory and valid, so the extent check passes and the failure comes
  // from the read: chunk 2 lies behind more than 300 bytes of earlier chunks.
  EXPECT_FALSE(decodeOk(2, 8));
  EXPECT_EQ(err, "cannot read the store");
  // s refers to the object destroyed here and must not be used afterwards.
  sp.reset();
  std::remove(path.c_str());
}
