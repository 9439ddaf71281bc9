// The object placement editor.
#pragma once

namespace spooner {
bool isActive();
}
