// The shipped programs: the 32-bit ones must load on Windows XP (subsystem
// version 5.01, no DLL outside the system's own, no import XP lacks), every
// Windows program carries its runtime statically, and every program and
// installer carries the product's version information as the build sets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "tests/deliverables/pe_imports.h"
#include "tests/deliverables/version_info.h"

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

// The parts of an objdump listing the checks rely on, ordinal imports and a
// second table after the imports included.
TEST(Deliverables, ObjdumpListingIsReadWhole) {
  const std::string listing =
      "x.exe:     file format pei-i386\n\n"
      "Magic\t\t\t010b\t(PE32)\n"
      "MajorOSystemVersion\t5\nMinorOSystemVersion\t1\n"
      "MajorSubsystemVersion\t5\nMinorSubsystemVersion\t1\n\n"
      "The Import Tables (interpreted .idata section contents)\n"
      "\tDLL Name: KERNEL32.dll\n"
      "\tvma:  Hint/Ord Member-Name Bound-To\n"
      "\t3a340\t  136  CloseHandle\n"
      "\t3a34e\t  172  CopyFileW\n\n"
      "\tDLL Name: WS2_32.dll\n"
      "\tvma:  Hint/Ord Member-Name Bound-To\n"
      "\t80000017\t   23  <none>\n"
      "\t3a400\t   116\n\n"
      "PE File Base Relocations (interpreted .reloc section contents)\n"
      "\treloc    0 offset    0 [ad000] HIGHLOW\n";
  PeSummary pe = ParseObjdumpListing(listing);
  EXPECT_EQ(pe.format, "pei-i386");
  EXPECT_EQ(pe.magic, "PE32");
  EXPECT_EQ(pe.os_major, 5);
  EXPECT_EQ(pe.os_minor, 1);
  EXPECT_EQ(pe.subsystem_major, 5);
  EXPECT_EQ(pe.subsystem_minor, 1);
  ASSERT_EQ(pe.imports.size(), 4u);
  EXPECT_EQ(pe.imports[1].dll, "KERNEL32.dll");
  EXPECT_EQ(pe.imports[1].function, "CopyFileW");
  EXPECT_EQ(pe.imports[2].function, "#23");
  EXPECT_EQ(pe.imports[3].dll, "WS2_32.dll");
  EXPECT_EQ(pe.imports[3].function, "#116");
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
    ASSERT_TRUE(ReadPeSummary(KARVO_I686_OBJDUMP, file, pe, error)) << error;
    EXPECT_EQ(pe.format, "pei-i386");
    EXPECT_EQ(pe.magic, "PE32");
    ASSERT_FALSE(pe.imports.empty()) << "no import table read";
    EXPECT_EQ(pe.subsystem_major, 5);
    EXPECT_EQ(pe.subsystem_minor, 1);
    EXPECT_TRUE(pe.os_major >= 4 && pe.os_minor >= 0 && pe.os_major * 100 + pe.os_minor <= 501)
        << pe.os_major << "." << pe.os_minor;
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

// The ANSI forms of the API see every name the ANSI code page cannot hold
// as "?": the programs call only the W forms with paths and user-visible
// texts. The few A forms the toolchain's runtime imports for itself
// (start-up, unnamed synchronisation objects, its own libraries) take
// neither.
const std::set<std::string> kRuntimeAnsiImports = {
    "CreateEventA",       // winpthreads: unnamed events
    "CreateSemaphoreA",   // winpthreads: unnamed semaphores
    "OutputDebugStringA", // winpthreads: debug output
    "GetStartupInfoA",    // C runtime start-up
    "GetModuleHandleA",   // C runtime and libgcc: their own modules by fixed name
    "LoadLibraryA",       // libgcc: its own helper library by fixed name
};

bool IsAnsiForm(const std::string& function) {
  // Win32 names end in a lower-case letter or a digit before the A/W suffix.
  return function.size() > 2 && function.back() == 'A' &&
         (std::islower(static_cast<unsigned char>(function[function.size() - 2])) ||
          std::isdigit(static_cast<unsigned char>(function[function.size() - 2])));
}

TEST(Deliverables, ProgramsCallNoAnsiFormsOfTheApi) {
  std::vector<std::string> files = FilesFromEnv("KARVO_I686_FILES");
  std::vector<std::string> x64 = FilesFromEnv("KARVO_X64_FILES");
  if (files.empty() && x64.empty()) GTEST_SKIP() << "no Windows build given";
  std::vector<std::pair<std::string, const char*>> programs;
  for (const std::string& f : files) programs.emplace_back(f, KARVO_I686_OBJDUMP);
  for (const std::string& f : x64) programs.emplace_back(f, KARVO_X64_OBJDUMP);
  for (const auto& [file, objdump] : programs) {
    SCOPED_TRACE(file);
    PeSummary pe;
    std::string error;
    ASSERT_TRUE(ReadPeSummary(objdump, file, pe, error)) << error;
    for (const PeImport& imp : pe.imports) {
      if (!IsAnsiForm(imp.function) || kRuntimeAnsiImports.count(imp.function)) continue;
      ADD_FAILURE() << imp.dll << " " << imp.function
                    << ": an ANSI form; call the W form with UTF-16 text (winapi/wide_text.h)";
    }
  }
}

// The installer and its uninstaller, built from NSIS's x86 stub: they start
// the installation on the user's XP, so they load there too (a subsystem
// version up to 5.01, only the system's DLLs, only imports XP has).
TEST(Deliverables, I686InstallerLoadsOnWindowsXp) {
  std::vector<std::string> files = FilesFromEnv("KARVO_I686_INSTALLERS");
  if (files.empty()) GTEST_SKIP() << "no i686 build given";
  std::set<std::string> allowed = LoadAllowList();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    PeSummary pe;
    std::string error;
    ASSERT_TRUE(ReadPeSummary(KARVO_I686_OBJDUMP, file, pe, error)) << error;
    EXPECT_EQ(pe.format, "pei-i386");
    EXPECT_EQ(pe.magic, "PE32");
    ASSERT_FALSE(pe.imports.empty()) << "no import table read";
    EXPECT_LE(pe.subsystem_major * 100 + pe.subsystem_minor, 501);
    EXPECT_LE(pe.os_major * 100 + pe.os_minor, 501);
    for (const PeImport& imp : pe.imports) {
      std::string dll = Lower(imp.dll);
      EXPECT_TRUE(kSystemDlls.count(dll)) << "imports from " << imp.dll;
      EXPECT_TRUE(allowed.count(dll + " " + imp.function)) << dll << " " << imp.function;
    }
  }
}

TEST(Deliverables, X64InstallerIsAnAmd64Program) {
  std::vector<std::string> files = FilesFromEnv("KARVO_X64_INSTALLERS");
  if (files.empty()) GTEST_SKIP() << "no x86_64 build given";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    PeSummary pe;
    std::string error;
    ASSERT_TRUE(ReadPeSummary(KARVO_X64_OBJDUMP, file, pe, error)) << error;
    EXPECT_EQ(pe.format, "pei-x86-64");
    EXPECT_EQ(pe.magic, "PE32+");
  }
}

// One version everywhere: what cmake/Karvo.cmake sets is what every
// program and installer says of itself (the About box, the status bar and
// the setup's pages show it from there).
TEST(Deliverables, EveryProgramAndInstallerCarriesTheProductVersion) {
  std::vector<std::string> files;
  for (const char* list :
       {"KARVO_I686_FILES", "KARVO_X64_FILES", "KARVO_I686_INSTALLERS", "KARVO_X64_INSTALLERS"})
    for (std::string& f : FilesFromEnv(list)) files.push_back(std::move(f));
  if (files.empty()) GTEST_SKIP() << "no Windows build given";
  const uint16_t expected[4] = {KARVO_VERSION_NUMBERS};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    VersionInfo info;
    std::string error;
    ASSERT_TRUE(ReadVersionInfo(file, info, error)) << error;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(info.file_version[i], expected[i]) << "file version part " << i;
      EXPECT_EQ(info.product_version[i], expected[i]) << "product version part " << i;
    }
    EXPECT_EQ(info.strings["ProductName"], KARVO_PRODUCT_NAME_TEXT);
    EXPECT_EQ(info.strings["ProductVersion"], KARVO_VERSION_TEXT);
    EXPECT_EQ(info.strings["FileVersion"], KARVO_VERSION_TEXT);
    EXPECT_EQ(info.strings["LegalCopyright"], KARVO_LEGAL_NOTICE_TEXT);
  }
}

// A block cut anywhere short of its end, or with its first length past the
// block, is refused, never read beyond its bytes.
TEST(Deliverables, DamagedVersionInformationIsRefused) {
  std::vector<std::string> files = FilesFromEnv("KARVO_X64_FILES");
  if (files.empty()) GTEST_SKIP() << "no x86_64 build given";
  VersionInfo whole;
  std::string error;
  ASSERT_TRUE(ReadVersionInfo(files.front(), whole, error)) << error;
  // The block again, as ParseVersionInfo sees it: rebuilt from the file.
  std::vector<uint8_t> block;
  {
    std::ifstream in(files.front(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0", 30);
    size_t at = bytes.find(key);
    ASSERT_NE(at, std::string::npos);
    at -= 6;
    const size_t length = static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
    block.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
  }
  VersionInfo again;
  ASSERT_TRUE(ParseVersionInfo(block, again));
  EXPECT_EQ(again.strings, whole.strings);
  for (size_t cut : {size_t{0}, size_t{5}, size_t{40}, block.size() / 2, block.size() - 1}) {
    std::vector<uint8_t> shorter(block.begin(), block.begin() + static_cast<long>(cut));
    VersionInfo out;
    EXPECT_FALSE(ParseVersionInfo(shorter, out)) << "cut at " << cut;
  }
  std::vector<uint8_t> longer_than_it_is = block;
  longer_than_it_is[0] = 0xFF;
  longer_than_it_is[1] = 0xFF;
  VersionInfo out;
  EXPECT_FALSE(ParseVersionInfo(longer_than_it_is, out));
}

TEST(Deliverables, X64ProgramsCarryTheirRuntime) {
  std::vector<std::string> files = FilesFromEnv("KARVO_X64_FILES");
  if (files.empty()) GTEST_SKIP() << "no x86_64 build given";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    PeSummary pe;
    std::string error;
    ASSERT_TRUE(ReadPeSummary(KARVO_X64_OBJDUMP, file, pe, error)) << error;
    EXPECT_EQ(pe.format, "pei-x86-64");
    ASSERT_FALSE(pe.imports.empty()) << "no import table read";
    for (const PeImport& imp : pe.imports)
      EXPECT_TRUE(kSystemDlls.count(Lower(imp.dll))) << "imports from " << imp.dll;
  }
}

}  // namespace
}  // namespace karvo::test
