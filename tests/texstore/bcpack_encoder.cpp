/*
 * Turns BC7 blocks into a BCPack stream in two stages. blocksToLanes parses the blocks, subtracts
 * a reference block or dictionary entry and spreads the differences over 16 lanes, two symbols per
 * block and lane. encodeLanes then codes the lanes one by one with encodeLane (rANS data cut into
 * fragments with headers) and interleaves their bytes by simulating the decoder, since the byte
 * order depends on which lane asks for a byte in which cycle. model, range and the state limits
 * are shared by the coder and the simulation and must stay in agreement. Failures return false,
 * with the reason in the optional string.
 */
#include "tests/texstore/bcpack_encoder.h"

#include <cmath>
#include <cstring>
#include <random>

#include "common/texstore/blocks.h"  // published BC7 anchor tables only

namespace bcpackenc {

// A lane with parameter p takes symbols below 2 << p: 3 allows 16 symbols, 7 allows 256.
// blocksToLanes checks against this bound, and a fragment may pick a model up to three classes
// smaller.
const uint8_t laneParams[16] = {3, 3, 7, 7, 7, 7, 7, 6, 6, 4, 5, 7, 7, 7, 7, 4};

namespace {

// Returns false so that callers can fail and report in one statement; w may be null.
bool why(std::string* w, const std::string& text) {
  if (w) *w = text;
  return false;
}

// ---- symbol models -------------------------------------------------------------------

const uint32_t freq0ForClass0[16] = {32768, 38761, 44484, 49818, 54623, 58721, 61911, 64036,
                                     65121, 65477, 65534, 65535, 65535, 65535, 65535, 65535};
// One row per shape. Entry i is the width of a single symbol in bucket i, so weighted by bucket
// sizes 1, 1, 2, 4 ... 128 a row adds up to 65536. The last row does so as 65281 + 255.
const uint32_t rowsOfClass7[16][9] = {
    {256, 256, 256, 256, 256, 256, 256, 256, 256},   {362, 360, 359, 356, 350, 338, 316, 275, 209},
    {492, 488, 486, 476, 460, 429, 374, 284, 164},   {653, 647, 638, 622, 589, 529, 426, 280, 123},
    {853, 843, 828, 796, 739, 636, 473, 264, 85},    {1108, 1090, 1063, 1011, 914, 748, 504, 234, 53},
    {1442, 1410, 1364, 1277, 1120, 860, 514, 189, 28}, {1895, 1841, 1760, 1614, 1356, 961, 488, 132, 12},
    {2538, 2442, 2300, 2045, 1618, 1021, 414, 76, 3}, {3497, 3311, 3050, 2591, 1875, 996, 292, 29, 1},
    {5008, 4626, 4109, 3247, 2041, 826, 149, 4, 1},  {7575, 6701, 5582, 3892, 1918, 494, 34, 1, 1},
    {12397, 10051, 7380, 4020, 1245, 129, 1, 1, 1},  {22767, 14857, 8012, 2432, 240, 1, 1, 1, 1},
    {47343, 13141, 2332, 35, 1, 1, 1, 1, 1},         {65281, 1, 1, 1, 1, 1, 1, 1, 1},
};

// Splits 65536 slots among 2 << a symbols. Bucket 0 holds symbol 0 and bucket i the 2^(i-1)
// symbols from 2^(i-1) up, with f[i] slots per symbol. The arrays fit a up to 8, which needs 10
// buckets and one closing cum entry.
struct Model {
  bool known = false;
  unsigned a = 0;
  uint32_t f[10] = {};
  uint32_t cum[11] = {};  // where each bucket starts
};

// Builds the model for class a and shape s. Combinations without a row come back with known false
// and zero widths, so callers must test known before coding with them.
Model model(unsigned a, unsigned s) {
  Model m;
  m.a = a;
  const unsigned nb = a + 2;
  if (s == 0) {
    for (unsigned i = 0; i < nb; ++i) m.f[i] = 32768u >> a;
    m.known = true;
  } else if (s == 15) {
    // Symbol 0 gets what remains after one slot for every other symbol: a = 3 has 15 others,
    // leaving 65521.
    m.f[0] = 65536 - ((1u << (a + 1)) - 1);
    for (unsigned i = 1; i < nb; ++i) m.f[i] = 1;
    m.known = true;
  } else if (a == 0) {
    m.f[0] = freq0ForClass0[s];
    m.f[1] = 65536 - m.f[0];
    m.known = true;
  } else if (a == 7) {
    for (unsigned i = 0; i < 9; ++i) m.f[i] = rowsOfClass7[s][i];
    m.known = true;
  }
  uint32_t c = 0;
  for (unsigned i = 0; i < nb; ++i) {
    m.cum[i] = c;
    c += m.f[i] * (i == 0 ? 1u : 1u << (i - 1));
  }
  m.cum[nb] = c;
  return m;
}

// The bucket is the bit length of c: 0 gives 0, 1 gives 1, 2 and 3 give 2, 128 to 255 give 8.
unsigned bucketOf(unsigned c) {
  unsigned i = 0;
  while (c) {
    ++i;
    c >>= 1;
  }
  return i;
}

// Cumulative start and width of symbol c; symbol 0 gives up its first slot.
void range(const Model& m, unsigned c, uint32_t* start, uint32_t* width) {
  // With slot 0 unused, a state that has just taken in a symbol has nonzero low bits and lies
  // above 2^24. The decoder can therefore read exactly 2^24 as "nothing left to decode".
  if (c == 0) {
    *start = 1;
    *width = m.f[0] - 1;
    return;
  }
  // With 256 slots per symbol, symbol 3 is in bucket 2, which starts at 512; it is the second
  // symbol there, so its start is 768.
  const unsigned i = bucketOf(c);
  *width = m.f[i];
  *start = m.cum[i] + (c - (1u << (i - 1))) * m.f[i];
}

// ---- one lane's bytes ----------------------------------------------------------------

// rANS over 16-bit slots, state in [2^24, 2^32), bytes out in reverse.
// With trim, the zero bytes that only bring the end state back to 2^24 are left out
// (the lane then ends in 2^16 or 2^8).
std::vector<uint8_t> ransSegment(const std::vector<uint16_t>& s, size_t from, size_t to, const Model& m, bool trim) {
  // rANS is last in, first out: symbols go in from last to first and the bytes are reversed at the
  // end, so the decoder meets both in forward order.
  std::vector<uint8_t> rev;
  uint64_t x = 1u << 24;
  for (size_t i = to; i-- > from;) {
    // Applies to the symbol coded first, which is the lane's last. Width 256 has the limit 2^24,
    // so the state drops to 2^16 and one zero byte is saved; width 1 drops it to 2^8. Widths above
    // 256 leave it at 2^24.
    if (trim && i == to - 1) {
      uint32_t start, width;
      range(m, s[i], &start, &width);
      while (x >= (static_cast<uint64_t>(width) << 16)) x >>= 8;
    }
    uint32_t start, width;
    range(m, s[i], &start, &width);
    // Shifting bytes out until x is below width << 16 keeps the new state under 2^32. A width of 0
    // would make this loop endless; cost rules such models out beforehand.
    const uint64_t xmax = static_cast<uint64_t>(width) << 16;
    while (x >= xmax) {
      rev.push_back(static_cast<uint8_t>(x));
      x >>= 8;
    }
    // Exact inverse of the update in step. Symbol 1 with start 256 and width 256 turns state
    // 0x10000 into 0x1000100.
    x = ((x / width) << 16) + (x % width) + start;
  }
  // The four state bytes go in low byte first, so after the reversal the decoder reads the high
  // byte first and rebuilds the state from 0 with four refills.
  for (int k = 0; k < 4; ++k) {
    rev.push_back(static_cast<uint8_t>(x));
    x >>= 8;
  }
  return std::vector<uint8_t>(rev.rbegin(), rev.rend());
}

// Estimates the coded size in bits without the state bytes and headers: a symbol of width 256
// costs 8 bits. A symbol of width 0 cannot be coded and makes the cost infinite.
double cost(const std::vector<uint16_t>& s, size_t from, size_t to, const Model& m) {
  double bits = 0;
  for (size_t i = from; i < to; ++i) {
    uint32_t start, width;
    range(m, s[i], &start, &width);
    if (width == 0) return INFINITY;
    bits += 16 - std::log2(static_cast<double>(width));
  }
  return bits;
}

}  // namespace

// Cuts the lane into segments, picks a model for each, and writes the segment's rANS bytes as one
// or more fragments of header, length and data. An empty lane gives no bytes and succeeds.
bool encodeLane(const std::vector<uint16_t>& s, unsigned p, const Options& opt, std::vector<uint8_t>& out,
                std::string* w) {
  out.clear();
  const size_t n = s.size();
  const size_t seg = opt.segmentSymbols ? opt.segmentSymbols : n;
  for (size_t from = 0; from < n; from += seg) {
    const size_t to = std::min(n, from + seg);
    unsigned top = 0;
    for (size_t i = from; i < to; ++i) top = std::max<unsigned>(top, s[i]);
    // Cheapest known model whose alphabet holds the segment.
    double best = INFINITY;
    unsigned ba = 0, bs = 0;
    // The header has two bits for p minus the class, so at most three classes below p can be
    // reached; the break keeps p - t from wrapping.
    for (unsigned t = 0; t < 4; ++t) {
      if (t > p) break;
      const unsigned a = p - t;
      // A largest symbol of 5 does not fit class 1 (4 symbols) but fits class 2 (8 symbols).
      if (a > 8 || top >= (2u << a)) continue;
      for (unsigned sh = 0; sh < 16; ++sh) {
        if (opt.uniformOnly && sh) break;
        const Model m = model(a, sh);
        if (!m.known) continue;
        const double c = cost(s, from, to, m);
        // On a tie the first candidate stays, which is the larger class and then the lower shape.
        if (c < best) {
          best = c;
          ba = a;
          bs = sh;
        }
      }
    }
    if (!(best < INFINITY)) return why(w, "no known model holds the lane's symbols");
    // Trimming is reserved for the segment that ends the lane.
    const std::vector<uint8_t> data = ransSegment(s, from, to, model(ba, bs), to == n);
    // 65792 is 257 + 65535, the largest length the two-byte form can hold.
    const size_t maxFrag = opt.fragmentBytes ? opt.fragmentBytes : 65792;
    for (size_t at = 0; at < data.size();) {
      const size_t len = std::min(maxFrag, data.size() - at);
      // Marks the end of the segment. The decoder then clears its state, whereas after an unmarked
      // fragment the state carries over into the next one.
      const bool last = at + len == data.size();
      const bool useTwo = len > 256;
      // Low four bits shape, 0x10 last fragment, 0x20 two-byte length, top two bits the class
      // reduction. With p = 7, class 6, shape 9 and a short last fragment this is 0x59.
      uint8_t h = static_cast<uint8_t>(bs | (last ? 0x10 : 0) | (useTwo ? 0x20 : 0) | ((p - ba) << 6));
      out.push_back(h);
      if (useTwo) {
        // Lengths up to 256 use the short form, so the long form counts from 257: 300 is stored as
        // 43, bytes 2B 00.
        const size_t v = len - 257;
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
      } else {
        out.push_back(static_cast<uint8_t>(len - 1));
      }
      out.insert(out.end(), data.begin() + at, data.begin() + at + len);
      at += len;
    }
  }
  return true;
}

// ---- the schedule ---------------------------------------------------------------------

namespace {

// Decoder state of one lane. Phases: 0 idle, before the start or after the end; 1 awaits the
// header; 2 and 3 the length bytes; 4 decodes with fragment bytes still to load; 5 decodes on
// without input until the state runs down. bytes points into a vector owned by encodeLanes, which
// must outlive the lane.
struct SimLane {
  const std::vector<uint8_t>* bytes;
  size_t next = 0;
  unsigned p = 0;
  int phase = 0;
  bool start = true, finished = false, produced = false, have = false, flush = false, two = false;
  unsigned shape = 0, a = 0;
  uint32_t x = 0, frag = 0, left = 0, final = 0;
  uint8_t byte = 0;
  Model m;
};

// The end states ransSegment can leave: 2^24 untrimmed, 2^16 or 2^8 trimmed.
bool legal(uint32_t x) { return x == 0x100 || x == 0x10000 || x == 0x1000000; }

// One rANS decode if the state allows: returns the state before it.
uint32_t step(SimLane& l, bool refill) {
  // The caller must have a byte in hand here and a nonzero frag, since both are used up.
  if (refill) {
    l.x = (l.x << 8) | l.byte;
    l.have = false;
    --l.frag;
  }
  const uint32_t before = l.x;
  l.produced = false;
  // A state of 2^24 or less yields no symbol: it is either the end state or needs another byte
  // first.
  if (l.x > 0x1000000 && l.left > 0) {
    const uint32_t slot = l.x & 0xFFFF;
    // Searches down from the top bucket; cum[0] is 0, so the search ends there at the latest.
    unsigned i = l.m.a + 1;
    while (l.m.cum[i] > slot) --i;
    const unsigned first = i ? 1u << (i - 1) : 0;
    // With 256 slots per symbol, slot 0x3FF lies in bucket 2 (start 512, first symbol 2), so c is
    // 2 + 511 / 256 = 3.
    const unsigned c = first + (slot - l.m.cum[i]) / l.m.f[i];
    uint32_t start, width;
    range(l.m, c, &start, &width);
    l.x = (l.x >> 16) * width + slot - start;
    --l.left;
    l.produced = true;
  }
  return before;
}

}  // namespace

// All lanes must be as long as lanes[0], since its length serves as the symbol count for each.
// count must be at least 1 and below 32 for the bit masks. Lanes without symbols fail, as a
// started lane asks for a header byte.
bool encodeLanes(const Lanes& lanes, const uint8_t* params, unsigned count, const Options& opt,
                 std::vector<uint8_t>& out, std::string* w) {
  std::vector<std::vector<uint8_t>> own(count);
  for (unsigned k = 0; k < count; ++k)
    if (!encodeLane(lanes[k], params[k], opt, own[k], w)) return false;
  const uint32_t n = static_cast<uint32_t>(lanes[0].size());

  std::vector<SimLane> L(count);
  for (unsigned k = 0; k < count; ++k) {
    L[k].bytes = &own[k];
    L[k].p = params[k];
  }
  out.clear();
  // One bit per lane. active: still running; wantM: waiting for a byte; prodM: has a symbol to
  // deliver; turnM: has delivered one in the current round.
  uint32_t active = (1u << count) - 1, wantM = 0, prodM = 0, turnM = 0;
  for (uint64_t cycle = 0; active; ++cycle) {
    // Ends the loop if a lane keeps a state above 2^24 with no symbols left, because the last
    // phase would then repeat forever.
    if (cycle > 100000000) return why(w, "schedule does not end");
    // A lane with a second symbol in the same round stands still, and gets no byte either, until
    // the round is over.
    const uint32_t held = prodM & turnM;
    uint32_t elig = wantM & ~held;
    unsigned handed = 0;
    // At most eight bytes leave per cycle, lower lanes first. This order is the order of the
    // output stream.
    for (unsigned k = 0; k < count && handed < 8; ++k) {
      if (!(elig & (1u << k))) continue;
      SimLane& l = L[k];
      if (l.next >= l.bytes->size()) return why(w, "a lane wants more bytes than it has");
      l.byte = (*l.bytes)[l.next++];
      l.have = true;
      out.push_back(l.byte);
      ++handed;
      elig &= ~(1u << k);
    }
    // Lanes that got no byte also pause. They keep their wantM and prodM bits and try again next
    // cycle, while the other lanes have theirs cleared and set anew below.
    const uint32_t blocked = elig | held;
    turnM |= prodM & ~blocked;
    wantM &= blocked;
    prodM &= blocked;
    for (unsigned k = 0; k < count; ++k) {
      const uint32_t bit = 1u << k;
      if (!(active & bit) || (blocked & bit)) continue;
      SimLane& l = L[k];
      bool early = false;
      // step does not run in these phases, so a flag left from an earlier cycle would keep a
      // finished lane active.
      if (l.phase <= 3) l.produced = false;
      if (l.phase == 0) {
        if (l.start) {
          l.start = false;
          l.phase = 1;
          l.left = n;
          l.x = 0;
        }
      } else if (l.phase == 1) {
        if (l.have) {
          l.have = false;
          l.shape = l.byte & 15;
          l.flush = l.byte & 0x10;
          l.two = l.byte & 0x20;
          // Undoes the class reduction of the header.
          l.a = (l.p - (l.byte >> 6)) & 15;
          if (l.a > 8) return why(w, "bad alphabet in a header");
          l.frag = 0;
          l.phase = 2;
        }
      } else if (l.phase == 2) {
        if (l.have) {
          l.have = false;
          l.m = model(l.a, l.shape);
          if (l.two) {
            l.frag = l.byte;
            l.phase = 3;
          } else {
            // Lengths are stored less one, or less 257 in the two-byte form: 2B 00 gives 43 + 257
            // = 300.
            l.frag = l.byte + 1u;
            l.phase = 4;
          }
        }
      } else if (l.phase == 3) {
        if (l.have) {
          l.have = false;
          l.frag = l.byte * 256u + (l.frag & 0xFF) + 257;
          l.phase = 4;
        }
      } else if (l.phase == 4) {
        // Below 2^24 the state takes the byte in hand. Otherwise that byte is kept for a later
        // cycle, as when a fragment starts with a state carried over.
        const bool r = l.x < 0x1000000;
        const uint32_t y = step(l, r);
        if (l.produced) prodM |= bit;
        if (l.frag) {
          // The next byte is requested as soon as one is used, so the lane has a byte in hand or
          // on order while the fragment lasts.
          if (r) wantM |= bit;
          early = true;
        } else if (l.left == 0) {
          l.finished = true;
          l.phase = 0;
          l.final = l.x;
        } else if (y != 0x1000000) {
          l.phase = 5;
        } else {
          l.phase = 1;
          if (l.flush) l.x = 0;
        }
      } else {
        const uint32_t y = step(l, false);
        if (l.produced) prodM |= bit;
        // y is the state before the decode, so a value above 2^24 means the state may hold more
        // and the lane stays in this phase.
        if (y > 0x1000000) {
          early = true;
        } else {
          if (l.flush && !legal(y)) return why(w, "flushed fragment ends in a bad state");
          if (l.left == 0) {
            l.finished = true;
            l.phase = 0;
            l.final = l.x;
          } else {
            l.phase = 1;
            if (l.flush) l.x = 0;
          }
        }
      }
      if (early) continue;
      // A lane that delivers its last symbol stays active for that symbol's turn and leaves once
      // it produces nothing more.
      if (l.finished && !l.produced) active &= ~bit;
      if (!l.have && ((l.phase >= 1 && l.phase <= 3) || (l.phase == 4 && l.frag))) wantM |= bit;
    }
    // The round ends when every active lane has had its turn.
    if ((active & turnM) == active) turnM = 0;
  }
  for (unsigned k = 0; k < count; ++k) {
    // The simulation must use up the coded bytes exactly; a remainder would mean that coder and
    // schedule disagree.
    if (L[k].next != own[k].size()) return why(w, "a lane left bytes unread");
    if (!legal(L[k].final)) return why(w, "a lane ends in a bad state");
  }
  (void)opt;
  return true;
}

// ---- BC7 blocks to lane symbols -------------------------------------------------------

namespace {

// Endpoints sit at 8 * subset + 2 * channel + endpoint, shifted up to fill 8 bits, and indices are
// shifted up to fill 4. Blocks of different modes can thus be compared by shifting both down to
// one precision.
struct Fields {
  unsigned subsets = 0;
  uint8_t ep[24] = {};
  uint8_t idx[2][16] = {};
};

struct ModeInfo {
  unsigned subsets, partBits, colorBits, alphaBits;
  int pbits;  // 0 none, 1 per endpoint, 2 per subset
  unsigned set0, set1;
};
// Bits per mode add up to 128. Mode 6: 7 mode bits, 56 endpoint bits, 2 p-bits and 63 index bits,
// as the anchor pixel stores one bit less.
const ModeInfo modes[8] = {{3, 4, 4, 0, 1, 3, 0}, {2, 6, 6, 0, 2, 3, 0}, {3, 6, 5, 0, 0, 2, 0},
                           {2, 6, 7, 0, 1, 2, 0}, {1, 0, 5, 6, 0, 3, 2}, {1, 0, 7, 8, 0, 2, 2},
                           {1, 0, 7, 7, 1, 4, 0}, {2, 6, 5, 5, 1, 2, 0}};

// Control values of the format in row order (row = high 4 bits, position = low 5 bits).
const char* const controlRows[16] = {
    "1FF 1EF 1DF 1C7 1B7 197 187 167 14F 12F 11F 0EF 0DF 0BF 09F 077 06F 047 03F 017 006 205 005 804 1FB 1E3 1CB 1A3 19B 163 15B 133",
    "1F7 1CF 19F 16F 137 0F7 0C7 07F 04F 01F 405 204 1EB 1AB 16B 13B 11B 0DB 0D3 09B 073 05B 033 1FA 1B2 15A 12A 08A 05A 1C1 1B9 181",
    "1E7 1A7 157 0FF 0A7 057 007 A04 1D3 173 123 0E3 0C3 07B 03B 003 1AA 132 082 1C9 1A1 159 149 0F9 0E1 0B1 079 049 039 070 050 008",
    "1D7 177 107 087 027 404 1B3 143 0EB 0A3 063 00B 17A 092 1D1 189 151 101 0D9 089 051 021 058 010 19A 172 0FA 0B2 07A 022 012",
    "1BF 13F 0AF 02F 004 17B 10B 0AB 043 1CA 112 1D9 171 129 0E9 091 041 078 048 1BA 14A 0E2 09A 02A 00A",
    "1AF 10F 05F C04 183 0F3 083 013 142 1E1 161 109 0B9 059 001 018 192 10A 0A2 032",
    "18F 0CF 00F 1BB 113 08B 1DA 0AA 1A9 131 0C9 061 060 1F2 162 0C2 062 030",
    "17F 08F 604 14B 0B3 01B 0BA 191 111 099 029 020 182 0CA 03A",
    "15F 067 1DB 0FB 04B 152 1B1 119 081 009 1E2 122 06A 038",
    "147 037 18B 0BB 1D2 1E9 139 0A1 011 1C2 0EA 042",
    "127 605 12B 06B 11A 169 0D1 031 1EA 0F2 01A",
    "117 E04 103 023 1F1 121 069 028 13A 04A",
    "0E7 1F3 0CB 1A2 179 0C1 068 18A 072",
    "0D7 1C3 093 102 141 071 000 0D2 002",
    "0B7 193 053 1F9 0F1 019 16A 052",
    "097 153 02B 199 0A9 040 0DA",
};

// Inverts the table on the first call and returns row * 32 + position, or -1 for a value not
// listed. 0x006 is in row 0 at position 20, giving 20; 0x007 is in row 2 at position 6, giving 70.
int codeOf(unsigned value) {
  static std::vector<int> inverse;
  if (inverse.empty()) {
    inverse.assign(4096, -1);
    for (unsigned h = 0; h < 16; ++h) {
      const char* p = controlRows[h];
      for (unsigned l = 0; *p; ++l) {
        char* end;
        const unsigned v = static_cast<unsigned>(std::strtoul(p, &end, 16));
        inverse[v] = static_cast<int>(h * 32 + l);
        p = end;
        while (*p == ' ') ++p;
      }
    }
  }
  return inverse[value & 4095];
}

const uint8_t dict[6][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0, 0, 0, 0, 0, 0, 0, 0, 0x26, 0x00, 0x00, 0xE0, 0x0E, 0x0E, 0x00, 0x0E},
    {0, 0, 0, 0, 0, 0, 0, 0, 0x44, 0x35, 0x44, 0x44, 0x43, 0x54, 0x54, 0x44},
    {0, 0, 0, 0, 0, 0, 0, 0, 0x24, 0xCE, 0x3E, 0xCE, 0xEE, 0xC1, 0xED, 0xCF},
    {0x60, 0xA2, 0x9C, 0x5C, 0x4C, 0x4E, 0x00, 0x00, 0x14, 0xC3, 0x2E, 0xE2, 0x1D, 0xDC, 0x1D, 0xDD},
    {0x80, 0x82, 0x7E, 0x7E, 0x36, 0x52, 0xE6, 0xE6, 0x64, 0x65, 0x56, 0x56, 0x56, 0x35, 0x65, 0x65},
};

// Eight endpoint bytes, then two pixels per byte with the low nibble first. The second index set
// stays zero.
Fields dictFields(unsigned j) {
  Fields f;
  f.subsets = 1;
  std::memcpy(f.ep, dict[j], 8);
  for (unsigned m = 0; m < 8; ++m) {
    f.idx[0][2 * m] = dict[j][8 + m] & 15;
    f.idx[0][2 * m + 1] = dict[j][8 + m] >> 4;
  }
  return f;
}

struct Parsed {
  unsigned mode, partition, rotation, selection;
  unsigned w[4];
  Fields f;
};

// Reads low bits first and advances pos, so calls must follow the field order of the block.
unsigned readBits(const uint8_t* b, unsigned& pos, unsigned n) {
  unsigned v = 0;
  for (unsigned i = 0; i < n; ++i, ++pos) v |= ((b[pos >> 3] >> (pos & 7)) & 1u) << i;
  return v;
}

bool parse(const uint8_t* b, Parsed& out) {
  // The mode is the number of zero bits below the lowest set bit of the first byte; a zero byte
  // has no mode.
  unsigned mode = 0;
  while (mode < 8 && !((b[0] >> mode) & 1)) ++mode;
  if (mode == 8) return false;
  const ModeInfo& m = modes[mode];
  unsigned pos = mode + 1;
  out.mode = mode;
  out.partition = readBits(b, pos, m.partBits);
  out.rotation = (mode == 4 || mode == 5) ? readBits(b, pos, 2) : 0;
  out.selection = mode == 4 ? readBits(b, pos, 1) : 0;
  const unsigned r = out.rotation;
  unsigned raw[4][3][2] = {};  // stream slot, subset, endpoint
  for (unsigned q = 0; q < 4; ++q) {
    const unsigned bits = q < 3 ? m.colorBits : m.alphaBits;
    for (unsigned s = 0; s < m.subsets && bits; ++s)
      for (unsigned j = 0; j < 2; ++j) raw[q][s][j] = readBits(b, pos, bits);
  }
  unsigned pb[3][2] = {};
  if (m.pbits == 1)
    for (unsigned s = 0; s < m.subsets; ++s)
      for (unsigned j = 0; j < 2; ++j) pb[s][j] = readBits(b, pos, 1);
  if (m.pbits == 2)
    for (unsigned s = 0; s < m.subsets; ++s) pb[s][0] = pb[s][1] = readBits(b, pos, 1);
  Fields& f = out.f;
  f = Fields{};
  f.subsets = m.subsets;
  for (unsigned q = 0; q < 4; ++q) {
    const unsigned bits = q < 3 ? m.colorBits : m.alphaBits;
    if (!bits) continue;
    // Rotation swaps alpha with one colour: with r = 1, stream slot 0 holds alpha and slot 3 holds
    // red.
    unsigned c = q;
    if (r && q == r - 1) c = 3;
    else if (r && q == 3) c = r - 1;
    // The p-bit is shared by the channels, so it is carried once, as the low bit of channel 0. In
    // mode 6 that channel is 8 bits wide and the others 7.
    unsigned width = bits + (m.pbits && c == 0 ? 1 : 0);
    out.w[c] = width;
    for (unsigned s = 0; s < m.subsets; ++s)
      for (unsigned j = 0; j < 2; ++j) {
        unsigned v = raw[q][s][j];
        if (m.pbits && c == 0) v = (v << 1) | pb[s][j];
        f.ep[8 * s + 2 * c + j] = static_cast<uint8_t>(v << (8 - width));
      }
  }
  if (!m.alphaBits) out.w[3] = 0;
  auto readSet = [&](uint8_t* dst, unsigned n, unsigned subsets) {
    for (unsigned px = 0; px < 16; ++px) {
      const unsigned bits = n - (texstore::bc7Anchor(subsets, out.partition, px) ? 1 : 0);
      dst[px] = static_cast<uint8_t>(readBits(b, pos, bits) << (4 - n));
    }
  };
  // Mode 4 stores its 2-bit indices first, but they count as the second set here, in line with
  // set0 and set1 in the mode table.
  if (mode == 4) {
    readSet(f.idx[1], 2, 1);
    readSet(f.idx[0], 3, 1);
  } else if (mode == 5) {
    readSet(f.idx[0], 2, 1);
    readSet(f.idx[1], 2, 1);
  } else {
    readSet(f.idx[0], m.set0, m.subsets);
  }
  return pos == 128;
}

// Folds a difference modulo 2^bits so that small steps either way give small symbols: 0, -1, 1, -2
// become 0, 1, 2, 3. With 8 bits, 254 stands for -2 and gives 3.
unsigned signedRep(unsigned d, unsigned bits) {
  return d < (1u << (bits - 1)) ? 2 * d : 2 * ((1u << bits) - d) - 1;
}

}  // namespace

// Writes symbols 2b and 2b + 1 of each lane for block b; those a block does not use stay 0. Bytes
// after the last full 16 are ignored.
bool blocksToLanes(const std::vector<uint8_t>& blocks, const Options& opt, Lanes& lanes, std::string* w) {
  const size_t count = blocks.size() / 16;
  lanes.assign(16, std::vector<uint16_t>(2 * count, 0));
  // A ring of 256 is enough because distances stop at 255.
  std::vector<Fields> history(256);
  std::mt19937 rng(opt.seed);
  for (size_t b = 0; b < count; ++b) {
    Parsed t;
    if (!parse(&blocks[16 * b], t)) return why(w, "block " + std::to_string(b) + " has no BC7 mode");
    // usable distances: 0, earlier blocks, dictionary entries 0..5
    std::vector<unsigned> ds = {0};
    for (unsigned d = 1; d <= 255; ++d)
      if (d <= b || d - b - 1 < 6) ds.push_back(d);
    unsigned dE = 0, dI = 0;
    if (opt.randomRefs) {
      dE = ds[rng() % ds.size()];
      dI = ds[rng() % ds.size()];
    } else if (b > 0) {
      dE = dI = 1;
    }
    auto pick = [&](unsigned d) -> Fields {
      if (d == 0) return Fields{};
      if (d <= b) return history[(b - d) & 255];
      return dictFields(static_cast<unsigned>(d - b - 1));
    };
    const Fields refE = pick(dE), refI = pick(dI);
    // Catches two fields of one block landing on the same lane symbol.
    std::vector<int> used(32, 0);
    auto put = [&](unsigned lane, unsigned h, unsigned v) -> bool {
      if (used[2 * lane + h]++) return why(w, "two uses of one lane symbol");
      if (v >= (2u << laneParams[lane])) return why(w, "symbol outside its lane's alphabet");
      lanes[lane][2 * b + h] = static_cast<uint16_t>(v);
      return true;
    };
    // reference distances
    const unsigned t8 = (dE - dI) & 0xFF;
    // The endpoint distance is sent relative to the index distance, modulo 256: dI = 3 and dE =
    // 254 differ by 251, read as -5, which gives v0 = 9.
    const int sv = t8 >= 128 ? static_cast<int>(t8) - 256 : static_cast<int>(t8);
    const unsigned v0 = sv >= 0 ? 2 * sv : -2 * sv - 1, v1 = dI;
    // Gathers bits 0, 2, 4 and 6 into four bits; calling it with v >> 1 gathers the odd ones. 9
    // splits into 1 and 2.
    auto evenBits = [](unsigned v) { return (v & 1) | ((v >> 1) & 2) | ((v >> 2) & 4) | ((v >> 3) & 8); };
    if (!put(0, 0, evenBits(v0)) || !put(0, 1, evenBits(v0 >> 1)) || !put(1, 0, evenBits(v1)) ||
        !put(1, 1, evenBits(v1 >> 1)))
      return false;
    // control
    const unsigned value = t.mode | (t.partition << 3) | (t.rotation << 9) | (t.selection << 11);
    const int code = codeOf(value);
    if (code < 0) return why(w, "no control code for the block");
    if (!put(15, 0, code & 31) || !put(15, 1, code >> 5)) return false;
    // endpoints
    const unsigned subsets = t.f.subsets;
    // Subsets the reference lacks are compared with its subset 0.
    const unsigned common = std::min(refE.subsets, subsets);
    for (unsigned c = 0; c < 4; ++c) {
      const unsigned width = t.w[c];
      if (!width) continue;
      const unsigned mask = (1u << width) - 1;
      for (unsigned s = 0; s < subsets; ++s) {
        const unsigned rs = s < common ? s : 0;
        // Subset 2 borrows lanes 5 and 9, which otherwise carry alpha; the modes with three
        // subsets have none.
        static const int lane2[4] = {10, 5, 9, -1};
        const int lane = s == 0 ? 2 + c : s == 1 ? 6 + c : lane2[c];
        for (unsigned j = 0; j < 2; ++j) {
          const unsigned nv = t.f.ep[8 * s + 2 * c + j] >> (8 - width);
          // The reference is cut to this block's precision: an 8-bit 100 becomes 25 where the
          // channel has 6 bits.
          const unsigned rv = refE.ep[8 * rs + 2 * c + j] >> (8 - width);
          const unsigned d = (nv - rv) & mask;
          if (lane < 0) {
            if (d) return why(w, "a difference without a lane");
            continue;
          }
          if (!put(lane, j, signedRep(d, width))) return false;
        }
      }
    }
    // indices
    const unsigned setBits[2] = {modes[t.mode].set0, modes[t.mode].set1};
    // The second index set reuses endpoint lanes of subsets 1 and 2, free in modes 4 and 5, which
    // have one subset.
    static const unsigned setLanes[2][4] = {{11, 12, 13, 14}, {6, 7, 8, 10}};
    for (unsigned k = 0; k < 2; ++k) {
      const unsigned n = setBits[k];
      if (!n) continue;
      const unsigned mask = (1u << n) - 1;
      unsigned v[16];
      for (unsigned px = 0; px < 16; ++px)
        v[px] = signedRep(((t.f.idx[k][px] >> (4 - n)) - (refI.idx[k][px] >> (4 - n))) & mask, n);
      for (unsigned g = 0; g < 4; ++g)
        for (unsigned h = 0; h < 2; ++h) {
          const unsigned pa = 4 * g + 2 * h, pb = pa + 1;
          // The first pixel of a pair fills the odd bits, except in the last row, where the two
          // swap. In the first three rows, values 1 and 2 give 2 + 4 = 6.
          const unsigned odd = g < 3 ? v[pa] : v[pb], even = g < 3 ? v[pb] : v[pa];
          unsigned y = 0;
          for (unsigned i = 0; i < 4; ++i) y |= ((odd >> i) & 1) << (2 * i + 1) | ((even >> i) & 1) << (2 * i);
          if (!put(setLanes[k][g], h, y)) return false;
        }
    }
    history[b & 255] = t.f;
  }
  return true;
}

bool encode(const std::vector<uint8_t>& blocks, const Options& opt, std::vector<uint8_t>& out, std::string* w) {
  Lanes lanes;
  return blocksToLanes(blocks, opt, lanes, w) && encodeLanes(lanes, laneParams, 16, opt, out, w);
}

}  // namespace bcpackenc
