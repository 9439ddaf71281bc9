// Phone app tiles: plugin tiles appended to the story phone's app list.
#pragma once
#include <cstdint>

namespace flow {
constexpr uint64_t kUiNotice = 0x635B9DBEC306DF1Dull;
constexpr uint32_t kLastStandardTile = 0xA4FEB6F7u;
constexpr int kMaxTiles = 6;

struct AppListInfo {
  uint64_t list, items, lastRecord, elementType;
  uint32_t count, capacity, lastAppId;
  bool hasRegistered;
};

void clearPhoneApps();
bool readAppList(uint64_t list, AppListInfo& out);
// The native watcher of the UI notice native.
void onUiNotice(uint64_t nativeId, const uint64_t* args, int32_t argCount, uint64_t* results);
// The flow tick's step: hands a list that gained tiles back to the game.
void handPhoneList();
// The flow tick's step before it: takes the watcher for tiles added while the
// plugins loaded at the start.
void watchForTiles();
// Tests: notices counted while no list was seen; the remembered slot.
uint32_t noticeCount();
uint64_t listSlot();
}  // namespace flow
