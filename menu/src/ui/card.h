// Cards: a picture panel beside the open menu for the selected row's thing,
// filled by a provider registered per kind of thing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/menu.h"
#include "ui/nav.h"

namespace ui {

struct Card {
  int32_t texture = -1;  // the hook texture, -1 none
  float aspect = 2.0f;   // width over height of the picture area
  bool loading = false;  // the picture is on its way
  std::string title;     // empty: the row's label
  std::string note;      // shown in an empty picture area
  std::vector<std::string> lines;  // chips; the first is highlighted
};

// Fills the card for a key of its kind; true: the card is drawn.
using CardProvider = std::function<bool(const std::string& key, Card& card)>;
void registerCard(const std::string& kind, CardProvider provider);

// Draws the card for the selected row of the page (the entry on top of the
// navigation stack) beside the menu at menuX, width menuWidth, top menuTop;
// called by the open menu's drawing after the menu itself.
void drawCard(const Menu& page, const NavEntry& entry, float menuX, float menuWidth, float menuTop);

// The card of this frame, chosen and filled, with the entrance worked out;
// false (and the card memory reset) when none is drawn.
struct CardFrame {
  Card card;
  std::string id;  // kind "|" key
  float ease = 1.0f;
};
bool cardForFrame(const Menu& page, const NavEntry& entry, double now, CardFrame& out);

// Where the card goes (fractions of the screen; W and H the screen in
// pixels, borderPx the theme's border width, bannerH its banner height).
struct CardPlace {
  float left, top, width, pictureHeight;
};
CardPlace cardPlace(float menuX, float menuWidth, float menuTop, float aspect, float ease, float borderPx,
                    float bannerH, float W, float H);

// The chips that fit along the card's top: for each one, its fitted text,
// x and width (fractions of the screen). fit cuts a text to a width, width
// measures one.
struct Chip {
  std::string text;
  float x, width;
};
std::vector<Chip> cardChips(const std::vector<std::string>& lines, float left, float cardW, float W,
                            const std::function<std::string(const std::string&, float)>& fit,
                            const std::function<float(const std::string&)>& width);

// The card memory and the providers back to the start (tests).
void resetCards();
void setCardClock(double (*now)());

}  // namespace ui
