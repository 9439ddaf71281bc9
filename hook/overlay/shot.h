// The overlay shot: the painted picture saved as TorvOverlay.png.
#pragma once
#include <windows.h>
#include <wincodec.h>

#include <cstdint>

namespace overlay {
// Logs the outcome; returns whether the file was written.
bool saveShot(IWICImagingFactory* wic, const uint32_t* pixels, int width, int height, long boxX, long boxY);
}  // namespace overlay
