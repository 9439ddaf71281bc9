// Off states of the vehicle features not in the menu yet; each goes when its
// area lands.
#include "vehicles/modshop.h"
#include "vehicles/savedveh.h"

// Replaced by the Mod Shop pages and Saved Vehicles.
namespace modshop {
int32_t registerPages() { return -1; }
int32_t registerWheelsPage() { return -1; }
}  // namespace modshop
namespace savedveh {
int32_t registerPages() { return -1; }
std::string usedText() { return std::string(); }
}  // namespace savedveh
