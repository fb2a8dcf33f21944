#include "tests/win32/win_test_util.h"

#include <cstdio>

namespace karvo::test {

std::string MakeScratchFolder(const std::string& drive, const std::string& stem) {
  for (unsigned i = 0;; ++i) {
    std::string folder = drive + "\\" + stem + "-" + std::to_string(GetCurrentProcessId()) +
                         "-" + std::to_string(i);
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
}

std::string TestBinFolder() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH + 1);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\'));
}

bool ReadBytes(const std::string& path, std::string& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return true;
}

bool WriteBytes(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

long RunAndWait(const std::string& command_line, const std::string& folder, DWORD timeout_ms) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string mutable_line = command_line;
  if (!CreateProcessA(nullptr, mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &si, &pi))
    return -1;
  CloseHandle(pi.hThread);
  long result = -1;
  if (WaitForSingleObject(pi.hProcess, timeout_ms) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    result = static_cast<long>(code);
  }
  CloseHandle(pi.hProcess);
  return result;
}

bool WaitForFile(const std::string& path, DWORD timeout_ms) {
  DWORD waited = 0;
  LONGLONG last_size = -1;
  while (waited < timeout_ms) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
      LONGLONG size = (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      if (size > 0 && size == last_size) return true;
      last_size = size;
    }
    Sleep(50);
    waited += 50;
  }
  return false;
}

}  // namespace karvo::test
