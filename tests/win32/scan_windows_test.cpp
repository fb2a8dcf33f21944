// The scan core's Windows side under Wine: the enumerator on FindFirstFileW
// order, names in any script and paths past 260 characters; and
// karvo-scan.exe finding harmless pattern files under such names, reading
// its command line in UTF-16 and writing UTF-8 when redirected.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/path_text.h"
#include "core/system_folder_alias.h"
#include "core/utf8.h"
#include "detect/byte_patterns.h"
#include "scan/folder_enumerator.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/system_folders.h"
#include "winapi/wow64.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

const std::vector<std::string> kNames = {
    "plain.exe",
    "caf\xC3\xA9.exe",
    "\xD0\xB2\xD0\xB8\xD1\x80\xD1\x83\xD1\x81.exe",
    "\xE7\x97\x85\xE6\xAF\x92.exe",
    "smile \xF0\x9F\x98\x80.exe",
};

// A folder past MAX_PATH, made one level at a time.
std::string DeepFolder(std::string folder, size_t at_least) {
  EXPECT_TRUE(CreateFolder(folder)) << folder;
  const std::string step = "\xD0\xB2\xD0\xB8\xD1\x80\xD1\x83\xD1\x81-long-folder-name-0123456789";
  while (folder.size() < at_least) {
    folder += "\\" + step;
    EXPECT_TRUE(CreateFolder(folder)) << folder.size();
  }
  return folder;
}

Bytes PatternFile() {
  const std::string pattern = HexToBytes("CA68A137541AED769C3F");
  Bytes content(17920, 0x90);
  std::copy(pattern.begin(), pattern.end(), content.begin() + 100);
  return content;
}

// The names FindFirstFileW gives for `folder`, in its order.
std::vector<std::string> SystemListing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(win::WidePath(folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(win::Utf8(name));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

struct Recorder : scan::FolderVisitor {
  std::vector<scan::FolderEntry> entries;
  std::vector<std::string> errors;
  scan::Visit OnEntry(const scan::FolderEntry& entry) override {
    entries.push_back(entry);
    return scan::Visit::kContinue;
  }
  void OnError(const std::string& path, const std::string& message) override {
    errors.push_back(path + ": " + message);
  }
};

TEST(ScanWindowsTest, EnumeratorListsInSystemOrderWithAnyNameAndLength) {
  const std::string root = test::MakeScratchFolder("D:", "enum");
  const std::string deep = DeepFolder(root, 300);
  for (const std::string& name : kNames) {
    ASSERT_EQ(WriteWholeFile(root + "\\" + name, Bytes(6000, 1)), FileStatus::kOk) << name;
    ASSERT_EQ(WriteWholeFile(deep + "\\" + name, Bytes(100, 1)), FileStatus::kOk) << name;
  }
  Recorder top;
  scan::WalkOptions flat;
  flat.recurse = false;
  EXPECT_EQ(scan::Walk(root, flat, top), scan::WalkEnd::kFinished);
  std::vector<std::string> listed;
  for (size_t i = 1; i < top.entries.size(); ++i) listed.push_back(std::string(top.entries[i].name()));
  EXPECT_EQ(listed, SystemListing(root));
  EXPECT_TRUE(top.errors.empty()) << top.errors.front();

  // Into the deep folder; its small files fall below the minimum size.
  Recorder all;
  scan::WalkOptions deep_walk;
  int yields = 0;
  deep_walk.yield = [&] { ++yields; };
  EXPECT_EQ(scan::Walk(root, deep_walk, all), scan::WalkEnd::kFinished);
  std::set<std::string> deep_files;
  size_t folders = 0;
  for (const scan::FolderEntry& e : all.entries) {
    if (e.is_folder) {
      ++folders;
      EXPECT_TRUE(e.attributes & FILE_ATTRIBUTE_DIRECTORY);
    } else if (e.path.size() > deep.size()) {
      deep_files.insert(e.path);
      EXPECT_EQ(e.size, 100u);
    }
  }
  EXPECT_EQ(deep_files.size(), kNames.size());
  EXPECT_EQ(yields, static_cast<int>(all.entries.size()) - 1) << "one yield per listed entry";

  Recorder big_only;
  scan::WalkOptions min_size;
  min_size.min_file_size = 5121;
  scan::Walk(root, min_size, big_only);
  for (const scan::FolderEntry& e : big_only.entries) {
    EXPECT_TRUE(e.is_folder || e.size >= 5121) << e.path;
  }
  EXPECT_EQ(big_only.entries.size(), all.entries.size() - kNames.size());

  int seen = 0;
  Recorder stopped;
  scan::WalkOptions stopping;
  stopping.stop = [&] { return ++seen > 2; };
  EXPECT_EQ(scan::Walk(root, stopping, stopped), scan::WalkEnd::kStopped);
  EXPECT_EQ(stopped.entries.size(), 3u);
}

// Runs the tool `program` of the test folder with `args` (UTF-8, each
// quoted), its output sent to a file of its own; returns the exit code and
// the output's text, or -2 when the output file, -3 when the process could
// not be made, -4 on a time-out.
long RunTool(const std::string& program, const std::vector<std::string>& args, std::string& out) {
  static int run = 0;
  out.clear();
  const std::string folder = test::TestBinFolder();
  const std::string out_path = folder + "\\scan-output-" + std::to_string(GetCurrentProcessId()) +
                               "-" + std::to_string(++run) + ".txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileW(win::WidePath(out_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                            &inherit, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -2;
  std::wstring command = L"\"" + win::Wide(folder + "\\" + program) + L"\"";
  for (const std::string& arg : args) command += L" \"" + win::Wide(arg) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = file;
  si.hStdError = file;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  CloseHandle(file);
  if (!started) return -3;
  long code = -4;
  if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0) {
    DWORD exit_code = 0;
    GetExitCodeProcess(pi.hProcess, &exit_code);
    code = static_cast<long>(exit_code);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  Bytes bytes;
  ReadWholeFile(out_path, bytes);
  // Lines end in CR LF on Windows; the checks look at the text.
  out.clear();
  for (uint8_t b : bytes) {
    if (b != '\r') out.push_back(static_cast<char>(b));
  }
  return code;
}

long RunScanner(const std::vector<std::string>& args, std::string& out) {
  return RunTool("karvo-scan.exe", args, out);
}

// A 32-bit program on 64-bit Windows reaches the real system folder
// through its alias. Here the 64-bit test program sets an alias to the
// 32-bit system folder, standing in for the other direction: the walk of
// the system folder, the reads of its files and their existence go where
// the alias points, and every path shows by the system folder's own name.
TEST(ScanWindowsTest, TheSystemFolderAliasTakesTheWalkAndTheReadsToTheRealFolder) {
  const std::string system = win::SystemDirectory();
  const std::string other = win::SystemWow64Directory();
  ASSERT_FALSE(other.empty()) << "no second system folder here";
  const std::string name = "karvo-alias-" + std::to_string(GetCurrentProcessId()) + ".txt";
  const Bytes marker(3000, 7);
  ASSERT_EQ(WriteWholeFile(other + "\\" + name, marker), FileStatus::kOk);
  struct Undo {
    std::string file;
    ~Undo() {
      SetSystemFolderAlias({});
      win::DeleteFileAt(file);
    }
  } undo{other + "\\" + name};
  const std::string shown = system + "\\" + name;
  ASSERT_FALSE(win::Exists(shown)) << "the system folders are one here";

  SetSystemFolderAlias({Utf8ToUtf16(system), Utf8ToUtf16(other)});
  EXPECT_TRUE(win::Exists(shown));
  Bytes read;
  EXPECT_EQ(ReadWholeFile(shown, read), FileStatus::kOk);
  EXPECT_EQ(read, marker);
  EXPECT_TRUE(EqualsUpper(win::LongPath(shown), shown)) << win::LongPath(shown);
  Recorder listing;
  scan::WalkOptions flat;
  flat.recurse = false;
  EXPECT_EQ(scan::Walk(system, flat, listing), scan::WalkEnd::kFinished);
  EXPECT_TRUE(std::any_of(listing.entries.begin(), listing.entries.end(),
                          [&](const scan::FolderEntry& e) { return EqualsUpper(e.path, shown); }))
      << "the walk of the system folder did not reach the aliased folder";

  SetSystemFolderAlias({});
  EXPECT_FALSE(win::Exists(shown)) << "the alias outlived its setting";
}

TEST(ScanWindowsTest, ScannerFindsPatternFilesUnderAnyNameAndLength) {
  const std::string root = test::MakeScratchFolder("D:", "names");
  std::vector<std::string> folders;
  for (const std::string& name : kNames) folders.push_back(root + "\\dir " + name);
  folders.push_back(DeepFolder(root + "\\deep", 300));
  std::vector<std::string> planted;
  for (const std::string& folder : folders) {
    CreateFolder(folder);
    for (const std::string& name : kNames) {
      ASSERT_EQ(WriteWholeFile(folder + "\\" + name, PatternFile()), FileStatus::kOk);
      planted.push_back(folder + "\\" + name);
    }
  }
  std::string out;
  EXPECT_EQ(RunScanner({"--no-progress", "--engines", "patterns", root}, out), 1) << out;
  for (const std::string& path : planted) {
    EXPECT_NE(out.find(path + ": w32.service.exe FOUND\n"), std::string::npos)
        << path << "\n" << out;
  }
  EXPECT_NE(out.find("Infected files: " + std::to_string(planted.size()) + "\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("Errors: 0\n"), std::string::npos) << out;

  // One file named on the command line, and quarantine containers named
  // after it.
  const std::string quarantine = root + "\\q " + kNames[4];
  EXPECT_EQ(RunScanner({"--engines", "patterns", "--quarantine", quarantine, folders.back()}, out), 1)
      << out;
  for (const std::string& name : kNames) {
    EXPECT_TRUE(FileExists(quarantine + "\\" + name + ".qua")) << name << "\n" << out;
    EXPECT_FALSE(FileExists(folders.back() + "\\" + name)) << name;
  }
}

// A tree on a fixed and a removable drive, with names in every script,
// read-only and hidden files and paths past MAX_PATH, every file a threat:
// each is named, quarantined, gone from its place, and its container gives
// back the same bytes through karvo-qua.exe.
TEST(ScanWindowsTest, ScannerQuarantinesAScriptTreeOnBothDrivesAndItRestores) {
  const Bytes threat = PatternFile();
  std::vector<std::string> planted;
  std::vector<std::string> roots;
  for (const char* drive : {"D:", "E:"}) {
    const test::ScriptTree tree =
        test::MakeScriptTree(test::MakeScratchFolder(drive, "tree") + "\\" + test::kGreekName);
    roots.push_back(tree.root);
    ASSERT_FALSE(tree.long_files.empty());
    for (const std::string& file : tree.files) {
      const DWORD attributes = win::Attributes(file);
      ASSERT_TRUE(win::SetAttributes(file, FILE_ATTRIBUTE_NORMAL)) << file;
      ASSERT_EQ(WriteWholeFile(file, threat), FileStatus::kOk) << file;
      ASSERT_TRUE(win::SetAttributes(file, attributes)) << file;
      planted.push_back(file);
    }
  }
  const std::string quarantine = test::MakeScratchFolder("D:", "q") + "\\" + test::kCjkName;
  std::vector<std::string> args = {"--no-progress", "--engines", "patterns", "--quarantine",
                                   quarantine};
  args.insert(args.end(), roots.begin(), roots.end());
  std::string out;
  ASSERT_EQ(RunScanner(args, out), 1) << out;
  EXPECT_NE(out.find("Errors: 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Quarantined: " + std::to_string(planted.size()) + "\n"), std::string::npos)
      << out;
  for (const std::string& path : planted) {
    const size_t found = out.find(path + ": w32.service.exe FOUND\n");
    EXPECT_NE(found, std::string::npos) << path << "\n" << out;
    EXPECT_FALSE(test::PathExists(path)) << path;
    // The line after the finding names its container.
    const std::string moved = path + ": moved to '";
    const size_t at = out.find(moved);
    ASSERT_NE(at, std::string::npos) << path;
    const size_t end = out.find("'\n", at + moved.size());
    const std::string container = out.substr(at + moved.size(), end - at - moved.size());
    const std::string restored = container + ".restored";
    std::string qua_out;
    ASSERT_EQ(RunTool("karvo-qua.exe", {"decode", container, restored}, qua_out), 0) << qua_out;
    Bytes back;
    const FileStatus read = ReadWholeFile(restored, back);
    if (read != FileStatus::kOk) {
      // Say what the folder holds, to tell a lost file from one under
      // another name.
      const DWORD attributes = GetFileAttributesW(win::WidePath(restored).c_str());
      std::string listing;
      for (const win::FoundFile& f : win::FolderEntries(quarantine)) listing += f.name + "\n";
      ADD_FAILURE() << restored << ": status " << static_cast<int>(read) << ", attributes "
                    << attributes << ", error " << GetLastError() << "\nkarvo-qua: " << qua_out
                    << "\nquarantine holds:\n" << listing;
      continue;
    }
    EXPECT_EQ(back, threat) << restored;
  }
}

}  // namespace
}  // namespace karvo
