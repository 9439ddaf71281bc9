// The console's native-call language: tokens, value readers, argument
// words, value formatting and native signatures (free of Windows).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "natives.h"

namespace console {
using Tokens = std::vector<std::string>;
// Reads a special token ($n, &n, me, veh, here, ...) for a type letter into
// two words.
using SpecialReader = std::function<bool(const std::string& token, char letter, uint64_t out[2])>;
// Reads a NUL-terminated printable text at an address (see readCString).
using TextReader = bool (*)(uint64_t address, char* buffer, uint64_t size);

Tokens tokenize(const std::string& line);
// The line after its first count tokens, as written (blanks, brackets and
// commas kept), without blanks at its ends and without double quotes.
std::string restAfter(const std::string& line, size_t count);
bool parseInt(const std::string& token, uint64_t& out);
bool parseFloat(const std::string& token, float& out);
bool parseBool(const std::string& token, uint64_t& out);
uint32_t textHash(const std::string& text);
std::string upper(const std::string& text);
bool isQuoted(const std::string& token);
const char* typeName(char letter);
// Argument or result words a letter takes: 2 for e and v, else 1.
int letterWords(char letter);

bool parseArgs(const char* letters, const Tokens& tokens, size_t first, const SpecialReader& reader,
               std::vector<uint64_t>& words, std::string& error);

std::string formatAnyWith(uint64_t value, TextReader reader);
std::string formatValuesWith(const char* letters, const uint64_t* words, int count, TextReader reader);
std::string nativeSignature(const NativeInfo* row);

// A command-file line "wait N": its milliseconds.
bool waitLine(const Tokens& tokens, uint64_t& ms);

// Copies text into buffer (size bytes), cut back to a character boundary,
// always NUL-terminated; nothing for a null buffer or size <= 0.
void copyUtf8(char* buffer, int size, const char* text);
}  // namespace console
