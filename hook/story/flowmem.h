// Typed reads and writes of game memory and the type helpers of the script
// machine, for the story flow services.
#pragma once
#include <cstdint>
#include <string>

#include "spawn.h"

namespace flow {
uint8_t readU8(uint64_t address);
uint32_t readU32(uint64_t address);
uint64_t readU64(uint64_t address);
bool writeGuarded(uint64_t address, const void* data, uint64_t length);
uint64_t typeRecord(uint64_t module, uint32_t token);
bool isType(uint64_t object, uint64_t record);
std::string typeText(uint64_t object);
uint64_t moduleByHash(uint64_t program, uint32_t hash);
// Every heap word to visit(capture, address, word with its top byte masked).
void scanHeaps(spawn::HeapVisitor visit, void* capture);
}  // namespace flow
