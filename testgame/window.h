// The game's window: a plain visible window of a known client size.
#pragma once

namespace window {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const wchar_t* kClass = L"TorvalenStandIn";
constexpr const wchar_t* kTitle = L"Torvalen stand-in game";

bool create();
// Handles pending messages; false once the window was closed.
bool pump();

}  // namespace window
