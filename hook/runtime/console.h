// Developer console.
#pragma once

namespace console {
void registerScript();
}  // namespace console
