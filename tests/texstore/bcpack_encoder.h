// Test-side BCPack encoder: BC7 blocks to lane symbols, lanes to the interleaved byte stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bcpackenc {

struct Options {
  uint32_t seed = 1;
  bool randomRefs = true;        // reference distances picked at random among usable ones
  unsigned segmentSymbols = 0;   // flush a lane's rANS stream after this many symbols (0: never)
  unsigned fragmentBytes = 0;    // split a segment's bytes into fragments of at most this (0: largest)
  bool uniformOnly = false;      // only shape 0 models
};

// Lane parameters of the format.
extern const uint8_t laneParams[16];

// One lane's symbols in decoding order; lanes[k] for k = 0..15.
using Lanes = std::vector<std::vector<uint16_t>>;

bool blocksToLanes(const std::vector<uint8_t>& blocks, const Options& opt, Lanes& lanes, std::string* why);
bool encodeLanes(const Lanes& lanes, const uint8_t* params, unsigned laneCount, const Options& opt,
                 std::vector<uint8_t>& out, std::string* why);
bool encode(const std::vector<uint8_t>& blocks, const Options& opt, std::vector<uint8_t>& out, std::string* why);

// One lane's own bytes (fragment headers, lengths, rANS data), before interleaving.
bool encodeLane(const std::vector<uint16_t>& symbols, unsigned p, const Options& opt, std::vector<uint8_t>& out,
                std::string* why);

}  // namespace bcpackenc
