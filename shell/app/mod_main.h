// ModMain: the program's entry and its ends.
//
// Main makes the program (Program) and its windows (ProgramWindows), then
// runs the start-up sequence: the integrity self-check, launcher
// self-repair, own files made read-only, the start-up registration and its
// check, AutoRun off, the options, the signature database, the program
// folder guard and the splash; then the program lives in the notification
// area until one of its ends.
#pragma once

#include <cstdint>

namespace karvo::ModMain {

struct StartupConfig {
  // Length of the launcher KARVO_START.exe this program was built with.
  uint64_t delivered_launcher_length = 0;
};

// The process entry; returns the process exit code when the program ends
// through its message loop (the program's ends normally end the process
// themselves).
int Main(const StartupConfig& config);

// Exit codes.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitStartupError = 1;
inline constexpr int kExitRegistrationFailed = 2;

}  // namespace karvo::ModMain
