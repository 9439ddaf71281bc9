// Vehicle picture cards: the game's own small picture of the selected
// vehicle, read from the game's UI texture store on a loader thread and handed
// to the hook as a texture; and the search for that store's file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/card.h"

namespace vpreview {

enum class State { New = 0, Queued = 1, Ready = 2, NoPicture = 3, Failed = 4 };
struct Entry {
  State state = State::New;
  int slot = -1;  // the texture slot holding the picture
  std::string message;  // why the picture failed
};
struct TextureSlot {
  int texture = -1;  // the hook's texture, -1 until made
  std::string model;  // empty: free
  uint64_t lastUse = 0;
};
constexpr size_t kQueueMost = 8;
constexpr size_t kSlotCount = 24;

// The card provider for rows of kind "vehicle".
void registerCardProvider();
// Fills the card of a "vehicle" key (the model key in hex, then "|" and more);
// false: no card. Never waits: a pending card or a note until the picture is in.
bool provideCard(const std::string& key, ui::Card& card);
void startLoader();
// Asks the loader to end (it is not waited for); no loader starts again.
void shutdown();
// settings.ini's picture_previews.
bool* previewsFlag();
// The model's picture in the store.
std::string vehiclePictureName(const std::string& model);

// Finding the store (on the loader thread): its path, or empty; where tells
// how it was found, or what was searched.
std::wstring findPictureStore(std::string* where);
std::wstring ttpfCandidatePath(const std::wstring& folder);
void listGameOpenFiles(std::vector<std::wstring>& candidates, int* count);
void listMappedFiles(std::vector<std::wstring>& candidates, int* count);
void addCandidateFolder(const std::wstring& path, std::vector<std::wstring>& candidates);
std::wstring tryCandidates(const std::vector<std::wstring>& candidates, std::string* where, const char* whereText);
std::wstring jsonStringValue(const std::string& json, const std::string& key);

// Tests: the state under the lock, the clock of the searches (null:
// util::now), the hook's texture calls (both null: a hook that lacks them),
// and whether the loader runs.
Entry entryOf(const std::string& model);
TextureSlot slotAt(size_t index);
std::vector<std::string> queued();
std::string statusText();
bool loaderRunning();
// While held, the loader takes no request from the queue.
void holdLoader(bool held);
// How long an idle loader waits before it ends (20 s).
void useIdleTimeout(int milliseconds);
void useClock(double (*clock)());
using TextureFromPixels = int (*)(const unsigned int*, int, int);
using TexturePixels = int (*)(int, const unsigned int*, int, int);
void useTextureCalls(TextureFromPixels create, TexturePixels set);

}  // namespace vpreview
