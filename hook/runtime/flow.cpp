// Story flow (filled in by the story services).
#include "flow.h"

#include "phone.h"

namespace flow {
void tick() { handPhoneList(); }
}  // namespace flow
