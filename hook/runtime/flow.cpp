// Story flow (filled in by the story services).
#include "flow.h"

namespace flow {
void tick() {}
void clearPhoneApps() {}
}  // namespace flow
