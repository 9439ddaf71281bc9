// What the host offers the overlay: Wine, Wine's X11 driver, capture exclusion.
#pragma once

namespace overlay {
// ntdll exports wine_get_version (asked each time, not kept).
bool winePresent();
// Wine, not its Wayland driver, and PROTON_ENABLE_WAYLAND is not "1" (kept).
bool wineX11();
// The rule of wineX11 without the one-time keep (tests).
bool wineX11Now();
// Windows 10 build 19041 or later (kept).
bool captureExclusionSupported();
// The version rule alone.
bool exclusionForVersion(unsigned major, unsigned build);
// Wine with a dxgi.dll lacking DXGID3D10CreateDevice: Direct2D's DC target
// cannot work.
bool wineWithoutD3D10Dxgi();
}  // namespace overlay
