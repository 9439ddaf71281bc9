// The dressing target of the Clothing pages for any ped.
#include "ui/menu.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
ClothingTarget g_target;
}

ClothingTarget& clothingTargetRecord() { return g_target; }

void setClothingTarget(const game::Entity& ped) {
  g_target.mode = 1;
  g_target.ped = ped;
  const int32_t category = ui::findPage("wardrobe_live_category");
  if (category >= 0) ui::page(category).filter.clear();
}
}  // namespace wardrobe
