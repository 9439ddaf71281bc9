// Textures: the table, picture decoding (WIC), bitmaps and pixel caches.
#pragma once
#include <windows.h>
#include <d2d1.h>
#include <wincodec.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "softpaint.h"

namespace overlay {
constexpr int kMaxTextureSide = 8192;
constexpr size_t kTexturesWithData = 64;

using PixelBuffer = std::shared_ptr<const std::vector<uint32_t>>;
struct Pixels {
  PixelBuffer px;
  int w = 0, h = 0;
};

// The overlay paint counter: advanced once per painting.
uint64_t paintCounter();
void nextPaint();

// Decodes a texture's picture (file through WIC; a non-zero preview key from
// the game's texture store, boxed for previewIcon). False on any failure, for
// an empty picture and for one wider or higher than 8192.
bool decodePicture(IWICImagingFactory* wic, const std::wstring& name, uint64_t previewKey, bool previewIcon,
                   Pixels& out);
// WIC factory of the painter thread (null: pictures from files are off).
void setPainterImaging(IWICImagingFactory* wic);

// Painter thread: the Direct2D bitmap of a texture, or null.
ID2D1Bitmap* textureBitmap(ID2D1RenderTarget* rt, int id);
// Painter thread: pixels for an additive draw with Direct2D.
bool texturePixels(int id, Pixels& out);
// The count of setTexturePixels calls on a texture (0 for none or no texture).
uint32_t textureGeneration(int id);
// Painter thread: pixels from the software painter's cache.
bool softTexture(int id, Pixels& out);
// Painter thread, every turn: frees released textures, trims.
void textureHousekeeping();
// Stops the decode thread (before a plugin reload).
void stopDecoder();

// Tests: textures holding a bitmap or decoded pixels; a texture's state.
size_t texturesHoldingData();
struct TextureState {
  bool exists, failed, decoding, released, hasBitmap, hasDecoded, hasSource;
};
TextureState textureState(int id);
size_t decodeQueueSize();
}  // namespace overlay
