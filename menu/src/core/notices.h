// The menu's on-screen notices: a short list, aged and drawn every frame as
// boxes stacked above the bottom edge.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

struct Notice {
  std::string text;  // final text, at most 511 bytes
  bool warning = false;
  int count = 1;
  double age = 0.0;
  double life = 0.0;
};

// Setting warning_notifications: warnings are dropped while it is off.
extern bool warningNotifications;

constexpr size_t kMaxNotices = 12;
constexpr size_t kShownNotices = 4;

double noticeLife(const std::string& text);
// always: shown whatever the warnings setting (the player's work was not
// kept, or a result or advice the player must see).
void pushNotice(const std::string& text, bool warning, bool always = false);
std::vector<Notice> noticeList();  // a copy, oldest first
void clearNotices();

// What the drawing takes from the theme, the settings and the window.
struct NoticeLook {
  float textDescription = 0.0f;  // theme text_description size
  float padding = 0.0f;          // theme padding size
  unsigned int description = 0;  // box colour
  unsigned int badgeExp = 0;     // bar colour of a warning
  unsigned int accent = 0;       // bar colour otherwise
  unsigned int text = 0;
  float menuX = 0.03f, menuWidth = 0.25f, textNudge = 0.0f;
  float pxX = 1.0f / 1920, pxY = 1.0f / 1080;  // one pixel as a fraction
  float menuFade = 0.0f;                       // open/close fade of the menu
  float menuBottom = 0.0f;                     // bottom edge of the drawn menu
  bool gameInView = true;
  // ui::wrapText(text, maxWidth, size, maxLines)
  std::function<std::vector<std::string>(const std::string&, float, float, unsigned)> wrap;
};

struct NoticeLine {
  std::string text;
  float x, y, size;
  unsigned int rgba;
};

struct NoticeBox {
  float x, top, w, h, opacity;
  unsigned int boxRgba, barRgba;
  float barW;
  std::vector<NoticeLine> lines;  // only lines that are drawn
};

// Step 2-3 of a frame: the newest four age while the game is in view; the
// expired go.
void ageNotices(double dt, bool inView);
// Boxes of the newest four, newest first (lowest on screen).
std::vector<NoticeBox> layoutNotices(const NoticeLook& look);
// Ages, expires and draws; true when something visible was drawn.
bool drawNotices(double dt, const NoticeLook& look);

}  // namespace ui
