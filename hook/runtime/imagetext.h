// Game image recognition that needs no Windows: PDB names, the CodeView
// record, layer texts.
#pragma once
#include <cstddef>
#include <string>

#include "pe.h"

namespace image {
// Whether a PDB path names a game PDB (game_*_master.pdb, case-insensitive).
bool isGamePdbName(const char* path, size_t length);
// Whether the CodeView record of the image at base names a game PDB.
bool pdbIsGame(pe::ReadFn rd, void* ctx, uint64_t base);
// Whether a module base name starts with a layer's image-name prefix.
bool hasLayerPrefix(const std::wstring& name);
// The getLayerName text, from the executable's file name and the image name
// (empty when none was found).
std::string layerText(const std::string& exe, const std::string& imageName);
}  // namespace image
