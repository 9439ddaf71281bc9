// Pipe console on \\.\pipe\Torvalen.
#pragma once

namespace pipe {
// Starts the server thread for the pipe (init thread, once, when [pipe] on).
void start(const wchar_t* name = L"\\\\.\\pipe\\Torvalen");
// The same with the security descriptor in its string form (start: the
// owner-only one).
void startWith(const wchar_t* name, const wchar_t* sddl);
// Runs the requests queued by the pipe thread (game thread, in the tick).
void runRequests();
}  // namespace pipe
