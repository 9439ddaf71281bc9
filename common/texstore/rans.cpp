/*
 * Decodes a BCPack stream by stepping up to 16 rANS lanes cycle by cycle over one shared input.
 * Which lane gets the next byte depends on the simulated timing, so the order of steps inside a
 * cycle is part of the format. Each lane reads a fragment header and length, picks a frequency
 * model, then decodes symbols into its own stretch of the output. The model table is built once
 * and shared read-only, while all changing state sits in the Lane records and the bit masks of
 * runLanes.
 */
#include "common/texstore/rans.h"

#include <cstdio>

#include "common/texstore/store.h"

namespace texstore {

namespace {

// Freq[0] of alphabet class 0 for shapes 0..15; Freq[1] is the rest of 65536.
constexpr uint32_t class0Freq0[16] = {32768, 38761, 44484, 49818, 54623, 58721, 61911, 64036,
                                      65121, 65477, 65534, 65535, 65535, 65535, 65535, 65535};

// Alphabet class 7, shapes 0..15, buckets 0..8.
constexpr uint32_t class7Freq[16][9] = {
    {256, 256, 256, 256, 256, 256, 256, 256, 256},
    {362, 360, 359, 356, 350, 338, 316, 275, 209},
    {492, 488, 486, 476, 460, 429, 374, 284, 164},
    {653, 647, 638, 622, 589, 529, 426, 280, 123},
    {853, 843, 828, 796, 739, 636, 473, 264, 85},
    {1108, 1090, 1063, 1011, 914, 748, 504, 234, 53},
    {1442, 1410, 1364, 1277, 1120, 860, 514, 189, 28},
    {1895, 1841, 1760, 1614, 1356, 961, 488, 132, 12},
    {2538, 2442, 2300, 2045, 1618, 1021, 414, 76, 3},
    {3497, 3311, 3050, 2591, 1875, 996, 292, 29, 1},
    {5008, 4626, 4109, 3247, 2041, 826, 149, 4, 1},
    {7575, 6701, 5582, 3892, 1918, 494, 34, 1, 1},
    {12397, 10051, 7380, 4020, 1245, 129, 1, 1, 1},
    {22767, 14857, 8012, 2432, 240, 1, 1, 1, 1},
    {47343, 13141, 2332, 35, 1, 1, 1, 1, 1},
    {65281, 1, 1, 1, 1, 1, 1, 1, 1},
};

// Bucket 0 holds the value 0, and bucket i holds the 2^(i-1) values starting at 2^(i-1), so bucket
// 3 covers 4 to 7.
inline uint32_t bucketCount(unsigned i) { return i == 0 ? 1 : 1u << (i - 1); }
inline uint32_t bucketStart(unsigned i) { return i == 0 ? 0 : 1u << (i - 1); }

// The weights of a usable row, each frequency times its bucket's value count, must add up to
// 65536, because a slot is 16 bits. Rows with neither a rule nor a table keep known false and zero
// frequencies.
struct ModelTable {
  RansModel rows[9][16];
  ModelTable() {
    for (unsigned a = 0; a < 9; ++a) {
      for (unsigned s = 0; s < 16; ++s) {
        RansModel& m = rows[a][s];
        m = {};
        m.buckets = static_cast<uint8_t>(a + 2);
        if (s == 0) {
          // Gives every value the same weight: class 7 has 256 values of frequency 256.
          for (unsigned i = 0; i < m.buckets; ++i) m.freq[i] = 1u << (15 - a);
          m.known = true;
        } else if (s == 15) {
          // The other buckets hold (2 << a) - 1 values of weight 1, and value 0 takes the rest:
          // 65281 for class 7.
          m.freq[0] = 65536 - ((2u << a) - 1);
          for (unsigned i = 1; i < m.buckets; ++i) m.freq[i] = 1;
          m.known = true;
        } else if (a == 0) {
          m.freq[0] = class0Freq0[s];
          m.freq[1] = 65536 - class0Freq0[s];
          m.known = true;
        } else if (a == 7) {
          for (unsigned i = 0; i < 9; ++i) m.freq[i] = class7Freq[s][i];
          m.known = true;
        }
        m.base[0] = 0;
        for (unsigned i = 0; i < m.buckets; ++i) m.base[i + 1] = m.base[i] + m.freq[i] * bucketCount(i);
      }
    }
  }
};

// Built on the first call; C++ makes the initialisation of a local static thread-safe.
const ModelTable& models() {
  static const ModelTable table;
  return table;
}

inline bool legalFinal(uint32_t x) { return x == 0x100 || x == 0x10000 || x == 0x1000000; }

}  // namespace

const RansModel& ransModel(unsigned a, unsigned s) { return models().rows[a][s]; }

// Refusing unknown rows here matters, since ransStep would divide by their zero frequency.
bool selectModel(Lane& lane, unsigned a, unsigned s, std::string* error) {
  const RansModel& m = ransModel(a, s);
  if (!m.known) {
    // The format's row exists but its values are not held here.
    char text[80];
    std::snprintf(text, sizeof text, "BCPack: frequency row of alphabet %u shape %u is not known", a, s);
    return setError(error, text);
  }
  lane.model = &m;
  return true;
}

// Performs at most one refill and one symbol. The return value is the state after the refill but
// before decoding, which the caller uses to tell whether a fragment has run dry.
uint32_t ransStep(Lane& lane, bool refill, uint16_t* symbols) {
  if (refill) {
    lane.x = (lane.x << 8) | lane.byte;
    lane.byteReady = false;
    lane.fragBytes -= 1;
  }
  const uint32_t y = lane.x;
  if (lane.x > 0x1000000 && lane.symbolsLeft > 0) {
    lane.produced = true;
    const RansModel& m = *lane.model;
    const uint32_t slot = lane.x & 0xFFFF;
    // Searches down from the top bucket; base[0] is 0, so the loop always ends.
    unsigned i = m.buckets - 1;
    while (m.base[i] > slot) --i;
    const uint32_t f = m.freq[i];
    const uint32_t c = bucketStart(i) + (slot - m.base[i]) / f;
    symbols[lane.outPos++] = static_cast<uint16_t>(c);
    lane.symbolsLeft -= 1;
    const uint32_t g = m.base[i] + (c - bucketStart(i)) * f;
    // The value whose interval starts at slot 0 scales by f - 1. With f 32768, state 0x1020005
    // becomes 258 * 32767 + 4 = 8453890, where the usual formula would give 8454149.
    if (g == 0)
      lane.x = (lane.x >> 16) * (f - 1) + slot - 1;
    else
      lane.x = (lane.x >> 16) * f + slot - g;
  } else {
    lane.produced = false;
  }
  return y;
}

bool runLanes(const uint8_t* input, size_t inputLength, const uint8_t* laneParams, unsigned laneCount,
              uint32_t n, std::vector<uint16_t>& symbols, size_t* consumed, std::string* error) {
  if (laneCount < 1 || laneCount > 16 || n < 1 || n > 0x7FFFFFFF) return setError(error, "BCPack: bad lane setup");
  if (inputLength == 0) return setError(error, "BCPack: empty chunk");

  // Lane k writes from k * n on, so with n 100 lane 2 starts at 200.
  symbols.assign(static_cast<size_t>(laneCount) * n, 0);
  uint16_t* out = symbols.data();
  Lane lanes[16] = {};
  for (unsigned k = 0; k < laneCount; ++k) {
    lanes[k].start = true;
    lanes[k].outPos = static_cast<uint64_t>(k) * n;
    lanes[k].p = laneParams[k];
    lanes[k].model = &ransModel(0, 0);
  }
  uint32_t active = (1u << laneCount) - 1;
  uint32_t want = 0, produced = 0, turned = 0;
  size_t pos = 0;
  uint64_t cycle = 0, lastProgress = 0;
  int64_t phaseSum = 0;
  const uint64_t limit = (static_cast<uint64_t>(laneCount) * n + inputLength) * 64 + 1000;

  for (;;) {
    const size_t startPos = pos;
    const int64_t startPhaseSum = phaseSum;
    // A lane that has had its turn this round and has another symbol waiting is held, and takes no
    // byte, until the other active lanes have had theirs.
    const uint32_t held = produced & turned;
    uint32_t eligible = want & ~held;
    const size_t end = inputLength - pos < 8 ? inputLength : pos + 8;
    // At most 8 bytes are handed out per cycle, one per lane, lowest lane first. A lane that asked
    // and got none stays blocked and asks again.
    for (unsigned k = 0; k < laneCount && pos < end; ++k) {
      const uint32_t bit = 1u << k;
      if (eligible & bit) {
        lanes[k].byte = input[pos++];
        lanes[k].byteReady = true;
        eligible &= ~bit;
      }
    }
    const uint32_t blocked = eligible | held;
    const uint32_t newTurns = produced & ~blocked;
    turned |= newTurns;
    want &= blocked;
    produced &= blocked;

    for (unsigned k = 0; k < laneCount; ++k) {
      const uint32_t bit = 1u << k;
      if (!(active & bit) || (blocked & bit)) continue;
      Lane& l = lanes[k];
      const unsigned oldPhase = l.phase;
      switch (l.phase) {
        case 0:
          l.produced = false;
          if (l.start) {
            l.start = false;
            l.phase = 1;
            l.symbolsLeft = n;
            l.x = 0;
          }
          break;
        case 1:
          l.produced = false;
          if (l.byteReady) {
            const uint8_t h = l.byte;
            l.byteReady = false;
            l.fragBytes = 0;
            l.shape = h & 0x0F;
            l.flush = (h >> 4) & 1;
            l.twoByteLength = (h >> 5) & 1;
            // The header's top two bits are subtracted from the lane parameter modulo 16. With p
            // 7, header 0x93 means class 5, shape 3, flush set and a one-byte length.
            unsigned a = (l.p - (h >> 6)) & 0x0F;
            if (a > 9) a = 9;
            l.alphabetClass = static_cast<uint8_t>(a);
            l.phase = 2;
            if (a > 8) return setError(error, "BCPack: fragment header selects a bad alphabet");
          }
          break;
        case 2:
          l.produced = false;
          if (l.byteReady) {
            l.byteReady = false;
            if (!selectModel(l, l.alphabetClass, l.shape, error)) return false;
            if (l.twoByteLength) {
              l.fragBytes = l.byte;
              l.phase = 3;
            } else {
              l.fragBytes = l.byte + 1u;
              l.phase = 4;
            }
          }
          break;
        case 3:
          l.produced = false;
          if (l.byteReady) {
            l.byteReady = false;
            // The low byte came first. Low 0x10 and high 0x02 give 512 + 16 + 257 = 785; one-byte
            // lengths cover 1 to 256, so the two forms do not overlap.
            l.fragBytes = (l.byte * 256u + (l.fragBytes & 0xFF)) + 257;
            l.phase = 4;
          }
          break;
        case 4: {
          // Refilling only below 0x1000000 keeps the 8-bit shift within 32 bits. A byte fetched
          // early waits in the lane until then.
          const bool r = l.x < 0x1000000;
          const uint32_t y = ransStep(l, r, out);
          if (l.produced) produced |= bit;
          if (l.fragBytes != 0) {
            if (r) want |= bit;
            continue;
          }
          if (l.symbolsLeft == 0) {
            l.finished = true;
            l.phase = 0;
            l.finalState = l.x;
          } else if (y != 0x1000000) {
            l.phase = 5;
          } else {
            l.phase = 1;
            if (l.flush) l.x = 0;
          }
          break;
        }
        // The fragment's bytes are used up, so symbols are drained without refilling until the
        // state is 0x1000000 or less. Without flush the remaining state carries into the next
        // fragment.
        case 5: {
          const uint32_t y = ransStep(l, false, out);
          if (l.produced) produced |= bit;
          if (y > 0x1000000) continue;
          if (l.flush && !legalFinal(y)) return setError(error, "BCPack: lane ended in an illegal rANS state");
          if (l.symbolsLeft == 0) {
            l.finished = true;
            l.phase = 0;
            l.finalState = l.x;
          } else {
            l.phase = 1;
            if (l.flush) l.x = 0;
          }
          break;
        }
      }
      phaseSum += static_cast<int64_t>(l.phase) - static_cast<int64_t>(oldPhase);
      // A lane that produced its last symbol in this step stays active, so that the symbol still
      // gets its turn.
      if (l.finished && !l.produced) active &= ~bit;
      if (!l.byteReady && (l.phase == 1 || l.phase == 2 || l.phase == 3 || (l.phase == 4 && l.fragBytes != 0)))
        want |= bit;
    }

    // Once every active lane has had a turn, a new round starts and held lanes may go on.
    if ((active & turned) == active) turned = 0;
    ++cycle;
    if (active == 0) {
      for (unsigned k = 0; k < laneCount; ++k)
        if (!legalFinal(lanes[k].finalState)) return setError(error, "BCPack: lane ended in an illegal rANS state");
      *consumed = pos;
      return true;
    }
    const bool progress = cycle == 1 || pos != startPos || newTurns != 0 || phaseSum != startPhaseSum;
    if (progress) {
      // Bytes taken, turns granted or a changed phase sum count as progress. Truncated input
      // leaves lanes waiting for bytes, which ends here after more than 64 idle cycles.
      lastProgress = cycle;
    } else if (cycle - lastProgress > 64) {
      return setError(error, "BCPack: stream stalled (truncated or not BCPack)");
    }
    if (cycle >= limit) return setError(error, "BCPack: cycle limit reached");
  }
}

}  // namespace texstore
