// The shipped programs: the 32-bit ones must load on Windows XP (subsystem
// version 5.01, no DLL outside the system's own, no import XP lacks), and
// every Windows program carries its runtime statically.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/deliverables/pe_imports.h"

namespace karvo::test {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<std::string> FilesFromEnv(const char* name) {
  std::vector<std::string> files;
  const char* value = std::getenv(name);
  std::stringstream in(value ? value : "");
  for (std::string f; std::getline(in, f, '|');)
    if (!f.empty()) files.push_back(f);
  return files;
}

// DLLs every Windows from XP on ships; anything else would have to be
// installed beside the program.
const std::set<std::string> kSystemDlls = {
    "kernel32.dll", "user32.dll",  "gdi32.dll",    "advapi32.dll", "shell32.dll",
    "shlwapi.dll",  "comctl32.dll", "comdlg32.dll", "ole32.dll",    "oleaut32.dll",
    "psapi.dll",    "wtsapi32.dll", "msvcrt.dll",   "winmm.dll",    "version.dll",
    "msimg32.dll",  "uxtheme.dll",  "ws2_32.dll",   "ntdll.dll"};

// Functions added after XP that toolchains and libraries tend to pull in.
// They must never reach the allow-list by mistake.
const char* const kNewerThanXp[] = {
    "GetTickCount64", "InitializeSRWLock", "AcquireSRWLockExclusive",
    "AcquireSRWLockShared", "InitializeConditionVariable", "SleepConditionVariableCS",
    "WakeConditionVariable", "WakeAllConditionVariable", "InitOnceExecuteOnce", "FlsAlloc",
    "FlsGetValue", "FlsSetValue", "FlsFree", "GetFinalPathNameByHandleW",
    "GetFinalPathNameByHandleA", "CreateSymbolicLinkW", "CreateSymbolicLinkA",
    "QueryFullProcessImageNameA", "QueryFullProcessImageNameW",
    "GetSystemTimePreciseAsFileTime", "CompareStringEx", "LCMapStringEx", "GetLocaleInfoEx",
    "GetUserDefaultLocaleName", "CancelIoEx", "CreateEventExA", "CreateEventExW",
    "CreateMutexExA", "CreateMutexExW", "CreateSemaphoreExW", "SetFileInformationByHandle",
    "GetFileInformationByHandleEx", "InitializeCriticalSectionEx", "RegGetValueA",
    "RegGetValueW", "RegDeleteTreeA", "RegDeleteTreeW", "RegDeleteKeyExA", "RegDeleteKeyExW",
    "Wow64DisableWow64FsRedirection", "Wow64RevertWow64FsRedirection",
    "SHGetKnownFolderPath", "TaskDialog", "TaskDialogIndirect", "GetErrorMode",
    "ChangeWindowMessageFilter", "RegSetKeyValueA", "GetThreadId"};

std::set<std::string> LoadAllowList() {
  std::set<std::string> allowed;
  std::ifstream in(KARVO_XP_IMPORTS_FILE);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string dll, fn;
    if (fields >> dll >> fn) allowed.insert(Lower(dll) + " " + fn);
  }
  return allowed;
}

TEST(Deliverables, AllowListHoldsNothingNewerThanXp) {
  std::set<std::string> allowed = LoadAllowList();
  ASSERT_FALSE(allowed.empty()) << KARVO_XP_IMPORTS_FILE;
  for (const std::string& entry : allowed)
    for (const char* newer : kNewerThanXp)
      EXPECT_NE(entry.substr(entry.find(' ') + 1), newer) << entry;
}

TEST(Deliverables, I686ProgramsLoadOnWindowsXp) {
  std::vector<std::string> files = FilesFromEnv("KARVO_I686_FILES");
  if (files.empty()) GTEST_SKIP() << "no i686 build given";
  std::set<std::string> allowed = LoadAllowList();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    PeSummary pe;
    std::string error;
    ASSERT_TRUE(ReadPeSummary(file, pe, error)) << error;
    EXPECT_EQ(pe.machine, 0x14C);
    EXPECT_EQ(pe.magic, 0x10B);
    EXPECT_EQ(pe.subsystem_major, 5);
    EXPECT_EQ(pe.subsystem_minor, 1);
    EXPECT_LE(pe.os_major * 100 + pe.os_minor, 501);
    for (const PeImport& imp : pe.imports) {
      std::string dll = Lower(imp.dll);
      EXPECT_TRUE(kSystemDlls.count(dll)) << "imports from " << imp.dll;
      EXPECT_TRUE(allowed.count(dll + " " + imp.function))
          << dll << " " << imp.function
          << ": not in the list of imports checked against Windows XP SP3 ("
          << KARVO_XP_IMPORTS_FILE << "); add it there only if XP has it";
    }
  }
}

TEST(Deliverables, X64ProgramsCarryTheirRuntime) {
  std::vector<std::string> files = FilesFromEnv("KARVO_X64_FILES");
  if (files.empty()) GTEST_SKIP() << "no x86_64 build given";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    PeSummary pe;
    std::string error;
    ASSERT_TRUE(ReadPeSummary(file, pe, error)) << error;
    EXPECT_EQ(pe.machine, 0x8664);
    for (const PeImport& imp : pe.imports)
      EXPECT_TRUE(kSystemDlls.count(Lower(imp.dll))) << "imports from " << imp.dll;
  }
}

}  // namespace
}  // namespace karvo::test
