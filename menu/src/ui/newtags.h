// NEW tags: what counts as new in this release, the seen set with its
// settings text, and the cached answers the drawing asks for.
#pragma once

#include <cstdint>
#include <string>

#include "ui/drawsettings.h"

namespace ui {

// FNV-1a 32 over the bytes.
uint32_t fnv1a32(const std::string& text);

std::string release();
bool isNewVersion(const char* since);
void markSeen(uint32_t hash);
uint32_t pageNewHash(int32_t page);
uint32_t rowNewHash(int32_t page, int32_t row);
uint32_t patchSeenHash(int n);

bool isRowNew(int32_t page, int32_t row);
bool isPageNew(int32_t page);
bool pageHasNew(int32_t page);
int32_t newCount();
void markAllSeen();
std::string seenListText();
void loadSeenList(const std::string& text);
void updateSeenPatches();

// The seen-dirty flag (the UI tick saves the settings when it is set).
bool seenDirty();
void clearSeenDirty();
int32_t seenCounter();

// The tick's NEW work: resting on a new row marks it, a changed set is
// saved. Called once a frame after navigation.
void newTagsTick(double now);

// Everything back to the start (tests); the clock the caches read.
void resetNewTags();
void setNewTagsClock(double (*now)());

}  // namespace ui
