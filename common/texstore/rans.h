// BCPack's interleaved rANS lanes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace texstore {

// Bucket frequencies of one symbol model (alphabet class a, shape s): buckets 0..a+1.
struct RansModel {
  bool known;
  uint8_t buckets;      // a + 2
  uint32_t freq[10];
  uint32_t base[11];
};

// The model table: rows the format fixes and we hold; others are marked unknown.
const RansModel& ransModel(unsigned a, unsigned s);

struct Lane {
  uint32_t x;
  uint32_t fragBytes;
  uint32_t symbolsLeft;
  uint32_t finalState;
  uint64_t outPos;
  const RansModel* model;
  uint8_t phase;
  uint8_t byte;
  bool byteReady;
  uint8_t p;
  uint8_t shape;
  uint8_t alphabetClass;
  bool twoByteLength;
  bool flush;
  bool produced;
  bool finished;
  bool start;
};

uint32_t ransStep(Lane& lane, bool refill, uint16_t* symbols);
bool selectModel(Lane& lane, unsigned a, unsigned s, std::string* error);
bool runLanes(const uint8_t* input, size_t inputLength, const uint8_t* laneParams, unsigned laneCount,
              uint32_t symbolsPerLane, std::vector<uint16_t>& symbols, size_t* consumed, std::string* error);

}  // namespace texstore
