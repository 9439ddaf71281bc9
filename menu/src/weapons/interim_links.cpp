// Off states of the weapons area not built yet: each goes when the issue
// that builds it lands.
#include "ui/menu.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

// The loadouts pages replace this.
int32_t weapons::registerLoadoutPages() { return -1; }
