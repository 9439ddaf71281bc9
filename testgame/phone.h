// The stand-in's phone: its app list in young space, built tile by tile by a
// UI script that calls the UI notice native, and what the phone shows.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct NativeContext;

namespace phone {
using Notice = void (*)(NativeContext*);
// A "story KEY VALUE" setting: 1 taken, 0 not one of these, -1 bad value.
int configure(const std::wstring& key, const std::wstring& value);
// After the script machine started.
void start();
// Opens the phone now: the UI script builds a new list from its next frame on,
// and the player's ped runs the phone task until the phone is put away.
void open();
void putAway();
bool isUp();
// Frame f of script thread id (on that thread); notices go to handler.
void scriptFrame(int32_t id, int64_t f, Notice handler);
// The UI script's work of one frame (tests call it directly).
void uiFrame(Notice handler);
bool native(uint64_t id, NativeContext* ctx);
// The app ids of the list the phone holds now, and of the list last shown.
std::vector<uint32_t> listIds();
std::vector<uint32_t> shownIds();
uint64_t slotAddress();
void dump(FILE* f);
}  // namespace phone
