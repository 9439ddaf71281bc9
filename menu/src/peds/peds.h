// Ped models as the menu shows them.
#pragma once

#include <cstdint>
#include <string>

namespace peds {
std::string modelName(uint64_t key);
}
