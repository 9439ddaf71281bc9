// Pipe console on \\.\pipe\Torvalen.
#pragma once

namespace pipe {
// How long a request waits for the game's script tick before it is answered with ok false.
constexpr unsigned long kReplyWaitMs = 30000;
// Starts the server thread for the pipe (init thread, once, when [pipe] on).
void start(const wchar_t* name = L"\\\\.\\pipe\\Torvalen");
// The same with the security descriptor in its string form and the reply wait
// (start: the owner-only one and kReplyWaitMs).
void startWith(const wchar_t* name, const wchar_t* sddl, unsigned long replyWaitMs);
// Runs the requests queued by the pipe thread (game thread, in the tick).
void runRequests();
}  // namespace pipe
