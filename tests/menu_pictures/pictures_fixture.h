// The picture tests' ground: a fixture store of solid pictures under a game
// folder, the model catalogue's vehicles, the hook's two texture calls
// recorded, a clock the tests move, and waits for an entry's state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/card.h"
#include "vehicles/vpreview.h"

namespace picfx {

struct Picture {
  std::string model;
  uint32_t width, height;
  unsigned format = 98;  // 28: a format the reader refuses
};
// Writes the store of these pictures (keyed by their picture names) to
// folder\data\ttdb\ui\ttdb_ui.ttpf; the decoded pixels of each, in order.
std::vector<std::vector<uint32_t>> writeStore(const std::wstring& folder, const std::vector<Picture>& pictures);
// A fresh folder under the temporary folder.
std::wstring freshFolder(const wchar_t* name);
bool writeFile(const std::wstring& path, const std::string& bytes);
// vehicles.txt lines into the catalogue.
void loadVehicles(const std::string& lines);
std::string keyOf(const std::string& model);

// The texture calls: ids from 100 on; every call recorded.
struct Upload {
  bool created;
  int texture;
  uint32_t firstPixel;
};
std::vector<Upload> uploads();
void useRecordingCalls();

extern double clock;  // seconds, the searches' clock
double now();

ui::Card card(const std::string& model, bool* drawn = nullptr);
// Polls until the model's entry is in the state (5 s at most).
bool waitFor(const std::string& model, vpreview::State state);
int logCount(const std::string& text);

}  // namespace picfx
