// The two primitives through which the program ends or suspends another
// process. Both look the process up themselves and refuse every process the
// critical-process deny list protects (remedy/critical_processes.h), so no
// caller can end csrss.exe, the program or its launcher by mistake or by a
// name a threat chose. No other file of the program calls TerminateProcess,
// SuspendThread or NtSuspendProcess (scripts/check_guarded_calls.py keeps it
// so).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace karvo {

// How long, in all, TerminateUnlessCritical waits for the processes it ended
// to go away (their executables stay locked until then, and callers usually
// delete them next).
inline constexpr uint32_t kEndedProcessesWaitMs = 1000;

// Terminates (exit code 0) every listed process that the deny list allows,
// then waits once for all of them together, at most kEndedProcessesWaitMs.
// Returns the PIDs whose termination succeeded, in the order given;
// duplicates are ended once.
std::vector<uint32_t> TerminateUnlessCritical(std::span<const uint32_t> pids);
bool TerminateUnlessCritical(uint32_t pid);

// Suspends every thread of the process once, unless the deny list protects
// it. True when at least one thread was suspended.
bool SuspendThreadsUnlessCritical(uint32_t pid);

}  // namespace karvo
