// Pipe console (filled in by the pipe console service).
#include "pipe.h"

namespace pipe {
void start() {}
void runRequests() {}
}  // namespace pipe
