// The record of the story character the player left (kept in state.ini across
// reloads and restarts), and which story character a ped or a model is.
// Script thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace game {

constexpr uint32_t kJasonId = 0x072B3FF4u, kLuciaId = 0xD058819Fu;
constexpr uint64_t kJasonModel = 0xFBF1DAE41545B75Dull, kLuciaModel = 0x6B13B6B43F959856ull;

struct StoryModel {
  uint32_t character;
  uint64_t model;
};

struct SpotKeep {
  Entity ped;
  float spot[4] = {};
  float heading = 0;
  double until = 0;
};

struct StoryState {
  bool away = false;
  bool borrowed = false;
  Entity originalPed;
  uint32_t originalCharacter = 0;
  int busy = 0;
  double settleUntil = 0;
  Entity standIn;
  SpotKeep spotKeep;
  int swappedFrom = -1;
  std::vector<StoryModel> learnedModels;
  std::vector<uint64_t> becameModels;
  std::vector<StoryModel> refusedModels;
  bool loaded = false;
  bool unsavedTold = false;  // a failed write of state.ini was logged and shown
};

StoryState& storyState();
// Tests: the record and the body-state cache back to a fresh copy's.
void resetStoryState();

void loadStoryState();
void saveStoryState();
Entity storyCharacterPed();
uint32_t originalCharacterId();
int swappedFrom();
int leadCharacter();

// Identity: 1 Jason, 0 Lucia, -1 neither.
int storyCharacter();
int storyCharacterOfPed(const Entity& ped);
int storyCharacterOfModel(uint64_t model);
uint32_t pedCharacterId(const Entity& ped);
Entity characterPed(uint32_t id);
Entity characterPedOrCreate(uint32_t id);
bool storyCharactersKnown();
// 1 theirs, 0 not, -1 not checked yet.
int modelIsTheirs(uint32_t id, uint64_t model);
// 0 on the story character, 1 in another body, 2 a model not checked yet, 3 cannot tell now.
int bodyState();
bool isAway();
bool isInOtherBody();
void learnStoryModel(uint32_t id, uint64_t model);
void noteBecameModel(uint64_t model);

// "Jason", "Lucia", or "0x%08X" of another id (not translated).
std::string storyNameOf(uint32_t id);
uint32_t characterIdOf(int index);

}  // namespace game
