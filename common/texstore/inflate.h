// The store's own zlib decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace texstore {

struct HuffmanTable {
  uint16_t count[16];
  uint16_t symbols[288];
  uint16_t fast[1024];  // (length << 9) | symbol for codes of at most 10 bits, 0 otherwise
};

struct BitReader {
  const uint8_t* in;
  size_t length;
  size_t pos;
  uint64_t bits;
  unsigned count;
};

bool buildHuffman(HuffmanTable* table, const uint8_t* lengths, unsigned n);
int decodeHuffman(BitReader* br, const HuffmanTable* table);
bool inflate(const uint8_t* in, size_t inLength, uint8_t* out, size_t outSize, std::string* error);

}  // namespace texstore
