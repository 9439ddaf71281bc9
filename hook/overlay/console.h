// The developer console: its script and window, the command runner, the
// native-call language, its log and command file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "consolelang.h"

namespace console {
constexpr uint32_t kDefault = 0x2EE6D6FF, kQuiet = 0x9AA0B4FF, kData = 0xE8EAF2FF, kError = 0xFF6B6BFF,
                   kAccent = 0xFF3E9AFF, kPanel = 0x0B0E14F0, kInputBar = 0x05070BFF;

struct ConsoleLine {
  std::string text;
  uint32_t colour;
};
struct CapturedLine {
  std::string text;
  bool error;
};
struct ConsoleResult {
  std::string letters;
  uint64_t words[10];
};

// ---- script, window and input (consolewin.cpp); game thread only unless said ----
void registerScript();
void scriptMain();
bool isOpen();
void toggle();
void keyDown(uint32_t vk);
void handleKey(uint32_t vk);
void print(const std::string& text);
void printColored(const std::string& text, uint32_t colour);
void draw();
void updateCompletion();
void acceptCompletion(const std::string& text);
void paste();
// Empties the output lines (clear).
void clearOutput();
// Key state that no game-input block touches. Any thread.
bool realDown(uint32_t vk);
// The layout keyToText and the console's typing use: ToUnicode, and
// MapVirtualKeyW's MAPVK_VK_TO_CHAR (null: the system's own). Tests give a
// layout of their own; a dead key waiting in the console's line is dropped.
using KeyToUnicode = int(__stdcall*)(unsigned vk, unsigned scan, const unsigned char* state, wchar_t* units,
                                     int count, unsigned flags);
using KeyToChar = unsigned(__stdcall*)(unsigned vk);
void setKeyLayout(KeyToUnicode unicode, KeyToChar character);
// The key state keys type with: Shift, Ctrl and Alt as held, Caps Lock as
// the game window's thread has it. Any thread.
void keyState(uint8_t state[256]);

// What the window holds (tests and the command runner).
const std::vector<ConsoleLine>& outputLines();
const std::vector<std::string>& history();
const std::string& editLine();
uint64_t cursor();
int32_t scroll();
const std::vector<const NativeInfo*>& completion();
size_t pendingCount();

// ---- command runner (consolerun.cpp) ----
void run(const std::string& line);
std::vector<CapturedLine> runCaptured(const std::string& line);
void printHelp();
// line: the whole line; install and uninstall take its rest as written.
void rpfmodCommand(const Tokens& tokens, const std::string& line);
void jobStarted(int32_t id);
void printLastLines(const std::string& text, uint32_t colour, uint64_t count);
// Set while runCaptured runs (consolewin.cpp).
void setCapture(std::vector<CapturedLine>* capture);

// ---- native calls (consolecall.cpp) ----
bool specialArg(const std::string& token, char letter, uint64_t out[2]);
void callNative(uint64_t id, const char* name, const char* params, const char* returns, const Tokens& tokens,
                size_t first);
void rememberResult(const char* returns, const uint64_t* words, int count);
std::string formatValues(const char* letters, const uint64_t* words, int count);
std::string formatAny(uint64_t value);
bool readCString(uint64_t address, char* buffer, uint64_t size);
uint64_t nativeIdByName(const char* name);
const std::vector<ConsoleResult>& results();
// Out-buffer n (0..7) of kOutBufferSize bytes; null when they could not be made.
constexpr size_t kOutBufferSize = 4096;
uint8_t* outBuffer(int n);

// ---- memory, pins, task types and spawns (consolemem.cpp) ----
void peek(const Tokens& tokens);
void pin(const Tokens& tokens);
void unpin(const Tokens& tokens);
void taskTypes(const Tokens& tokens);
void spawnCommand(const Tokens& tokens);
// A committed, readable page holds address (0x10000..0x7FFFFFFEFFFF).
bool readable(uint64_t address);
// Copies length bytes behind a fault guard when the first and last byte are
// readable; false for length 0 or a fault.
bool readMemory(uint64_t address, void* out, uint64_t length);

// ---- log and command file (consolelog.cpp) ----
void appendLog(const std::string& text);
void pollRunFile();
void queueRunLine(std::string& piece);
}  // namespace console
