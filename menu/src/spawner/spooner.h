// Spooner Mode.
#pragma once

namespace spooner {

bool isActive();

}  // namespace spooner
