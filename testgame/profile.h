// The stand-in's training heap, criminal profiles, relationship record and
// police records of a chase, with the natives that read and write them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct NativeContext;

namespace tgprofile {
bool native(uint64_t id, NativeContext* ctx);
// "story KEY VALUE" settings: profile-player jason|lucia|other,
// profile-training 1 (the heap laid out for the game image), profile-relation
// 1 (the record behind the image's pointer), profile-chase L1,L2,... (one
// police record per heat level). 1 taken, -1 bad value, 0 not ours.
int configure(const std::string& key, const std::string& value);
// Sees the wanted-level natives before the world answers them (never takes
// a call): with profile-held-crime N set, a cleared wanted level comes back at
// N (under the cap) while a police record of the chase still searches and the
// level is not held at 0.
bool observe(uint64_t id, NativeContext* ctx);
void reset();
void dump(FILE* f);

// The character the player plays: 0 Jason, 1 Lucia, -1 another.
void setPlayer(int slot);

// Training: the heap (a private read-write allocation) with one table of
// Jason's and Lucia's records and blocks; its start and size at base +
// 0xABCE178 and base + 0xABCE1B0, the marker base + 0xABC4750.
struct Block {
  uint32_t hash;
  int32_t tier;
  uint32_t bodyBase;
  uint8_t unused[8];
  int32_t strength[3], cardio[3], focus[2];
  uint8_t tail[4];
};
static_assert(sizeof(Block) == 56, "training block");
// Lays the heap out (size bytes, at least 64 KB) and publishes its bounds.
void placeTraining(uintptr_t base, uint32_t size = 0x40000);
// The heap's start and size.
uintptr_t heapStart();
uint32_t heapSize();
// The slot's block (0 Jason, 1 Lucia).
Block* block(int slot);
// Switches: a second table holding another valid block of the slot; the
// slot's block out of range; the heap moved to a new allocation (another
// save) with the blocks' values kept.
void addSecondBlock(int slot);
void dropSecondBlock();
void moveHeap();
// The persistent-character attributes (29 muscle, 30 max health, 31 max
// stamina, 14 weight) of a slot, and the stat system's int of slot and stat.
int32_t& attributeOf(int slot, int attribute);
int64_t& statOf(int slot, int stat);
int statSets();

// Criminal profile per character hash: condition, score and profile code
// (code -1: the game's code from the score bands).
struct Profile {
  int32_t condition;
  float score;
  int32_t code;
};
Profile& profileOf(int character);

// Relationship: the record behind base + 0xA94B7A8.
struct Relation {
  int32_t upper, lower;
  uint8_t flag;
  float value;
  int32_t grade;
};
void placeRelation(uintptr_t base);
Relation& relation();
// Another record (another save): the pointer moves to a fresh copy.
void swapRelation();
uintptr_t relationRecord();
// The game moves the value; the pointer set to 0 (no record).
void setRelationValue(float v);
void clearRelationPointer();

// Heat: one 216-byte police record per level given, in memory below 8 GB.
void startChase(const int* levels, int n);
uintptr_t policeRecord(int i);
// The search ends: the records' type words become 0.
void endSearch();
}  // namespace tgprofile
