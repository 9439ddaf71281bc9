// The stand-in's story side: the script machine, creation tasks, entities and
// blips behind their natives, their scenario settings and dump lines.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testgame/context.h"

namespace story {
using Setting = std::pair<std::wstring, std::wstring>;
// Scenario "story KEY VALUE" lines; false with a message on a bad one.
bool configure(const std::vector<Setting>& settings, std::wstring* error);
// Before any library loads.
void start();
// At the start of a script thread (its TLS block).
void attachThread(int32_t id);
// At the start of frame f, before the script threads run it.
void frame(int64_t f);
// True when the native is one of the story's (its results are set).
bool native(uint64_t id, NativeContext* ctx);
void dump(FILE* f);
// More story natives (the flow world's), asked before the others.
void addNatives(bool (*natives)(uint64_t id, NativeContext* ctx));
// A part of the world outside this library (the game image's own, such as the
// mod kits): its natives after the vehicles', settings, frames and dump.
struct Part {
  bool (*native)(uint64_t id, NativeContext* ctx);
  int (*configure)(const std::string& key, const std::string& value);  // 1 taken, -1 bad, 0 not its
  void (*frame)(int64_t f);
  void (*dump)(FILE* f);
};
void addPart(const Part& part);
}  // namespace story
