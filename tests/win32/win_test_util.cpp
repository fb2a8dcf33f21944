/*
 * Implements the Windows test helpers: UTF-8 paths passed to the program's winapi layer,
 * whole-file reads and writes through stdio streams, and launchers of other processes. RunAndWait
 * and RunCapturing start a command line with CreateProcessW and wait on its process handle;
 * RunCapturing gives the child an inheritable file as its output and reads it back afterwards.
 * FileHolder starts a helper and waits with WaitForFile for its ready file. The only shared state
 * is the environment variable HoldProgramSweep sets, which processes started later inherit.
 */
#include "tests/win32/win_test_util.h"

#include <cstdio>

#include "core/file_system.h"
#include "shell/program/periodic_sweep.h"
#include "winapi/file_api.h"
#include "winapi/module_files.h"
#include "winapi/run_program.h"
#include "winapi/wide_text.h"

namespace karvo::test {

void HoldProgramSweep(bool held) {
  // A null value removes the variable from this process's environment.
  SetEnvironmentVariableW(kSweepHoldVariable, held ? kSweepHoldValue : nullptr);
}

std::string MakeScratchFolder(const std::string& drive, const std::string& stem) {
  // With process 4120 and stem "x", this tries D:\x-4120-0, then D:\x-4120-1 if that exists; any
  // other failure returns an empty string.
  for (unsigned i = 0;; ++i) {
    std::string folder = drive + "\\" + stem + "-" + std::to_string(GetCurrentProcessId()) +
                         "-" + std::to_string(i);
    if (win::CreateFolderAt(folder)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
}

std::string TestBinFolder() { return win::ProgramFolder(); }

bool ReadBytes(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* f = OpenFileStream(path, "rb");
  if (f == nullptr) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return true;
}

bool WriteBytes(const std::string& path, const std::string& data) {
  std::FILE* f = OpenFileStream(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose runs even after a short write; both must succeed.
  return std::fclose(f) == 0 && ok;
}

DWORD Attributes(const std::string& path) { return win::Attributes(path); }

bool SetAttributes(const std::string& path, DWORD attributes) {
  return win::SetAttributes(path, attributes);
}

long RunAndWait(const std::string& command_line, const std::string& folder, DWORD timeout_ms) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into its command-line buffer, so it gets a modifiable copy.
  std::wstring mutable_line = win::Wide(command_line);
  const std::wstring wide_folder = win::Wide(folder);
  if (!CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : wide_folder.c_str(), &si, &pi))
    return -1;
  CloseHandle(pi.hThread);
  // Stays -1 on a time-out; the process is then left running.
  long result = -1;
  if (WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    result = static_cast<long>(code);
  }
  CloseHandle(pi.hProcess);
  return result;
}

long RunCapturing(const std::string& command_line, const std::string& out_path,
                  std::string& output, DWORD timeout_ms) {
  output.clear();
  // The handle is inheritable, and bInheritHandles is TRUE below, so the child writes to the same
  // file.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileW(win::WidePath(out_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                            &inherit, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -2;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = file;
  si.hStdError = file;
  PROCESS_INFORMATION pi = {};
  std::wstring mutable_line = win::Wide(command_line);
  const BOOL started = CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  // The parent's copy is closed once the child holds one.
  CloseHandle(file);
  if (!started) return -3;
  CloseHandle(pi.hThread);
  long result = -4;
  if (WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    result = static_cast<long>(code);
  } else {
    // The child is ended and waited for up to 5 s, so the file is read only after it stops
    // writing.
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  CloseHandle(pi.hProcess);
  ReadBytes(out_path, output);
  return result;
}

bool WaitForFile(const std::string& path, DWORD timeout_ms) {
  DWORD waited = 0;
  LONGLONG last_size = -1;
  while (waited < timeout_ms) {
    if (std::optional<win::AttributeData> data = win::AttributeDataOf(path)) {
      const LONGLONG size = static_cast<LONGLONG>(data->size);
      // True only when two polls 50 ms apart see the same nonzero size: sizes 0, 300, 300 give
      // true on the third poll.
      if (size > 0 && size == last_size) return true;
      last_size = size;
    }
    Sleep(50);
    waited += 50;
  }
  return false;
}

FileHolder::FileHolder(const std::string& program, const std::string& file,
                       const std::string& ready) {
  std::wstring line = win::Wide(win::BuildCommandLine(program, {file, ready}));
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  if (CreateProcessW(win::Wide(program).c_str(), line.data(), nullptr, nullptr, FALSE,
                     CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi_))
    holding_ = WaitForFile(ready);
}

FileHolder::~FileHolder() {
  if (!pi_.hProcess) return;
  if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 0);
  WaitForSingleObject(pi_.hProcess, 10000);
  CloseHandle(pi_.hProcess);
  CloseHandle(pi_.hThread);
}

bool FileHolder::Ended(DWORD timeout_ms) const {
  // False when the helper never started, as its handle is then null.
  return pi_.hProcess && WaitForSingleObject(pi_.hProcess, timeout_ms) == WAIT_OBJECT_0;
}

}  // namespace karvo::test
