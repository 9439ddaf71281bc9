// The top of the open menu: the banner block (gradient, logo or wordmark,
// version and site texts, the holiday layers) and the page title as a
// picture, in letter pictures or as text; the letter set that the cards use
// too.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

void drawBanner(float x, float y, float w);
// "banner.png" of the data folder, loaded once; -1 when there is none.
int32_t bannerPicture();
float bannerAspect();

void drawTitle(const std::string& text, float x, float cy, float w);
// The page's title picture, looked up once per page; -1 when none.
int32_t titlePicture(int32_t page);

// The letter set, loaded on first use; false while pricedown_headings is off
// or when the set is incomplete.
bool lettersReady();
float lettersWidth(const std::string& text, float size, float tracking);
void drawLetters(const std::string& text, float x, float cy, float size, int set, float opacity, int align,
                 float tracking);

// Tests: pictures and letters as before their first use.
void resetBannerForTest();
void resetLettersForTest();

}  // namespace ui
