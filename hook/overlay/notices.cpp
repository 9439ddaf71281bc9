// Notifications: the list, its timing and its cards.
#include "notices.h"

#include <windows.h>

#include <deque>
#include <mutex>

#include "drawlist.h"
#include "gamewindow.h"
#include "plugmem.h"
#include "torvalen.h"
#include "widetext.h"

namespace overlay {
namespace {
// Keeps notifications in a queue, oldest first, and turns the first few into draw commands each
// frame. An expires of 0 means the card's time hasn't started; drawNotificationsAt sets it once
// the card is among those drawn and the game can be seen. noticeMutex guards the list, since texts
// can be added from other threads.
struct Notification {
  std::wstring text;
  uint64_t expires = 0;
};
std::mutex noticeMutex;
std::deque<Notification> list;

void rect(float x, float y, float w, float h, uint32_t rgb, int alpha) {
  pushBox(Rect, x, y, w, h, (rgb << 8) | (uint32_t)alpha);
}
}  // namespace

void addNotification(const char* utf8) {
  if (!utf8 || !*utf8) return;
  std::wstring text = toWide(utf8);
  std::lock_guard<std::mutex> lock(noticeMutex);
  // If the newest entry is already timed, nothing is waiting, so a sixth text replaces the oldest
  // card at once. Otherwise it queues, up to 16.
  if (list.size() >= kNoticesKept || (list.size() >= kNoticesShown && list.back().expires != 0)) list.pop_front();
  list.push_back({std::move(text), 0});
}

void drawNotificationsAt(uint64_t now, bool shown) {
  std::lock_guard<std::mutex> lock(noticeMutex);
  // Expired entries go first, so a timed card below has expires above now.
  for (auto it = list.begin(); it != list.end();) it = it->expires && it->expires <= now ? list.erase(it) : it + 1;
  const size_t count = std::min(list.size(), kNoticesShown);
  if (shown)
    for (size_t i = 0; i < count; ++i)
      if (list[i].expires == 0) list[i].expires = now + kNoticeMs;
  for (size_t k = 0; k < count; ++k) {
    const Notification& n = list[count - 1 - k];
    // For an untimed card 0 - now wraps to a huge number, which gives full opacity. With 100 ms
    // left the fade is 0.25 and the background's alpha 58.
    const uint64_t left = n.expires - now;
    const float fade = left >= kNoticeFadeMs ? 1.0f : (float)left / kNoticeFadeMs;
    // k = 0 is the newest card drawn and sits lowest; older ones stack above it.
    const float y = 0.86f - 0.046f * (float)k;
    rect(0.015f, y, 0.3f, 0.04f, 0x0E1118, (int)(fade * 232));
    rect(0.015f, y, 0.004f, 0.04f, 0xFF3E9A, (int)(fade * 255));
    DrawCommand t;
    t.kind = Text;
    t.x = 0.026f;
    t.y = y + 0.009f;
    t.h = 0.019f;
    t.rgba = (0xF2F2F7u << 8) | (uint32_t)(int)(fade * 255);
    t.text = n.text;
    pushCommand(std::move(t));
  }
}

void drawNotifications() {
  const bool shown = gameShown();
  drawNotificationsAt(GetTickCount64(), shown);
}

std::vector<NoticeView> notices() {
  std::lock_guard<std::mutex> lock(noticeMutex);
  std::vector<NoticeView> out;
  for (const Notification& n : list) out.push_back({n.text, n.expires});
  return out;
}

void clearNotices() {
  std::lock_guard<std::mutex> lock(noticeMutex);
  list.clear();
}
}  // namespace overlay

TORVALEN_API void showNotification(const char* utf8) {
  if (!utf8) return;
  const std::string text = plugmem::textIn(utf8);
  overlay::addNotification(text.c_str());
}
