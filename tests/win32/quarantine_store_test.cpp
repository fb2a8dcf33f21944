// The quarantine store on real files under Wine, as the unprivileged test
// user, on C:, D: and E:: read-only, hidden and running files go into
// containers that decode to their bytes; a quarantine that cannot write its
// container (the folder taken by a file, a full disk) or cannot remove the
// file leaves the file as it was and no container; a program ended between
// the container and the delete, or at any moment of a quarantine, leaves
// the file or a sound container; restores give the same bytes back.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "quarantine/cls_qua.h"
#include "quarantine/container_names.h"
#include "remedy/activity_log.h"
#include "remedy/quarantine_store.h"
#include "remedy/shield_detection_cleanup.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/run_program.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

using test::Attributes;
using test::MakeScratchFolder;
using test::ReadBytes;
using test::SetAttributes;
using test::TestBinFolder;
using test::WaitForFile;
using test::WriteBytes;

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

// Bytes that code well (text) followed by bytes that do not.
std::string Payload(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string data;
  data.reserve(size);
  const char* text = "MZ this program is a threat: it copies itself to every drive. ";
  while (data.size() < size / 2) data += text;
  while (data.size() < size) data.push_back(static_cast<char>(rng()));
  data.resize(size);
  return data;
}

// True when the container at `path` decodes soundly to `plain`.
bool Restores(const std::string& path, const std::string& plain) {
  std::string bytes;
  if (!ReadBytes(path, bytes)) return false;
  Bytes data(bytes.begin(), bytes.end());
  ClsQua qua;
  const QuaStatus status = qua.DecodeByte(data);
  return (status == QuaStatus::kOk || status == QuaStatus::kStored) &&
         std::string(data.begin(), data.end()) == plain;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const win::FoundFile& f : win::FolderEntries(folder)) {
    if (!f.IsFolder()) names.push_back(f.name);
  }
  return names;
}

class QuarantineStoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  void MakeProgramFolder(const std::string& drive) {
    program_ = MakeScratchFolder(drive, "qs program");
    ASSERT_FALSE(program_.empty());
    files_ = MakeScratchFolder(drive, "qs files");
    ASSERT_FALSE(files_.empty());
  }
  std::string Quarantine() const { return QuarantineFolder(program_); }
  std::string Log() const {
    std::string log;
    ReadBytes(ActivityLogPath(program_), log);
    return log;
  }
  std::string program_, files_;
};

// A read-only and hidden file, a running program and a file named in
// another script, on each drive.
TEST_P(QuarantineStoreTest, StoresReadOnlyHiddenAndRunningFilesAndRemovesThem) {
  MakeProgramFolder(GetParam());
  ASSERT_FALSE(Exists(Quarantine())) << "the store makes its folder";

  const std::string protected_file = files_ + "\\protected.dat";
  const std::string protected_bytes = Payload(3000, 1);
  ASSERT_TRUE(WriteBytes(protected_file, protected_bytes));
  ASSERT_TRUE(SetAttributes(protected_file, FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetAttributes(protected_file, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));

  const std::string running = files_ + "\\" + test::kCyrillicName + ".exe";
  ASSERT_TRUE(win::CopyFileTo(TestBinFolder() + "\\hold_file_helper.exe", running, false));
  std::string running_bytes;
  ASSERT_TRUE(ReadBytes(running, running_bytes));
  test::FileHolder holder(running, running, files_ + "\\ready");
  ASSERT_TRUE(holder.holding());

  const std::string script_file = files_ + "\\" + test::kCjkName + ".txt";
  const std::string script_bytes = "a document that a heuristic took for a threat";
  ASSERT_TRUE(WriteBytes(script_file, script_bytes));

  struct Case {
    std::string path, bytes, title;
  } cases[] = {{protected_file, protected_bytes, "protected.dat"},
               {running, running_bytes, std::string(test::kCyrillicName) + ".exe"},
               {script_file, script_bytes, std::string(test::kCjkName) + ".txt"}};
  uint64_t number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const QuarantineOutcome outcome = QuarantineFile(program_, c.path, "W32.Test", nullptr);
    EXPECT_TRUE(outcome.stored);
    EXPECT_TRUE(outcome.removed);
    EXPECT_EQ(outcome.container, Quarantine() + ContainerName(c.title, c.path, number++));
    EXPECT_TRUE(Restores(outcome.container, c.bytes));
    EXPECT_FALSE(Exists(c.path));
    // The log tells where it came from and why.
    EXPECT_NE(Log().find(SplitQuarantinePath(outcome.container, true, true) +
                         " Move to quarantine folder from " + c.path + "   Threat: W32.Test"),
              std::string::npos)
        << Log();
  }
  EXPECT_TRUE(holder.Ended(5000)) << "the program running the file was ended";
  // karvo-qua on any machine reads what the program wrote: leave a copy.
  if (std::string(GetParam()) == "D:") {
    std::string container;
    ReadBytes(Quarantine() + ContainerName("protected.dat", protected_file, 1), container);
    WriteBytes("C:\\karvo-artifacts\\protected.dat.dat.kvo1", container);
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, QuarantineStoreTest, ::testing::Values("C:", "D:", "E:"),
                         [](const ::testing::TestParamInfo<const char*>& drive) {
                           return std::string(1, drive.param[0]);
                         });

class QuarantineStoreFaultTest : public QuarantineStoreTest {};

TEST_F(QuarantineStoreFaultTest, TwoThreatsOfOneNameKeepTheirOwnContainers) {
  MakeProgramFolder("D:");
  const std::string first = files_ + "\\same.exe";
  ASSERT_TRUE(win::CreateFolderAt(files_ + "\\other"));
  const std::string second = files_ + "\\other\\same.exe";
  ASSERT_TRUE(WriteBytes(first, "MZ the first program of this name"));
  ASSERT_TRUE(WriteBytes(second, "MZ the second program of this name, another one"));
  const QuarantineOutcome a = QuarantineFile(program_, first, "A", nullptr);
  const QuarantineOutcome b = QuarantineFile(program_, second, "B", nullptr);
  ASSERT_TRUE(a.removed && b.removed);
  EXPECT_EQ(a.container, Quarantine() + "same.exe.exe.kvo1");
  EXPECT_EQ(b.container, Quarantine() + "same.exe.exe.kvo2");

  // Both come back, neither over the other.
  const RestoreOutcome ra = RestoreQuarantined(program_, "same.exe.exe.kvo1");
  const RestoreOutcome rb = RestoreQuarantined(program_, "same.exe.exe.kvo2");
  ASSERT_TRUE(ra.restored && rb.restored);
  EXPECT_EQ(ra.target, Quarantine() + "same.exe.exe");
  EXPECT_EQ(rb.target, Quarantine() + "same.exe (2).exe");
  std::string bytes;
  EXPECT_TRUE(ReadBytes(ra.target, bytes) && bytes == "MZ the first program of this name");
  EXPECT_TRUE(ReadBytes(rb.target, bytes) &&
              bytes == "MZ the second program of this name, another one");
  EXPECT_TRUE(Exists(a.container)) << "the caller deletes the container";
}

// The file after a failed quarantine is the file before it, and nothing
// partial is left in the quarantine folder.
void ExpectUntouched(const std::string& path, const std::string& bytes, DWORD attributes) {
  std::string now;
  EXPECT_TRUE(ReadBytes(path, now)) << path;
  EXPECT_TRUE(now == bytes) << path << ": its bytes changed";
  EXPECT_EQ(Attributes(path), attributes) << path;
}

TEST_F(QuarantineStoreFaultTest, AQuarantineFolderThatCannotBeMadeLeavesTheFile) {
  MakeProgramFolder("D:");
  // A file where the folder should be: no container can be written.
  ASSERT_TRUE(WriteBytes(program_ + "\\quarantine", "not a folder"));
  const std::string threat = files_ + "\\kept.exe";
  ASSERT_TRUE(WriteBytes(threat, Payload(5000, 2)));
  ASSERT_TRUE(SetAttributes(threat, FILE_ATTRIBUTE_READONLY));
  const DWORD attributes = Attributes(threat);
  const QuarantineOutcome outcome = QuarantineFile(program_, threat, "W32.Kept", nullptr);
  EXPECT_FALSE(outcome.stored);
  EXPECT_FALSE(outcome.removed);
  EXPECT_EQ(outcome.container, "");
  ExpectUntouched(threat, Payload(5000, 2), attributes);
  // Nothing partial beside the blocker.
  EXPECT_EQ(FilesIn(program_), std::vector<std::string>{"quarantine"});
  std::string blocker;
  EXPECT_TRUE(ReadBytes(program_ + "\\quarantine", blocker) && blocker == "not a folder");
  EXPECT_NE(Log().find("Quarantine failed for " + threat), std::string::npos) << Log();
}

// S: is a small file system the test session mounts when it runs as root.
TEST_F(QuarantineStoreFaultTest, AFullDiskLeavesTheFileAndNoPartialContainer) {
  if (!Exists("S:\\")) GTEST_SKIP() << "no small drive S: (the session does not run as root)";
  program_ = MakeScratchFolder("S:", "full");
  ASSERT_FALSE(program_.empty());
  files_ = MakeScratchFolder("D:", "qs files");
  const std::string threat = files_ + "\\large.bin";
  std::mt19937 rng(3);
  std::string bytes(3 << 20, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  ASSERT_TRUE(WriteBytes(threat, bytes));
  const DWORD attributes = Attributes(threat);
  const QuarantineOutcome outcome = QuarantineFile(program_, threat, "W32.Large", nullptr);
  EXPECT_FALSE(outcome.stored);
  ExpectUntouched(threat, bytes, attributes);
  EXPECT_TRUE(FilesIn(Quarantine()).empty()) << FilesIn(Quarantine()).front();
}

// A file another program keeps open without sharing write or delete can
// be neither emptied nor deleted: the container is taken back.
TEST_F(QuarantineStoreFaultTest, AFileThatCannotBeRemovedStaysAndNoContainerIsKept) {
  MakeProgramFolder("D:");
  const std::string threat = files_ + "\\held.doc";
  ASSERT_TRUE(WriteBytes(threat, Payload(9000, 4)));
  const DWORD attributes = Attributes(threat);
  test::FileHolder holder(TestBinFolder() + "\\hold_file_helper.exe", threat, files_ + "\\ready");
  ASSERT_TRUE(holder.holding());
  const QuarantineOutcome outcome = QuarantineFile(program_, threat, "W32.Held", nullptr);
  EXPECT_FALSE(outcome.stored);
  EXPECT_FALSE(outcome.removed);
  ExpectUntouched(threat, Payload(9000, 4), attributes);
  EXPECT_TRUE(FilesIn(Quarantine()).empty()) << FilesIn(Quarantine()).front();
}

// quarantine_stop_helper quarantining `file`; ended when it goes.
class StopHelper {
 public:
  StopHelper(const std::string& program, const std::string& file, const std::string& ready,
             const char* mode) {
    const std::string helper = TestBinFolder() + "\\quarantine_stop_helper.exe";
    std::wstring line = win::Wide(win::BuildCommandLine(helper, {program, file, ready, mode}));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    // No console at all: a helper ended while Wine gives it a console can
    // leave the console host running, holding the test run's output open.
    if (CreateProcessW(win::Wide(helper).c_str(), line.data(), nullptr, nullptr, FALSE,
                       DETACHED_PROCESS, nullptr, nullptr, &si, &pi_))
      CloseHandle(pi_.hThread);
  }
  ~StopHelper() { End(); }
  StopHelper(const StopHelper&) = delete;
  StopHelper& operator=(const StopHelper&) = delete;

  bool started() const { return pi_.hProcess != nullptr; }
  // Waits for `ready`; false when the helper ended first or time ran out.
  bool WaitUntil(const std::string& ready, DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeout_ms) {
      if (Attributes(ready) != INVALID_FILE_ATTRIBUTES) return true;
      if (WaitForSingleObject(pi_.hProcess, 10) == WAIT_OBJECT_0) {
        GetExitCodeProcess(pi_.hProcess, &exit_code_);
        return Attributes(ready) != INVALID_FILE_ATTRIBUTES;
      }
    }
    return false;
  }
  DWORD exit_code() const { return exit_code_; }
  void End() {
    if (!pi_.hProcess) return;
    TerminateProcess(pi_.hProcess, 9);
    WaitForSingleObject(pi_.hProcess, 10000);
    CloseHandle(pi_.hProcess);
    pi_.hProcess = nullptr;
  }

 private:
  PROCESS_INFORMATION pi_ = {};
  DWORD exit_code_ = STILL_ACTIVE;
};

// The file or a sound container is there, and every container name holds
// a sound one.
void ExpectFileOrSoundContainer(const std::string& program, const std::string& file,
                                const std::string& bytes) {
  std::string now;
  const bool original = ReadBytes(file, now) && now == bytes;
  bool container = false;
  for (const std::string& name : FilesIn(QuarantineFolder(program))) {
    if (!IsContainerName(name)) continue;
    const bool sound = Restores(QuarantineFolder(program) + name, bytes);
    EXPECT_TRUE(sound) << name << " is not a sound container";
    container = container || sound;
  }
  EXPECT_TRUE(original || container) << "both the file and its container are lost";
}

TEST_F(QuarantineStoreFaultTest, AProgramEndedBetweenContainerAndDeleteLeavesBoth) {
  MakeProgramFolder("D:");
  const std::string threat = files_ + "\\stopped.exe";
  const std::string bytes = Payload(200000, 5);
  ASSERT_TRUE(WriteBytes(threat, bytes));
  const std::string ready = files_ + "\\ready";
  StopHelper helper(program_, threat, ready, "wait");
  ASSERT_TRUE(helper.started());
  ASSERT_TRUE(helper.WaitUntil(ready, 30000))
      << "the helper did not reach the delete; its exit code: " << helper.exit_code();
  helper.End();
  std::string now;
  EXPECT_TRUE(ReadBytes(threat, now) && now == bytes) << "the file was touched";
  EXPECT_TRUE(Restores(Quarantine() + "stopped.exe.exe.kvo1", bytes));
  ExpectFileOrSoundContainer(program_, threat, bytes);
}

// Ended at moments spread over a quarantine of a large file.
TEST_F(QuarantineStoreFaultTest, AProgramEndedAtAnyMomentLeavesTheFileOrASoundContainer) {
  const std::string bytes = Payload(24 << 20, 6);
  for (DWORD delay : {0u, 40u, 120u, 300u, 600u, 1200u}) {
    SCOPED_TRACE("ended after " + std::to_string(delay) + " ms");
    MakeProgramFolder("D:");
    const std::string threat = files_ + "\\large.exe";
    ASSERT_TRUE(WriteBytes(threat, bytes));
    StopHelper helper(program_, threat, files_ + "\\ready", "run");
    ASSERT_TRUE(helper.started());
    Sleep(delay);
    helper.End();
    ExpectFileOrSoundContainer(program_, threat, bytes);
  }
}

TEST_F(QuarantineStoreFaultTest, RestoreGivesTheSameBytesAndRefusesWhatIsNotSound) {
  MakeProgramFolder("E:");
  const std::string threat = files_ + "\\virus.exe";
  const std::string bytes = Payload(30000, 7);
  ASSERT_TRUE(WriteBytes(threat, bytes));
  ASSERT_TRUE(QuarantineFile(program_, threat, "W32.Virus", nullptr).removed);
  const RestoreOutcome restored = RestoreQuarantined(program_, "virus.exe.exe.kvo1");
  ASSERT_TRUE(restored.restored);
  std::string back;
  EXPECT_TRUE(ReadBytes(restored.target, back) && back == bytes);

  // A damaged container and a file that is no container stay as they are,
  // and nothing is written beside them.
  std::string container;
  ASSERT_TRUE(ReadBytes(Quarantine() + "virus.exe.exe.kvo1", container));
  ASSERT_TRUE(WriteBytes(Quarantine() + "cut.exe.exe.kvo2", container.substr(0, container.size() / 2)));
  const size_t before = FilesIn(Quarantine()).size();
  EXPECT_FALSE(RestoreQuarantined(program_, "cut.exe.exe.kvo2").restored);
  EXPECT_FALSE(RestoreQuarantined(program_, "virus.exe.exe").restored);
  EXPECT_EQ(FilesIn(Quarantine()).size(), before);
  EXPECT_TRUE(Exists(Quarantine() + "cut.exe.exe.kvo2"));
  EXPECT_TRUE(ReadBytes(restored.target, back) && back == bytes) << "the restored file is kept";
}

}  // namespace
}  // namespace karvo
