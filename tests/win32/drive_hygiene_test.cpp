// Drive cleaning, decoy files and the program folder guard on the test
// session's drives: C: and D: fixed, E: removable, F: to N: absent; the
// program folder and the removable drive's folder are named with an emoji
// and in Cyrillic. The tests write C:\autorun.inf, D:\autorun.inf and the
// Program Files decoys, so they run alone (SERIAL) and remove what they
// wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remedy/clean_result.h"
#include "remedy/decoys.h"
#include "remedy/drive_hygiene.h"
#include "remedy/hygiene_rules.h"
#include "remedy/quarantine_store.h"
#include "shield/models/warning_model.h"
#include "tests/win32/probe_util.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/find_files.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr DWORD kReadOnlyHiddenSystem =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

const std::vector<std::string>& DriveLevelPaths() {
  static const std::vector<std::string> paths = {
      "C:\\autorun.inf", "D:\\autorun.inf", "E:\\autorun.inf",
      "C:\\Recycler",    "D:\\Recycler",    "E:\\Recycler",
      "C:\\Program Files\\Microsoft", "C:\\Program Files (x86)\\Microsoft"};
  return paths;
}

bool IsWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsReadOnlyFile(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (a & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string Contents(const std::string& path) {
  std::string bytes;
  ReadBytes(path, bytes);
  return bytes;
}

// Writes `bytes` to `path` and sets `attributes`. (Wine, as a normal user,
// keeps hidden and system only when read-only is not set with them.)
void MakeFile(const std::string& path, const std::string& bytes, DWORD attributes = 0) {
  SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(WriteBytes(path, bytes)) << path;
  if (attributes != 0) SetAttributes(path, attributes);
}

void MakeFolder(const std::string& path, DWORD attributes = 0) {
  ASSERT_TRUE(win::CreateFolderAt(path) || IsFolder(path)) << path;
  if (attributes != 0) SetAttributes(path, attributes);
}

// Holds a file open without sharing, so nothing can delete it.
class LockedFile {
 public:
  explicit LockedFile(const std::string& path)
      : handle_(CreateFileW(win::WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            0, nullptr)) {}
  ~LockedFile() {
    if (Valid()) CloseHandle(handle_);
  }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// The locked folder holds one folder: a mark character, the name and the
// mark again. The mark is the ANSI code page's character 129, a real
// character (not "?" nor the replacement character of a lost one).
bool HoldsLockedInnerFolder(const std::string& folder, const std::string& name) {
  const std::vector<win::FoundFile> entries = win::FolderEntries(folder);
  if (entries.size() != 1 || !entries[0].IsFolder()) return false;
  const std::string& inner = entries[0].name;
  if (inner.size() <= name.size() || (inner.size() - name.size()) % 2 != 0) return false;
  const size_t mark_size = (inner.size() - name.size()) / 2;
  const std::string mark = inner.substr(0, mark_size);
  return inner == mark + name + mark && win::Wide(mark).size() == 1 && mark != "?" &&
         mark != "\xEF\xBF\xBD";
}

class DriveHygieneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveDriveLevelPaths();
    program_ = MakeScratchFolder("D:", std::string("KARVO & %PATH% ^ ") + kEmojiName);
    usb_ = MakeScratchFolder("E:", std::string("usb ") + kCyrillicName);
    ASSERT_FALSE(program_.empty());
    ASSERT_FALSE(usb_.empty());
    decoy_ = "MZ decoy" + std::string(40000, 'd');
    MakeFile(DecoySourcePath(program_), decoy_);
  }
  void TearDown() override { RemoveDriveLevelPaths(); }

  static void RemoveDriveLevelPaths() {
    ForcedRemoval removal;
    for (const std::string& path : DriveLevelPaths()) {
      removal.ForceDeleteFileAnyPath(path);
      removal.DeleteTreeManual(path);
    }
  }

  // The drives as a removable-drive worm leaves them: droppers in the
  // roots (small on C:, large on D: and E:) and Recycler folders with
  // hidden copies on C: and E:.
  void InfectDrives(DWORD d_autorun_attributes) {
    MakeFile("C:\\autorun.inf", "[autorun]\r\nopen=x.exe\r\n",
             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    MakeFile("D:\\autorun.inf", d_autorun_, d_autorun_attributes);
    MakeFile("E:\\autorun.inf", "MZ" + std::string(40000, 'e'), FILE_ATTRIBUTE_READONLY);
    for (const char* drive : {"C:", "E:"}) {
      const std::string recycler = std::string(drive) + "\\Recycler";
      MakeFolder(recycler, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
      MakeFolder(recycler + "\\S-1-5-21");
      MakeFile(recycler + "\\S-1-5-21\\x.exe", "MZ worm", kReadOnlyHiddenSystem);
    }
  }

  DriveHygiene Hygiene() { return DriveHygiene(program_); }

  std::string program_, usb_, decoy_;
  const std::string d_autorun_ = "MZ" + std::string(40000, 'D');
};

TEST_F(DriveHygieneTest, DriveTypeNames) {
  struct Case {
    const char* path;
    const char* name;
  };
  for (const Case& c : {Case{"C:\\windows", "Fixed"}, Case{"d:\\", "Fixed"},
                        Case{"E:\\a\\b.lnk", "Removable"}, Case{"E:", "Removable"},
                        Case{"Q:\\x.exe", ""}, Case{"N:\\", ""}, Case{"", ""}}) {
    EXPECT_EQ(DriveTypeName(c.path), c.name) << c.path;
  }
  wchar_t cwd[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, cwd);
  EXPECT_EQ(DriveTypeName("relative.txt"), DriveTypeName(win::Utf8(std::wstring_view(cwd, n))));
}

TEST_F(DriveHygieneTest, CleanVirusOnAShortcutCleansItsDriveAndSmallDroppersOnFixedDrives) {
  InfectDrives(FILE_ATTRIBUTE_READONLY);
  const std::string lnk = usb_ + "\\photo.LNK";
  MakeFile(lnk, "L\0\0\0 shortcut", FILE_ATTRIBUTE_READONLY);

  const CleanResult result = Hygiene().CleanVirus(lnk, "Variant virus!");

  EXPECT_FALSE(Exists(lnk));
  EXPECT_TRUE(result.deleted);
  EXPECT_EQ(result.threat_text, "KARVO <Variant virus!>  KARVO");
  // Its own drive E: loses its dropper whatever the size, and its Recycler.
  EXPECT_FALSE(Exists("E:\\autorun.inf"));
  EXPECT_FALSE(Exists("E:\\Recycler"));
  // C:'s dropper is small: cleaned, with C:'s Recycler. D:'s is too large.
  EXPECT_FALSE(Exists("C:\\autorun.inf"));
  EXPECT_FALSE(Exists("C:\\Recycler"));
  EXPECT_EQ(Contents("D:\\autorun.inf"), d_autorun_);
  // The folder decoy, but no drive decoys.
  EXPECT_TRUE(IsReadOnlyFile("C:\\Program Files\\Microsoft"));
  EXPECT_EQ(Contents("C:\\Program Files\\Microsoft"), decoy_);
  EXPECT_EQ(result.warning_text, "");
}

// The warning window's clean also writes the drive decoys; a read-only file
// already in place (an older decoy) is kept.
class GuardedCleanTest : public DriveHygieneTest,
                         public ::testing::WithParamInterface<bool> {};

TEST_P(GuardedCleanTest, WritesDriveDecoysOnFixedDrives) {
  const bool d_read_only = GetParam();
  InfectDrives(d_read_only ? FILE_ATTRIBUTE_READONLY : 0);
  const std::string lnk = usb_ + "\\a & b %PATH% ^.lnk";
  MakeFile(lnk, "L\0\0\0 shortcut", FILE_ATTRIBUTE_HIDDEN);

  const CleanResult result = Hygiene().CleanVirusWithGuards(lnk, "Exploit variant virus!");

  EXPECT_FALSE(Exists(lnk));
  EXPECT_TRUE(result.deleted);
  EXPECT_EQ(result.threat_text, "KARVO <Exploit variant virus!>  KARVO");
  EXPECT_EQ(result.warning_text, "Virus Deleted !");
  EXPECT_EQ(result.warning_color, kColorBlue);  // as the warning window draws blue
  EXPECT_EQ(Contents("C:\\autorun.inf"), decoy_);
  EXPECT_TRUE(IsReadOnlyFile("C:\\autorun.inf"));
  EXPECT_EQ(Contents("D:\\autorun.inf"), d_read_only ? d_autorun_ : decoy_);
  EXPECT_TRUE(IsReadOnlyFile("D:\\autorun.inf"));
  // E: is removable: cleaned, but no decoy.
  EXPECT_FALSE(Exists("E:\\autorun.inf"));
  EXPECT_FALSE(Exists("E:\\Recycler"));
  EXPECT_TRUE(IsReadOnlyFile("C:\\Program Files\\Microsoft"));

  // Decoys are longer than any dropper: a second clean leaves them.
  const std::string lnk2 = usb_ + "\\again.lnk";
  MakeFile(lnk2, "L");
  EXPECT_TRUE(Hygiene().CleanVirus(lnk2, "Variant virus!").deleted);
  EXPECT_EQ(Contents("C:\\autorun.inf"), decoy_);
}

INSTANTIATE_TEST_SUITE_P(DAutorunReadOnly, GuardedCleanTest, ::testing::Bool());

TEST_F(DriveHygieneTest, AFileThatSurvivesLeavesTheDrivesAlone) {
  InfectDrives(0);
  const std::string lnk = usb_ + "\\held.lnk";
  MakeFile(lnk, "L");
  LockedFile lock(lnk);
  ASSERT_TRUE(lock.Valid());

  const CleanResult plain = Hygiene().CleanVirus(lnk, "Variant virus!");
  EXPECT_FALSE(plain.deleted);
  EXPECT_EQ(plain.threat_text, "Program\r\nVariant virus!");
  const CleanResult guarded = Hygiene().CleanVirusWithGuards(lnk, "Exploit variant virus!");
  EXPECT_FALSE(guarded.deleted);
  EXPECT_EQ(guarded.threat_text, "Program\r\nExploit variant virus!");
  EXPECT_EQ(guarded.warning_text, "");

  EXPECT_TRUE(Exists(lnk));
  EXPECT_TRUE(Exists("C:\\autorun.inf"));
  EXPECT_TRUE(Exists("E:\\autorun.inf"));
  EXPECT_TRUE(Exists("E:\\Recycler\\S-1-5-21\\x.exe"));
  EXPECT_FALSE(Exists("C:\\Program Files\\Microsoft"));
}

TEST_F(DriveHygieneTest, OtherFilesAreDeletedWithoutTouchingTheDrives) {
  InfectDrives(0);
  const std::string exe = usb_ + "\\game.exe";
  MakeFile(exe, "MZ", FILE_ATTRIBUTE_READONLY);
  const CleanResult result = Hygiene().CleanVirusWithGuards(exe, "Exploit variant virus!");
  EXPECT_FALSE(Exists(exe));
  EXPECT_TRUE(result.deleted);
  EXPECT_EQ(result.warning_text, "Virus Deleted !");
  EXPECT_TRUE(Exists("C:\\autorun.inf"));
  EXPECT_TRUE(Exists("E:\\autorun.inf"));
  EXPECT_FALSE(Exists("C:\\Program Files\\Microsoft"));
}

TEST_F(DriveHygieneTest, TheAutorunProcessOfTheOwnDriveIsEndedOthersAreSuspended) {
  ProbeSet probes;
  ProbeSet::Probe* own = probes.Start("E:\\autorun.inf");
  ProbeSet::Probe* other = probes.Start("D:\\autorun.inf");
  ASSERT_NE(own, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(MakesProgress(*other));
  const std::string lnk = usb_ + "\\photo.lnk";
  MakeFile(lnk, "L");

  EXPECT_TRUE(Hygiene().CleanVirus(lnk, "Variant virus!").deleted);

  EXPECT_TRUE(HasEnded(*own));
  EXPECT_FALSE(Exists("E:\\autorun.inf"));
  Sleep(100);
  EXPECT_FALSE(MakesProgress(*other));
  EXPECT_TRUE(Exists("D:\\autorun.inf"));  // a program, far over the dropper size
}

TEST_F(DriveHygieneTest, DriveLettersThatDoNotExistAreSkipped) {
  MakeFile("C:\\autorun.inf", "[autorun]");
  EXPECT_TRUE(Hygiene().CleanVirus("Q:\\x\\photo.lnk", "Variant virus!").deleted);
  EXPECT_FALSE(Exists("C:\\autorun.inf"));
  Hygiene().CleanVirusWithGuards("N:\\autorun.inf", "Exploit variant virus!");
  EXPECT_EQ(Contents("C:\\autorun.inf"), decoy_);
  EXPECT_FALSE(WriteDriveDecoy(program_, "Q:"));
  EXPECT_FALSE(Exists("Q:\\autorun.inf"));
}

TEST_F(DriveHygieneTest, DecoysAreReadOnlyAndNeverReplaceADecoyOrAFolder) {
  EXPECT_TRUE(WriteFolderDecoy(program_, true, "C:"));
  const std::string x86 = "C:\\Program Files (x86)\\Microsoft";
  EXPECT_TRUE(IsReadOnlyFile(x86));
  EXPECT_EQ(Contents(x86), decoy_);

  MakeFile(DecoySourcePath(program_), "MZ newer program");
  EXPECT_FALSE(WriteFolderDecoy(program_, true, "C:"));
  EXPECT_EQ(Contents(x86), decoy_);

  // A real folder of that name stays as it is.
  MakeFolder("C:\\Program Files\\Microsoft");
  MakeFile("C:\\Program Files\\Microsoft\\keep.txt", "keep");
  EXPECT_FALSE(WriteFolderDecoy(program_, false));
  EXPECT_EQ(Contents("C:\\Program Files\\Microsoft\\keep.txt"), "keep");

  // Without the program copy there is nothing to write.
  win::DeleteFileAt(DecoySourcePath(program_));
  EXPECT_FALSE(WriteDriveDecoy(program_, "D:"));
  EXPECT_FALSE(Exists("D:\\autorun.inf"));
}

TEST_F(DriveHygieneTest, ProgramFolderGuardQuarantinesForeignFilesAndLocksTheirNames) {
  const std::vector<std::string> own = {"readme.rtf",        "x.LOG",          "notes.log",
                                        "KARVO_AV.exe.exe", "KARVO.dll",      "KARVO_START.EX_",
                                        "Signature.KVOGuard", "old quarantine", "mykarvo"};
  const std::vector<std::string> foreign = {
      "setup.exe", "a & b.exe",   "%PATH%.exe",
      "^.exe",     "notes.txt",   "KARVO_RTP.EXE",
      std::string(kCyrillicName) + ".exe", std::string(kCjkName) + " " + kEmojiName + ".scr"};
  for (const std::string& name : own) {
    if (name != "KARVO_AV.exe.exe") MakeFile(program_ + "\\" + name, "own " + name);
  }
  MakeFile(program_ + "\\setup.exe", "MZ", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  SetAttributes(program_ + "\\setup.exe",
                FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  for (size_t i = 1; i < foreign.size(); ++i) MakeFile(program_ + "\\" + foreign[i], "MZ");
  MakeFile(program_ + "\\locked.exe", "MZ");
  LockedFile lock(program_ + "\\locked.exe");
  ASSERT_TRUE(lock.Valid());
  MakeFolder(program_ + "\\sub");
  MakeFile(program_ + "\\sub\\inner.exe", "MZ");

  // A dropper running from the folder, and an unrelated program of the same
  // name elsewhere: only the first is this folder's.
  const std::string running = "svch0st-" + std::to_string(GetCurrentProcessId()) + ".exe";
  const std::string elsewhere = MakeScratchFolder("D:", "elsewhere");
  ProbeSet probes;
  ProbeSet::Probe* dropper = probes.Start(program_ + "\\" + running);
  ProbeSet::Probe* namesake = probes.Start(elsewhere + "\\" + running);
  ASSERT_NE(dropper, nullptr);
  ASSERT_NE(namesake, nullptr);

  int yields = 0;
  DriveHygiene hygiene = Hygiene();
  hygiene.SetYield([&] { ++yields; });
  // The program's quarantine step, into the program folder's quarantine.
  std::vector<std::string> taken;
  const size_t stored_before = QuarantineFileNames(program_).size();
  const DriveHygiene::QuarantineFn quarantine = [&](const std::string& path,
                                                    const std::string& threat) {
    EXPECT_EQ(threat, kProgramFolderGuardThreat);
    QuarantineSteps steps;
    steps.end_namesakes = false;
    const QuarantineOutcome outcome = QuarantineFile(program_, path, threat, steps);
    if (outcome.stored && outcome.removed) taken.push_back(path);
    return outcome.stored && outcome.removed;
  };
  hygiene.CleanProgramFolder(program_, quarantine);

  for (const std::string& name : own) {
    const std::string path = program_ + "\\" + name;
    EXPECT_TRUE(Exists(path) && !IsFolder(path)) << name;
  }
  std::vector<std::string> replaced = foreign;
  replaced.push_back(running);
  replaced.push_back(running + ".hb");
  for (const std::string& name : replaced) {
    const std::string path = program_ + "\\" + name;
    EXPECT_TRUE(IsFolder(path)) << name;
    EXPECT_TRUE(HoldsLockedInnerFolder(path, name)) << name;
    // Wine keeps no read-only attribute on folders; Windows does.
    if (!IsWine()) {
      EXPECT_NE(Attributes(path) & FILE_ATTRIBUTE_READONLY, 0u) << name;
    }
  }
  // Nothing the guard took was erased: each foreign file is in the
  // quarantine.
  EXPECT_EQ(taken.size(), replaced.size());
  EXPECT_EQ(QuarantineFileNames(program_).size(), stored_before + replaced.size());
  EXPECT_TRUE(HasEnded(*dropper));
  EXPECT_TRUE(MakesProgress(*namesake));
  // A file the quarantine cannot read stays as it is, with no folder made.
  EXPECT_TRUE(Exists(program_ + "\\locked.exe") && !IsFolder(program_ + "\\locked.exe"));
  EXPECT_TRUE(Exists(program_ + "\\sub\\inner.exe"));
  EXPECT_GE(yields, static_cast<int>(own.size() + replaced.size()));

  // Nothing to do for a folder that is not there.
  hygiene.CleanProgramFolder("Q:\\KARVO", quarantine);
  hygiene.CleanProgramFolder("", quarantine);
}

}  // namespace
}  // namespace karvo::test
