// Which emulation layer hosts the game, from the executable's name and the
// files beside it; and the note about the trainer that shares the menu's combo.
#pragma once

#include <string>

namespace ui {

// Kinds: 0 none of the others, 1 darner, 2 the larp family, 3 Vodka, 4 SHADDER.
struct LayerInfo {
  int kind = 0;
  bool miniXs = false;
  bool bandaid = false;
  bool vrel = false;
  bool larpMoreBetter = false;
  bool vodkaRdna = false;
};

// Worked out once, on first use.
const LayerInfo& layer();
int layerKind();
std::string layerName();
bool isMiniXsLarp();
bool isBandaidLarp();
bool isVrelLarp();
bool isLarpMoreBetter();
bool isVodkaRdna();

// The rules over an executable's folder (with its separator) and file name.
LayerInfo detectLayer(const std::wstring& folder, const std::wstring& file);
std::string layerNameOf(const LayerInfo& info);
// Tests: this layer in place of the detected one (null: the detected one).
void useLayer(const LayerInfo* info);
// Changes whenever useLayer does; keys cached over the layer compare it.
unsigned layerGeneration();

// Once every 5 s until Brovinmark.dll is seen, then never again this run.
void brovinmarkNote(double now);
void resetBrovinmarkNote();

}  // namespace ui
