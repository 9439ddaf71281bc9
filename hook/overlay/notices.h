// Notifications: small cards in the lower left of the game window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace overlay {
constexpr size_t kNoticesKept = 16, kNoticesShown = 5;
constexpr uint64_t kNoticeMs = 4500, kNoticeFadeMs = 400;

// Queues this frame's cards (the per-frame tick, after the scripts).
void drawNotifications();
// The same at a given time and game visibility (tests).
void drawNotificationsAt(uint64_t now, bool shown);
void addNotification(const char* utf8);
// Tests: the texts and expiry times, oldest first.
struct NoticeView {
  std::wstring text;
  uint64_t expires;
};
std::vector<NoticeView> notices();
void clearNotices();
}  // namespace overlay
