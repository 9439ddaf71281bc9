// Cards: the provider registry, the card memory with the entrance, the
// card's place beside the menu and its chips.
#include "ui/card.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/clock.h"

namespace ui {

namespace {
std::map<std::string, CardProvider> g_providers;
std::string g_lastId;
int32_t g_lastTexture = -1;
double g_shownAt = 0.0;
double (*g_clock)() = util::now;

void forget() {
  g_lastId.clear();
  g_lastTexture = -1;
  g_shownAt = 0.0;
}
}  // namespace

void registerCard(const std::string& kind, CardProvider provider) { g_providers[kind] = std::move(provider); }

bool cardForFrame(const Menu& page, const NavEntry& entry, double now, CardFrame& out) {
  const Row* row = entry.selected >= 0 && entry.selected < (int32_t)page.rows.size()
                       ? &page.rows[(size_t)entry.selected]
                       : nullptr;
  const auto provider = row && row->thing ? g_providers.find(row->thing->kind) : g_providers.end();
  if (provider == g_providers.end() || !provider->second) {
    forget();
    return false;
  }
  const Thing thing = *row->thing;  // the provider may rebuild pages
  out.card = Card{};
  const CardProvider fill = provider->second;
  if (!fill(thing.key, out.card)) {
    forget();
    return false;
  }
  if (out.card.title.empty()) out.card.title = row->label;
  out.id = thing.kind + "|" + thing.key;
  if (out.card.loading && out.id == g_lastId && g_lastTexture >= 0) out.card.texture = g_lastTexture;
  if (out.id != g_lastId) {
    g_lastId = out.id;
    g_lastTexture = out.card.texture;
    g_shownAt = now;
  } else if (out.card.texture != g_lastTexture) {
    g_lastTexture = out.card.texture;
    g_shownAt = now;
  }
  const double t = std::min((now - g_shownAt) / 0.2, 1.0);
  out.ease = (float)(1.0 - std::pow(1.0 - std::max(t, 0.0), 3.0));
  return true;
}

CardPlace cardPlace(float menuX, float menuWidth, float menuTop, float aspect, float ease, float borderPx,
                    float bannerH, float W, float H) {
  CardPlace p;
  p.width = menuWidth * 1.04f;
  const float gap = (borderPx + 14.0f) / W;
  p.left = menuX + menuWidth + gap;
  if (p.left + p.width > 0.995f) p.left = menuX - gap - p.width;
  p.left = std::round(p.left * W) / W;
  p.pictureHeight = p.width / std::clamp(aspect, 0.5f, 4.0f) * W / H;
  p.top = menuTop + bannerH + (1.0f - ease) * 6.0f / H;
  p.top = std::round(p.top * H) / H;
  return p;
}

std::vector<Chip> cardChips(const std::vector<std::string>& lines, float left, float cardW, float W,
                            const std::function<std::string(const std::string&, float)>& fit,
                            const std::function<float(const std::string&)>& width) {
  std::vector<Chip> chips;
  float x = left + 14.0f / W;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    Chip c{fit(line, 0.45f * cardW), x, 0.0f};
    c.width = width(c.text) + 16.0f / W;
    if (x + c.width > left + cardW - 14.0f / W) break;
    chips.push_back(c);
    x += c.width + 6.0f / W;
  }
  return chips;
}

void resetCards() {
  g_providers.clear();
  forget();
  g_clock = util::now;
}

void setCardClock(double (*now)()) { g_clock = now ? now : util::now; }

}  // namespace ui
