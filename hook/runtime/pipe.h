// Pipe console on \\.\pipe\Torvalen.
#pragma once

namespace pipe {
void start();
// Runs the requests queued by the pipe thread (game thread, in the tick).
void runRequests();
}  // namespace pipe
