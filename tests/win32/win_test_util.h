// Small helpers for the Windows tests: scratch folders on the test drives,
// whole-file reads and writes, attributes, and starting programs. Paths and
// command lines are UTF-8, handed to the W functions.
#pragma once

#include <windows.h>

#include <string>

namespace karvo::test {

// A new empty folder named after `stem` on `drive` ("D:" or "E:"), unique
// within the test session. Returned without a trailing backslash.
std::string MakeScratchFolder(const std::string& drive, const std::string& stem);

// The folder holding the test programs (C:\karvo-tests).
std::string TestBinFolder();

bool ReadBytes(const std::string& path, std::string& out);
bool WriteBytes(const std::string& path, const std::string& data);
DWORD Attributes(const std::string& path);  // INVALID_FILE_ATTRIBUTES if missing
bool SetAttributes(const std::string& path, DWORD attributes);

// Starts `command_line` in `folder` and waits up to `timeout_ms` for it to
// end; returns its exit code, or -1 when it could not start or timed out.
long RunAndWait(const std::string& command_line, const std::string& folder,
                DWORD timeout_ms = 30000);

// Starts `command_line` with its output and error output sent to the file
// `out_path` and waits for it; `output` gets what it wrote. Returns its exit
// code, or -2 when the output file, -3 when the process could not be made,
// -4 on a time-out (the process is then ended).
long RunCapturing(const std::string& command_line, const std::string& out_path,
                  std::string& output, DWORD timeout_ms = 60000);

// Every KARVO_AV.exe this process starts from now on (directly or through
// its launcher, which passes its environment on) runs its periodic sweep
// with the acting steps held off (`held`), or in full: the program's
// sweep acts on the whole test session (every process, the drives C:, D:
// and E:), which a test of windows, scans or the shield must not see in
// the middle of its work.
void HoldProgramSweep(bool held);

// Waits until `path` exists (and is not being written: its size is stable).
bool WaitForFile(const std::string& path, DWORD timeout_ms = 15000);

// A running copy of hold_file_helper.exe that keeps `file` open (without
// sharing write or delete; the file may be the copy itself) once it has
// written `ready`; ended, if still running, with the object.
class FileHolder {
 public:
  FileHolder(const std::string& program, const std::string& file, const std::string& ready);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  bool holding() const { return holding_; }
  // True once the holder has ended (within `timeout_ms`).
  bool Ended(DWORD timeout_ms) const;

 private:
  PROCESS_INFORMATION pi_ = {};
  bool holding_ = false;
};

}  // namespace karvo::test
