// Noclip.
#pragma once

namespace noclip {
bool isActive();
}
