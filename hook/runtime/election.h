// Election of the one game script thread the tick runs on (free of Windows).
#pragma once
#include <cstdint>

namespace core {
// Whether this call, in frame F from script thread T, is the elected
// thread's; counts T as a candidate while an election runs.
bool electThread(int64_t frame, int64_t thread);
int64_t electedThread();
void electionReset();
}  // namespace core
