// The Spooner tests on the stand-in's game thread: the stand-in's world fresh
// per test, the Spooner back at its start, its pages registered, and the
// notices, calls and log lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/native.h"
#include "spawner/spooner.h"
#include "testgame/entities.h"
#include "world_natives.h"

namespace spoonerfx {
// The objects.txt every test starts with (the sample's lines).
extern const char* const kObjects;
// fn on the game thread (a frame or more).
void onGame(const std::function<void()>& fn, int limit = 2000);
// Runs the queued jobs to their end.
void runJobs();
// A stand-in setting ("--story KEY VALUE").
void set(const char* key, const char* value);
game::Entity me();
game::Entity car();  // the player's car, made and entered
// An entity of the stand-in's world, made there (not by the menu).
game::Entity make(entities::Kind kind, uint64_t model, float x, float y, float z, float heading = 0);
entities::State state(const game::Entity& e);
void edit(const game::Entity& e, const std::function<void(entities::State&)>& fn);
std::vector<std::string> notices();
bool hasNotice(const std::string& text);
int logLines(const std::string& text);
void writeData(const wchar_t* name, const std::string& text);
std::string readData(const wchar_t* name);
void removeData(const wchar_t* name);
// The stand-in's ground plane under x, y.
float plane(float x, float y);
float wordFloat(uint64_t w, bool high = false);
// The labels of a page built on the game thread.
std::vector<std::string> labels(int32_t page);
struct Fixture : ::testing::Test {
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
};
}  // namespace spoonerfx
