// Engine byte patterns of the known build.
#pragma once

namespace patterns {
void resolveAll();
}  // namespace patterns
