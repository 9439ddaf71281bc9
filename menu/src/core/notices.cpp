// ui::Notice list and its drawing.
#include "core/notices.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/process.h"
#include "core/format.h"
#include "core/hookapi.h"

namespace ui {

bool warningNotifications = false;

namespace {
// Guards g_notices. The functions ending in Locked expect it held and must not take it again, as
// std::mutex is not recursive.
std::mutex g_lock;
std::vector<Notice> g_notices;

// Alpha is the low byte: 200 at opacity 0.5 becomes 100, and the colour bytes stay as they are.
unsigned int withAlpha(unsigned int rgba, double opacity) {
  double a = std::round(double(rgba & 0xFF) * opacity);
  unsigned int alpha = a <= 0 ? 0u : a >= 255 ? 255u : unsigned(a);
  return (rgba & 0xFFFFFF00u) | alpha;
}

// Works in two passes: the first wraps the texts and sums the heights, because the choice of x
// needs the whole stack's height; the second places boxes upwards from the bottom. Laid points
// into g_notices, so the list must not change in between.
std::vector<NoticeBox> layoutLocked(const NoticeLook& look) {
  std::vector<NoticeBox> boxes;
  if (g_notices.empty()) return boxes;
  const float S = look.textDescription * 1.06f, L = S * 1.42f, M = S * 0.55f, P = look.padding;
  const float W = std::clamp(look.menuWidth * 1.2f, 0.2f, 0.34f);
  float x = look.menuX;
  size_t first = g_notices.size() > kShownNotices ? g_notices.size() - kShownNotices : 0;

  struct Laid {
    const Notice* n;
    std::vector<std::string> lines;
    float h;
  };
  std::vector<Laid> laid;
  float total = 0;
  // Runs newest first: with six notices, first is 2 and the visits are 5, 4, 3, 2.
  for (size_t i = g_notices.size(); i-- > first;) {
    const Notice& n = g_notices[i];
    std::string shown = n.text;
    if (n.count >= 2) shown += util::format("  (x%d)", n.count);
    std::vector<std::string> lines;
    if (look.wrap) lines = look.wrap(shown, W - 2 * P - 4 * look.pxX, S, 4);
    // Without a wrap function, or when it returns nothing, the whole text becomes one line.
    if (lines.empty()) lines.push_back(shown);
    float h = float(lines.size()) * L + 2 * M;
    total += h + 6 * look.pxY;
    laid.push_back({&n, std::move(lines), h});
  }
  // 0.955 - total is the top of the stack. The boxes leave the menu's own column only while the
  // menu is visible and reaches down to there.
  if (look.menuFade > 0.05f && look.menuBottom + 8 * look.pxY > 0.955f - total) {
    // Beside the menu: on its right when that fits on the screen, else on its
    // left, else on the side with more room.
    const float gap = 14 * look.pxX, right = look.menuX + look.menuWidth + gap, left = look.menuX - gap - W;
    // With menuX 0.03, menuWidth 0.25 and 1920 pixels across, right is about 0.287 and W is 0.30;
    // 0.587 fits, so the boxes go right.
    if (right + W <= 1.0f)
      x = right;
    else if (left >= 0.0f)
      x = left;
    else
      x = 1.0f - look.menuX - look.menuWidth >= look.menuX ? right : left;
  }
  x = std::clamp(x, 0.0f, std::max(0.0f, 1.0f - W));

  float bottom = 0.955f;
  for (Laid& l : laid) {
    const Notice& n = *l.n;
    // Fades in over 0.18 s and out over the last 0.35 s; the smaller value wins, so a fresh notice
    // is about half opaque at 0.09 s.
    double fadeIn = std::min((n.age + 0.0001) / 0.18, 1.0);
    double fadeOut = std::min((n.life - n.age) / 0.35, 1.0);
    double opacity = std::max(0.0, std::min(fadeIn, fadeOut));
    NoticeBox box;
    box.x = x;
    box.top = bottom - l.h;
    box.w = W;
    box.h = l.h;
    box.opacity = float(opacity);
    box.boxRgba = withAlpha(look.description, opacity);
    box.barRgba = withAlpha(n.warning ? look.badgeExp : look.accent, opacity);
    box.barW = 3 * look.pxX;
    unsigned int alpha = (unsigned)std::min(255.0, std::round(double(look.text & 0xFF) * opacity));
    float middle = box.top + M + L / 2;
    for (const std::string& line : l.lines) {
      // Lines that would be invisible are left out, which is what lets drawNotices report that
      // nothing showed.
      if (alpha > 0 && !line.empty())
        box.lines.push_back({line, x + P, middle - (0.74f - look.textNudge) * S, S,
                             (look.text & 0xFFFFFF00u) | alpha});
      middle += L;
    }
    bottom = box.top - 6 * look.pxY;
    boxes.push_back(std::move(box));
  }
  return boxes;
}

void ageLocked(double dt, bool inView) {
  if (inView) {
    // Notices pushed out of the newest four keep their age and resume when newer ones expire.
    size_t first = g_notices.size() > kShownNotices ? g_notices.size() - kShownNotices : 0;
    for (size_t i = first; i < g_notices.size(); ++i) g_notices[i].age += dt;
  }
  g_notices.erase(std::remove_if(g_notices.begin(), g_notices.end(),
                                 [](const Notice& n) { return n.age >= n.life; }),
                  g_notices.end());
}
}  // namespace

// Counts bytes: 20 give 5.2 s, and from 158 on the 10 s cap holds.
double noticeLife(const std::string& text) { return std::min(4.5 + 0.035 * double(text.size()), 10.0); }

void pushNotice(const std::string& text, bool warning, bool always) {
  if (text.empty()) return;
  if (warning && !warningNotifications && !always) return;
  std::lock_guard<std::mutex> lock(g_lock);
  for (Notice& n : g_notices)
    if (n.text == text) {
      // A repeat restarts the time on screen but keeps the notice's place in the list and its
      // first warning flag.
      ++n.count;
      n.age = 0;
      n.life = noticeLife(text);
      return;
    }
  g_notices.push_back(Notice{text, warning, 1, 0.0, noticeLife(text)});
  // Each push adds one at most, so dropping the single oldest restores the limit.
  if (g_notices.size() > kMaxNotices) g_notices.erase(g_notices.begin());
}

std::vector<Notice> noticeList() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_notices;
}

void clearNotices() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_notices.clear();
}

void ageNotices(double dt, bool inView) {
  std::lock_guard<std::mutex> lock(g_lock);
  ageLocked(dt, inView);
}

std::vector<NoticeBox> layoutNotices(const NoticeLook& look) {
  std::lock_guard<std::mutex> lock(g_lock);
  return layoutLocked(look);
}

bool drawNotices(double dt, const NoticeLook& look) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_notices.empty()) return false;
  // Ageing comes before the cleanRecording test, so notices still run out while nothing is drawn.
  ageLocked(dt, look.gameInView);
  if (g_notices.empty() || app::cleanRecording) return false;
  bool drew = false;
  for (const NoticeBox& b : layoutLocked(look)) {
    hookapi::drawRect(b.x, b.top, b.w, b.h, b.boxRgba);
    hookapi::drawRect(b.x, b.top, b.barW, b.h, b.barRgba);
    for (const NoticeLine& l : b.lines) {
      hookapi::drawText(l.text.c_str(), l.x, l.y, l.size, l.rgba, 0);
      drew = true;
    }
  }
  return drew;
}

}  // namespace ui
