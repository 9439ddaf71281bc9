// Helpers for the overlay's Windows tests: captured log, folders, pictures.
#pragma once
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drawlist.h"

namespace testkit {
std::vector<std::string> logLines();
void clearLog();
// Lines containing part.
int logCount(const std::string& part);
// A fresh folder under the temporary folder; also the hook folder.
std::wstring freshDir(const wchar_t* name);
std::string narrow(const std::wstring& w);

IWICImagingFactory* wic();
// Writes a picture (PNG or JPEG container) of premultiplied 0xAARRGGBB words.
bool writePicture(const std::wstring& path, const GUID& container, int w, int h,
                  const std::function<uint32_t(int, int)>& pixel);
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // premultiplied 0xAARRGGBB
  uint32_t at(int x, int y) const { return px[(size_t)y * w + x]; }
};
bool readPicture(const std::wstring& path, Picture& out);
// Channel-wise distance of two pixels (largest of the four).
int distance(uint32_t a, uint32_t b);
// Runs fn inside a frame and returns what it queued.
overlay::DrawList queued(const std::function<void()>& fn);
}  // namespace testkit
