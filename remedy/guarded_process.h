// The primitives through which the program ends or suspends another
// process. Each looks the process up itself and refuses every process the
// critical-process deny list spares (remedy/critical_processes.h): Windows'
// session processes whose image is the one in the system folder (or that
// the system marks critical), the program and its launcher in the
// program's own folder, PID 0 and 4 and the caller. Names alone spare
// nothing: a threat running as csrss.exe from a user's folder is ended like
// any other. A process whose image cannot be read is ended only when a
// check of its file named it by its PID (TerminateCheckedProcess). No other
// file of the program calls TerminateProcess, SuspendThread or
// NtSuspendProcess (scripts/check_guarded_calls.py keeps it so).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "remedy/critical_processes.h"

namespace karvo {

// How long, in all, TerminateUnlessCritical waits for the processes it ended
// to go away (their executables stay locked until then, and callers usually
// delete them next).
inline constexpr uint32_t kEndedProcessesWaitMs = 1000;

// Terminates (exit code 0) every listed process that the deny list allows,
// then waits once for all of them together, at most kEndedProcessesWaitMs.
// The processes were chosen by a rule (a name, a title, an owner, a
// place): one whose image cannot be read is left alone. Returns the PIDs
// whose termination succeeded, in the order given; duplicates are ended
// once.
std::vector<uint32_t> TerminateUnlessCritical(std::span<const uint32_t> pids);
bool TerminateUnlessCritical(uint32_t pid);

// Terminates the process that a check of the file `checked_file` named by
// its PID, unless the deny list spares it; when its image cannot be read,
// the checked file stands for it (so a threat that hides its image is still
// ended, and a system file checked by mistake is still spared).
bool TerminateCheckedProcess(uint32_t pid, const std::string& checked_file);

// Suspends every thread of the process once, unless the deny list spares
// it (chosen by a rule). True when at least one thread was suspended.
bool SuspendThreadsUnlessCritical(uint32_t pid);

// The deny list's verdict on the process as it runs now, for callers that
// decide more than the ending itself (whether a process tree is walked).
ProcessVerdict GuardVerdict(uint32_t pid);

}  // namespace karvo
