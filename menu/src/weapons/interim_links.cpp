// Off states of the weapons area not built yet: each goes when the issue
// that builds it lands.
#include "ui/menu.h"
#include "weapons/wmods.h"

// The gunplay values replace these.
ui::Menu& wmods::addGunplayRows(ui::Menu& page) { return page; }
void wmods::tickGunplay(double) {}

// The Customize Weapons pages replace this.
int32_t wmods::registerPages() { return -1; }
