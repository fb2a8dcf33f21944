// The shield's checks of one file, its process file check and its drive
// housekeeping, in this process against real files, drives and probe
// processes, with recording fakes of the program around them
// (shield_fakes.h: the quarantine moves a file into a folder of the test's).
//
// Drives: C: and D: are fixed, E: removable. The tests write the drive
// roots' autorun.inf, Recycler and Watermark.exe and remove them again, so
// they run alone.
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/path_text.h"
#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"
#include "detect/heuristic_sample.h"
#include "detect/signature_db.h"
#include "heuristics_corpus.h"
#include "pe_icon_corpus.h"
#include "shell_link_corpus.h"
#include "remedy/forced_removal.h"
#include "shield/drive_housekeeping.h"
#include "shield/explorer_watcher.h"
#include "shield/file_check.h"
#include "shield/models/shield_model.h"
#include "shield/process_watcher.h"
#include "shield/realtime_checks.h"
#include "tests/portable/shell_link_builder.h"
#include "tests/win32/probe_util.h"
#include "tests/win32/shield_fakes.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/file_api.h"
#include "winapi/system_folders.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// A name between two ";" after the bytes "KA" written in hexadecimal,
// which the text holds.
constexpr char kEmbeddedText[] = "4B41;Trojan.Embedded; a harmless KARVO test text\r\n";
constexpr size_t kGuardSize = 40000;  // longer than any dropper's autorun.inf

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

uint64_t SizeOf(const std::string& path) {
  std::optional<win::AttributeData> data = win::AttributeDataOf(path);
  return data ? data->size : 0;
}

bool IsReadOnly(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

// What a drive root may hold from an earlier test or program run.
void ClearDriveRoot(const std::string& drive) {
  for (const char* name : {"\\autorun.inf", "\\Watermark.exe"}) {
    const std::string path = drive + name;
    SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    if (win::IsFolder(path)) DeleteTreeManual(path);
    DeleteFileA(path.c_str());
  }
  DeleteTreeManual(drive + "\\Recycler");
}

class ShieldChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program on C: (the system drive): D: is then a drive of no
    // special standing, as the passes treat the system and program drives
    // first.
    program_ = MakeScratchFolder("C:", "shield program");
    quarantine_ = MakeScratchFolder("D:", "shield store");
    files_ = MakeScratchFolder("D:", "shield files");
    ASSERT_FALSE(program_.empty() || quarantine_.empty() || files_.empty());
    // The guard source: longer than any dropper's autorun.inf.
    ASSERT_TRUE(WriteBytes(program_ + "\\KARVO_AV.exe.exe", std::string(kGuardSize, 'G')));
    for (const char* drive : {"C:", "D:", "E:"}) ClearDriveRoot(drive);
    host_ = std::make_unique<FakeShieldHost>(program_, quarantine_);
    checks_ = std::make_unique<RealTimeChecks>(*host_, shield_, warnings_);
    housekeeping_ = std::make_unique<DriveHousekeeping>(*host_, *checks_);
    file_check_ =
        std::make_unique<RealTimeFileCheck>(*host_, shield_, *checks_, *housekeeping_, warnings_);
    StartShield(shield_);
  }

  void TearDown() override {
    for (const char* drive : {"C:", "D:", "E:"}) ClearDriveRoot(drive);
  }

  // The harmless test files, written once into a folder of their own.
  const std::vector<testfiles::TestFile>& TestFiles() {
    if (test_files_.empty()) {
      test_folder_ = MakeScratchFolder("D:", "shield test files");
      std::string error;
      EXPECT_TRUE(testfiles::WriteTestFiles(test_folder_, test_files_, error)) << error;
    }
    return test_files_;
  }
  // A test file copied to `target`.
  void CopyTestFile(const std::string& name, const std::string& target) {
    TestFiles();
    ASSERT_TRUE(win::CopyFileTo(test_folder_ + "\\" + name, target, false)) << name;
  }

  std::string program_, quarantine_, files_, test_folder_;
  std::vector<testfiles::TestFile> test_files_;
  ShieldModel shield_;
  RecordingWarnings warnings_;
  std::unique_ptr<FakeShieldHost> host_;
  std::unique_ptr<RealTimeChecks> checks_;
  std::unique_ptr<DriveHousekeeping> housekeeping_;
  std::unique_ptr<RealTimeFileCheck> file_check_;
};

// ------------------------------------------------------------ housekeeping

TEST_F(ShieldChecksTest, TheEntryPassTakesDroppersAndGuardsOnlyTheFixedDrives) {
  ASSERT_TRUE(WriteBytes("D:\\autorun.inf", std::string(200, 'a')));
  ASSERT_TRUE(win::CreateFolderAt("D:\\Recycler"));
  ASSERT_TRUE(WriteBytes("D:\\Recycler\\hidden worm.exe", "MZ worm"));
  ASSERT_TRUE(WriteBytes("E:\\autorun.inf", std::string(200, 'e')));

  housekeeping_->EntryPass();

  // D:'s dropper and everything in its Recycler went to the quarantine,
  // and the guard file took the dropper's place.
  const std::vector<std::string> taken = host_->QuarantinedPaths();
  EXPECT_NE(std::find(taken.begin(), taken.end(), "D:\\autorun.inf"), taken.end());
  EXPECT_NE(std::find(taken.begin(), taken.end(), "D:\\Recycler\\hidden worm.exe"), taken.end());
  EXPECT_FALSE(Exists("D:\\Recycler"));
  EXPECT_EQ(SizeOf("D:\\autorun.inf"), kGuardSize);
  EXPECT_TRUE(IsReadOnly("D:\\autorun.inf"));
  EXPECT_EQ(SizeOf("C:\\autorun.inf"), kGuardSize);
  // The removable drive: neither its autorun.inf taken nor a guard.
  EXPECT_EQ(SizeOf("E:\\autorun.inf"), 200u);

  // A second entry pass finds the guards and leaves them (no dropper, no
  // Recycler cleaning).
  host_->quarantined.clear();
  housekeeping_->EntryPass();
  EXPECT_TRUE(host_->quarantined.empty());
  EXPECT_EQ(SizeOf("D:\\autorun.inf"), kGuardSize);
}

// The entry pass puts the program folder's "KARVO" first where the
// Program Files guard goes (the later guard steps then find it there), read
// only like every guard; whatever is there already stays.
TEST_F(ShieldChecksTest, TheEntryPassPutsTheKarvoGuardSourceInProgramFiles) {
  const std::string target = win::WindowsDirectory().substr(0, 2) + "\\Program Files\\Microsoft";
  const auto remove_target = [&] {
    SetAttributes(target, FILE_ATTRIBUTE_NORMAL);
    if (win::IsFolder(target)) DeleteTreeManual(target);
    DeleteFileA(target.c_str());
  };
  remove_target();
  const std::string source(kGuardSize + 1, 'K');
  ASSERT_TRUE(WriteBytes(program_ + kProgramFilesGuardSourceName, source));
  housekeeping_->EntryPass();
  std::string placed;
  EXPECT_TRUE(ReadBytes(target, placed) && placed == source) << "the \"KARVO\" copy is not there";
  EXPECT_TRUE(IsReadOnly(target));

  // A file of another's, or a folder, is not the program's to replace.
  remove_target();
  ASSERT_TRUE(WriteBytes(target, "someone else's"));
  housekeeping_->EntryPass();
  EXPECT_TRUE(ReadBytes(target, placed) && placed == "someone else's");
  remove_target();
  ASSERT_TRUE(win::CreateFolderAt(target));
  housekeeping_->EntryPass();
  EXPECT_TRUE(win::IsFolder(target));
  remove_target();
}

TEST_F(ShieldChecksTest, AnAutorunInfOfAnotherSizeOrKindIsLeftAlone) {
  // 40,000 bytes: not a dropper's, and not the program's to overwrite.
  ASSERT_TRUE(WriteBytes("D:\\autorun.inf", std::string(40000, 'x')));
  ASSERT_TRUE(win::CreateFolderAt("E:\\autorun.inf"));
  housekeeping_->EntryPass();
  housekeeping_->ProcessWatcherPass();
  EXPECT_TRUE(host_->quarantined.empty());
  std::string content;
  ASSERT_TRUE(ReadBytes("D:\\autorun.inf", content));
  EXPECT_EQ(content, std::string(40000, 'x'));
  EXPECT_FALSE(IsReadOnly("D:\\autorun.inf"));
  EXPECT_TRUE(win::IsFolder("E:\\autorun.inf"));
}

TEST_F(ShieldChecksTest, TheWatcherAndFileCheckPassesTakeDroppersOffEveryDrive) {
  ASSERT_TRUE(WriteBytes("E:\\autorun.inf", std::string(200, 'e')));
  ASSERT_TRUE(win::CreateFolderAt("E:\\Recycler"));
  ASSERT_TRUE(WriteBytes("E:\\Recycler\\x.exe", "MZ"));
  housekeeping_->ProcessWatcherPass();
  EXPECT_FALSE(Exists("E:\\autorun.inf"));
  EXPECT_FALSE(Exists("E:\\Recycler"));
  // No guard is written by the watcher's pass.
  EXPECT_FALSE(Exists("C:\\autorun.inf"));

  // A file checked on E: runs the per-file pass: the drive's dropper and
  // its Watermark.exe go, the fixed drives get their guards, E: none.
  ASSERT_TRUE(WriteBytes("E:\\autorun.inf", std::string(300, 'e')));
  ASSERT_TRUE(WriteBytes("E:\\Watermark.exe", "MZ dropper"));
  const std::string on_e = MakeScratchFolder("E:", "shield e") + "\\new.txt";
  ASSERT_TRUE(WriteBytes(on_e, "plain text"));
  file_check_->tmrGetAddExplo2Timer(on_e, false);
  EXPECT_FALSE(Exists("E:\\autorun.inf"));
  EXPECT_FALSE(Exists("E:\\Watermark.exe"));
  EXPECT_EQ(SizeOf("C:\\autorun.inf"), kGuardSize);
  EXPECT_EQ(SizeOf("D:\\autorun.inf"), kGuardSize);

  // With the shield off the per-file check does nothing, not even its pass.
  StopShield(shield_);
  ASSERT_TRUE(WriteBytes("E:\\autorun.inf", std::string(300, 'e')));
  file_check_->tmrGetAddExplo2Timer(on_e, false);
  EXPECT_EQ(SizeOf("E:\\autorun.inf"), 300u);
}

TEST_F(ShieldChecksTest, ADropperThatCannotBeStoredStaysWhereItIs) {
  host_->refuse_quarantine = true;
  ASSERT_TRUE(WriteBytes("D:\\autorun.inf", std::string(200, 'a')));
  housekeeping_->ProcessWatcherPass();
  EXPECT_EQ(SizeOf("D:\\autorun.inf"), 200u);
}

// A stick on E: as a shortcut worm leaves it: a folder hidden (hidden and
// system) with a file, its shortcut starting the hidden script through
// cmd.exe and then opening the folder, the script, the worm's autorun.inf.
// A file checked on the stick runs the per-file pass: the pieces go to the
// quarantine under their names, the blocker takes the autorun.inf's place,
// the folder is shown again, a log line and a row name each step. On the
// fixed D: the same layout is left as it is.
TEST_F(ShieldChecksTest, TheWormStepTakesAStickWormAndGivesBackWhatItHid) {
  const DWORD hidden_system = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (const std::string drive : {"E:", "D:"}) {
    ASSERT_TRUE(win::CreateFolderAt(drive + "\\Holiday"));
    ASSERT_TRUE(WriteBytes(drive + "\\Holiday\\beach.jpg", "a picture"));
    ASSERT_TRUE(SetAttributes(drive + "\\Holiday", hidden_system));
    const link_fixture::Bytes link = link_fixture::CommandLink(
        "C:\\windows\\system32\\cmd.exe", "/c start x.vbs & start explorer \"Holiday\"");
    ASSERT_TRUE(WriteBytes(drive + "\\Holiday.lnk", std::string(link.begin(), link.end())));
    ASSERT_TRUE(WriteBytes(drive + "\\x.vbs", "WScript.Echo 1"));
    ASSERT_TRUE(SetAttributes(drive + "\\x.vbs", hidden_system));
  }
  ASSERT_TRUE(WriteBytes("E:\\autorun.inf", "[autorun]\r\nopen=wscript.exe x.vbs\r\n"));
  const std::string on_e = MakeScratchFolder("E:", "worm stick") + "\\new.txt";
  ASSERT_TRUE(WriteBytes(on_e, "plain text"));

  file_check_->tmrGetAddExplo2Timer(on_e, false);

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"E:\\Holiday.lnk", "Worm Shortcut"},
      {"E:\\x.vbs", "Started by Worm Shortcut"},
      {"E:\\autorun.inf", "Worm autorun.inf"}};
  for (const auto& piece : expected) {
    EXPECT_NE(std::find(host_->quarantined.begin(), host_->quarantined.end(), piece),
              host_->quarantined.end())
        << piece.first;
    if (piece.first != "E:\\autorun.inf") {
      EXPECT_FALSE(Exists(piece.first)) << piece.first;
    }
  }
  EXPECT_EQ(SizeOf("E:\\autorun.inf"), kGuardSize) << "the blocker is in the root";
  EXPECT_EQ(Attributes("E:\\Holiday") & hidden_system, 0u);
  std::string picture;
  EXPECT_TRUE(ReadBytes("E:\\Holiday\\beach.jpg", picture) && picture == "a picture");
  const std::vector<std::string>& rows = host_->threat_rows.rows;
  for (const std::string row : {"Worm Shortcut | E:\\Holiday.lnk | Shortcut | Quarantined",
                                "Started by Worm Shortcut | E:\\x.vbs | Script File | Quarantined",
                                "Worm autorun.inf | E:\\autorun.inf | Autorun File | Quarantined",
                                "Hidden by worm | E:\\Holiday | Folder | Restored"}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
  }
  std::string log;
  ASSERT_TRUE(ReadBytes(program_ + "\\Log\\KARVO_log.txt", log));
  EXPECT_NE(log.find("Hidden by worm, Restored: the folder E:\\Holiday is shown again"),
            std::string::npos)
      << log;

  // Looked at again (its own changes mark the root changed once), nothing
  // more is taken; then the unchanged root is not read at all.
  const size_t taken = host_->quarantined.size();
  const size_t listed = rows.size();
  housekeeping_->ExplorerPass("E:");
  housekeeping_->ExplorerPass("E:");
  EXPECT_EQ(host_->quarantined.size(), taken);
  EXPECT_EQ(rows.size(), listed);

  // The fixed drive: nothing is taken or shown.
  housekeeping_->ExplorerPass("D:");
  EXPECT_TRUE(Exists("D:\\Holiday.lnk"));
  EXPECT_EQ(Attributes("D:\\x.vbs") & hidden_system, hidden_system);
  EXPECT_EQ(Attributes("D:\\Holiday") & hidden_system, hidden_system);

  for (const std::string drive : {"E:", "D:"}) {
    for (const char* name : {"\\Holiday.lnk", "\\x.vbs", "\\Holiday\\beach.jpg"}) {
      SetAttributes(drive + name, FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((drive + name).c_str());
    }
    SetAttributes(drive + "\\Holiday", FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA((drive + "\\Holiday").c_str());
  }
}

// A stick whose user hid a folder (hidden and system) and that carries no
// worm piece: the shield's passes change nothing on it.
TEST_F(ShieldChecksTest, AStickWithoutAWormPieceKeepsWhatItsUserHid) {
  const DWORD hidden_system = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(win::CreateFolderAt("E:\\Private"));
  ASSERT_TRUE(SetAttributes("E:\\Private", hidden_system));
  const std::string on_e = MakeScratchFolder("E:", "user stick") + "\\new.txt";
  ASSERT_TRUE(WriteBytes(on_e, "plain text"));
  file_check_->tmrGetAddExplo2Timer(on_e, false);
  housekeeping_->ProcessWatcherPass();
  EXPECT_EQ(Attributes("E:\\Private") & hidden_system, hidden_system);
  EXPECT_TRUE(host_->threat_rows.rows.empty());
  SetAttributes("E:\\Private", FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryA("E:\\Private");
}

// ------------------------------------------------------------ real-time checks

TEST_F(ShieldChecksTest, AnEmbeddedNameIsListedOrWarnedAboutOnce) {
  const std::string path = files_ + "\\embedded.txt";
  ASSERT_TRUE(WriteBytes(path, kEmbeddedText));

  std::string listed = path;
  checks_->RtpFileCheck(listed);
  ASSERT_EQ(host_->reports.rows.size(), 1u);
  EXPECT_EQ(host_->reports.rows[0].row.threat_type, "Trojan.Embedded");
  EXPECT_EQ(host_->reports.rows[0].scan_status, "RTP Warning");
  EXPECT_TRUE(warnings_.files.empty());

  host_->settings.warmess = "1";
  std::string warned = path;
  checks_->BeginFile();
  checks_->RtpFileCheck(warned);
  ASSERT_EQ(warnings_.files.size(), 1u);
  EXPECT_EQ(warnings_.files[0].headline, "Virus found! Trojan.Embedded");
  EXPECT_EQ(warnings_.files[0].location, path);
  EXPECT_TRUE(warned.empty()) << "the check of the file ends with its warning";
}

TEST_F(ShieldChecksTest, AProgramTheChecksFindButDoNotReportIsNotSuspended) {
  // A program running under the name of the file checked.
  ProbeSet probes;
  ProbeSet::Probe* probe = probes.Start(MakeScratchFolder("D:", "shield run") + "\\emb worm.exe");
  ASSERT_NE(probe, nullptr);
  // The file: a program holding the byte runs of shortcut exploit A. A
  // program's finds are not reported (its chunk starts with "MZ").
  const std::string exe = files_ + "\\emb worm.exe";
  static const char kExploitA[] =
      "\x50\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D"
      "\xEC\x21\xEA\x3A\x69\x10\xA2\xDD"
      "\x00\x00\x00\x6A";
  const std::string exploit_a(kExploitA, sizeof kExploitA - 1);
  ASSERT_TRUE(WriteBytes(exe, "MZ program " + exploit_a + " data"));

  for (const char* warmess : {"0", "1"}) {
    host_->settings.warmess = warmess;
    std::string path = exe;
    checks_->BeginFile();
    checks_->RtpFileCheck(path);
    checks_->RtpFileCheckSilent(exe, true);
  }
  EXPECT_TRUE(host_->reports.rows.empty());
  EXPECT_TRUE(warnings_.files.empty());
  EXPECT_TRUE(MakesProgress(*probe)) << "the program was suspended";

  // The same find in a file that is no program is reported, and its
  // program suspended.
  const std::string text = files_ + "\\txt worm.exe";
  ASSERT_TRUE(WriteBytes(text, "text " + exploit_a + " data"));
  ProbeSet::Probe* running = probes.Start(MakeScratchFolder("D:", "shield run") + "\\txt worm.exe");
  ASSERT_NE(running, nullptr);
  host_->settings.warmess = "0";
  std::string path = text;
  checks_->RtpFileCheck(path);
  EXPECT_EQ(host_->reports.rows.size(), 1u);
  EXPECT_FALSE(MakesProgress(*running)) << "the reported program goes on";
}

TEST_F(ShieldChecksTest, AShortcutExploitCleansTheDriveRootsBeforeItsOneWarning) {
  host_->settings.warmess = "1";
  ASSERT_TRUE(WriteBytes("D:\\autorun.inf", std::string(200, 'a')));
  ASSERT_TRUE(WriteBytes("E:\\autorun.inf", std::string(200, 'e')));
  const std::string lnk = files_ + "\\exploit.lnk";
  CopyTestFile("shortcut_exploit_a.lnk", lnk);

  file_check_->tmrGetAddExplo2Timer(lnk, false);
  EXPECT_FALSE(Exists("D:\\autorun.inf"));
  EXPECT_FALSE(Exists("E:\\autorun.inf"));
  // The shortcut, pattern and file checks all find it: one warning.
  ASSERT_EQ(warnings_.files.size(), 1u);
  EXPECT_EQ(warnings_.files[0].location, lnk);
}

TEST_F(ShieldChecksTest, ShortcutsBesideAnAutorunInfGoOnlyInADriveRoot) {
  // E:\autorun.inf with a shortcut beside it and a Recycler.
  ASSERT_TRUE(WriteBytes("E:\\autorun.inf", "[autorun]\r\nopen=worm.exe\r\n"));
  ASSERT_TRUE(WriteBytes("E:\\Photos.lnk", "L shortcut"));
  ASSERT_TRUE(win::CreateFolderAt("E:\\Recycler"));
  ASSERT_TRUE(WriteBytes("E:\\Recycler\\worm.exe", "MZ"));
  // The same on a user's desktop folder.
  const std::string desktop = MakeScratchFolder("D:", "Desktop");
  ASSERT_TRUE(WriteBytes(desktop + "\\autorun.inf", "[autorun]\r\n"));
  ASSERT_TRUE(WriteBytes(desktop + "\\Report.lnk", "L shortcut"));

  std::string root_file = "E:\\autorun.inf";
  checks_->RtpFileCheck(root_file);
  EXPECT_FALSE(Exists("E:\\Photos.lnk"));
  EXPECT_FALSE(Exists("E:\\Recycler"));
  std::string desktop_file = desktop + "\\autorun.inf";
  checks_->RtpFileCheck(desktop_file);
  EXPECT_TRUE(Exists(desktop + "\\Report.lnk"));
  // Taken, not erased.
  const std::vector<std::string> taken = host_->QuarantinedPaths();
  EXPECT_NE(std::find(taken.begin(), taken.end(), "E:\\Photos.lnk"), taken.end());
  EXPECT_NE(std::find(taken.begin(), taken.end(), "E:\\Recycler\\worm.exe"), taken.end());
}

TEST_F(ShieldChecksTest, ThePerFileCheckReportsEachEnginesFindOnceAndLooksAtNothingElse) {
  TestFiles();
  // The checksum list beside the program.
  CopyTestFile(testfiles::kListFileName, program_ + "\\" + testfiles::kListFileName);
  host_->database.records.push_back({testfiles::kPosKeyThreat, "", "", "", ""});
  for (const testfiles::TestFile& f : test_files_) {
    if (f.engine == "poskey") {
      host_->database.records.back().positional_key = PositionalKey(test_folder_ + "\\" + f.name);
    }
  }
  std::string checksum_name;
  for (const testfiles::TestFile& f : test_files_)
    if (f.engine == "checksum") checksum_name = f.threat;

  struct Case {
    const char* source;
    const char* name;
    const char* threat;  // "" for none
  };
  const Case cases[] = {
      {"sampled_checksum.exe", "checksum.exe", checksum_name.c_str()},
      {"positional_key_hit.bin", "poskey.bin", testfiles::kPosKeyThreat},
      {"pattern1_pure.exe", "pattern.exe", "w32.service.exe"},
      {"pattern6_in_host.exe", "in host.exe", "w32.spooler"},
      {"checksum_list_hit.bin", "listed.bin", testfiles::kCrcListThreat},
      {"eicar.com", "eicar.com", "EICAR-Test-File"},
      {"clean_text.txt", "clean.txt", ""},
      {"clean_program.exe", "clean_prog.exe", ""},
      {"clean_eicar_with_tail.txt", "eicar_tail.txt", ""},
      {"near_miss_truncated.exe", "near_miss.exe", ""},
      // Named 16 characters or more: the heuristics pass it over, every
      // engine still names it.
      {"sampled_checksum.exe", "checksum_123.exe", checksum_name.c_str()},
      {"pattern2_in_host.exe", "a program of a long name.exe", "w32.Burmecia"},
  };
  host_->settings.warmess = "1";
  for (const Case& c : cases) {
    const std::string path = files_ + "\\" + c.name;
    CopyTestFile(c.source, path);
    warnings_.files.clear();
    file_check_->tmrGetAddExplo2Timer(path, false);
    if (*c.threat) {
      ASSERT_EQ(warnings_.files.size(), 1u) << c.name;
      EXPECT_EQ(warnings_.files[0].headline, "Virus found!") << c.name;
      EXPECT_EQ(warnings_.files[0].threat, c.threat) << c.name;
    } else {
      EXPECT_TRUE(warnings_.files.empty()) << c.name;
    }
  }
  EXPECT_TRUE(host_->reports.rows.empty());

  // The word check lists its find whatever the warning option...
  const std::string word = files_ + "\\copyfile.txt";
  CopyTestFile("copyfile_word.txt", word);
  file_check_->tmrGetAddExplo2Timer(word, false);
  ASSERT_EQ(host_->reports.rows.size(), 1u);
  EXPECT_EQ(host_->reports.rows[0].row.scanning_type, "Str File");
  EXPECT_EQ(host_->reports.rows[0].row.file_name, word);
  // ...within the heuristics' limits only: not under a long name, nor in a
  // file over 50 KB.
  std::string text;
  ASSERT_TRUE(ReadBytes(test_folder_ + "\\copyfile_word.txt", text));
  ASSERT_TRUE(WriteBytes(files_ + "\\copyfile_long_name.txt", text));
  ASSERT_TRUE(WriteBytes(files_ + "\\copyfile_big.txt", text + std::string(60000, ' ')));
  file_check_->tmrGetAddExplo2Timer(files_ + "\\copyfile_long_name.txt", false);
  file_check_->tmrGetAddExplo2Timer(files_ + "\\copyfile_big.txt", false);
  EXPECT_EQ(host_->reports.rows.size(), 1u);

  // The program's own files and its quarantine folder are never looked at.
  const std::string store = program_ + "\\quarantine";
  ASSERT_TRUE(win::CreateFolderAt(store));
  CopyTestFile("sampled_checksum.exe", store + "\\worm.exe");
  CopyTestFile("sampled_checksum.exe", program_ + "\\KARVO_START.exe");
  warnings_.files.clear();
  file_check_->tmrGetAddExplo2Timer(store + "\\worm.exe", false);
  file_check_->tmrGetAddExplo2Timer(program_ + "\\karvo_start.EXE", false);
  EXPECT_TRUE(warnings_.files.empty());
}

// Sparse files of 4 GiB and 100 GiB on the watched drive: the per-file check
// passes over them without reading them through and leaves them as they are.
TEST_F(ShieldChecksTest, HugeSparseFilesArePassedOverUnread) {
  host_->settings.warmess = "1";
  const std::pair<const char*, int64_t> cases[] = {{"sparse 4 GiB.exe", int64_t{4} << 30},
                                                   {"sparse 100 GiB.exe", int64_t{100} << 30}};
  for (const auto& [name, size] : cases) {
    SCOPED_TRACE(name);
    const std::string path = files_ + "\\" + name;
    HANDLE file = CreateFileW(win::WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = size;
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (!sized) GTEST_SKIP() << "the test drive holds no file of this size";
    int reads = 0;
    {
      const FileOpenWatch watch([&](const std::string& opened) { reads += opened == path; });
      warnings_.files.clear();
      file_check_->tmrGetAddExplo2Timer(path, false);
    }
    EXPECT_LE(reads, 1) << "opened more than once to be measured";
    EXPECT_TRUE(warnings_.files.empty());
    EXPECT_EQ(SizeOf(path), static_cast<uint64_t>(size));
    DeleteFileW(win::WidePath(path).c_str());
  }
}

// Every seed of the fuzzers' corpora for shortcuts, icons in programs and
// the heuristics, dropped on the watched drive under a name of its kind:
// the check ends for each, warns at most once, and a file it names nothing
// in stays whole where it is.
TEST_F(ShieldChecksTest, TheFuzzersSeedsOnTheWatchedDriveEachGetOneOutcome) {
  host_->settings.warmess = "1";
  struct Corpus {
    const char* ending;
    std::span<const fixture::EmbeddedFile> files;
  };
  const Corpus corpora[] = {{"", fixture::k_shell_link_corpus},
                            {".exe", fixture::k_pe_icon_corpus},
                            {".dat", fixture::k_heuristics_corpus}};
  int checked = 0;
  for (const Corpus& corpus : corpora) {
    for (const fixture::EmbeddedFile& seed : corpus.files) {
      const std::string name = "seed " + std::string(seed.name) + corpus.ending;
      SCOPED_TRACE(name);
      const std::string path = files_ + "\\" + name;
      const std::string bytes(seed.bytes.begin(), seed.bytes.end());
      ASSERT_TRUE(WriteBytes(path, bytes));
      warnings_.files.clear();
      const size_t rows = host_->reports.rows.size();
      file_check_->tmrGetAddExplo2Timer(path, false);
      ++checked;
      EXPECT_LE(warnings_.files.size(), 1u);
      if (warnings_.files.empty() && host_->reports.rows.size() == rows) {
        std::string now;
        EXPECT_TRUE(ReadBytes(path, now) && now == bytes) << "a file named nothing was touched";
      }
    }
  }
  EXPECT_GT(checked, 10);
}

TEST_F(ShieldChecksTest, InSystemProcessModeTheProfilesFolderOfTheSystemIsWatched) {
  // The system's profile folder is C:\users\<user> under Wine, as on
  // Windows 7: its parent holds every user's files.
  EXPECT_TRUE(EqualsUpper(checks_->profile_root(), "C:\\users")) << checks_->profile_root();
  host_->settings.system_process = "1";
  host_->settings.warmess = "1";
  const std::string users = MakeScratchFolder("C:\\users\\Public", "shield users");
  const std::string elsewhere = MakeScratchFolder("D:", "shield elsewhere");
  ASSERT_FALSE(users.empty() || elsewhere.empty());
  CopyTestFile("pattern1_pure.exe", users + "\\dropped.exe");
  CopyTestFile("pattern1_pure.exe", elsewhere + "\\dropped.exe");
  file_check_->tmrGetAddExplo2Timer(elsewhere + "\\dropped.exe", false);
  EXPECT_TRUE(warnings_.files.empty()) << "a folder outside the watched places";
  file_check_->tmrGetAddExplo2Timer(users + "\\dropped.exe", false);
  ASSERT_EQ(warnings_.files.size(), 1u);
  EXPECT_EQ(warnings_.files[0].location, users + "\\dropped.exe");
}

// ------------------------------------------------------------ process file check

TEST_F(ShieldChecksTest, ARunningProgramOfASignatureRecordIsEndedStoredAndDeleted) {
  ProbeSet probes;
  const std::string exe = files_ + "\\pk worm.exe";
  ProbeSet::Probe* worm = probes.Start(exe);
  ASSERT_NE(worm, nullptr);
  host_->database.records.push_back({"Worm.PosKey", "", PositionalKey(exe), "", ""});

  uint32_t pid = worm->pid;
  EXPECT_TRUE(file_check_->CheckRunningFile(exe, pid));
  EXPECT_EQ(pid, 0u);
  EXPECT_TRUE(HasEnded(*worm));
  EXPECT_FALSE(Exists(exe));
  ASSERT_EQ(host_->QuarantinedPaths(), (std::vector<std::string>{exe}));
  ASSERT_EQ(warnings_.files.size(), 1u) << "one warning for one find";
  EXPECT_EQ(warnings_.files[0].headline, " CLEAN VIRUS and QUARANTINE FILE ");
  EXPECT_EQ(shield_.found, 1);
  EXPECT_EQ(shield_.deleted_files, 1);
}

TEST_F(ShieldChecksTest, TheProcessFileCheckSparesCriticalProcessesAndStopsWhenAWarningCloses) {
  // Windows' lsass.exe (a stand-in in the system folder, where the real one
  // lies), matching a record: its process is spared.
  const std::string system_exe = win::SystemDirectory() + "\\lsass.exe";
  ASSERT_FALSE(Exists(system_exe)) << "a stand-in cannot take the place of " << system_exe;
  struct Remove {
    std::string path;
    ~Remove() {
      win::DeleteFileAt(path);
      win::DeleteFileAt(path + ".hb");
    }
  } remove_stand_in{system_exe};
  ProbeSet probes;
  ProbeSet::Probe* critical = probes.Start(system_exe);
  ASSERT_NE(critical, nullptr);
  host_->database.records.push_back({"Worm.Named.Lsass", "", PositionalKey(system_exe), "", ""});
  uint32_t pid = critical->pid;
  file_check_->CheckRunningFile(system_exe, pid);
  EXPECT_TRUE(MakesProgress(*critical)) << "Windows' own lsass.exe was ended or suspended";
  // The same name in a user's folder is a threat like any other.
  const std::string impostor = MakeScratchFolder("D:", "shield impostor") + "\\lsass.exe";
  ProbeSet::Probe* borrowed = probes.Start(impostor);
  ASSERT_NE(borrowed, nullptr);
  pid = borrowed->pid;
  EXPECT_TRUE(file_check_->CheckRunningFile(impostor, pid));
  EXPECT_TRUE(HasEnded(*borrowed)) << "a threat named lsass.exe in a user's folder runs on";

  // A warning closed while the record walk runs ("Close" clears
  // RtpContinue): that walk stops without a match...
  const std::string other = files_ + "\\other worm.exe";
  ProbeSet::Probe* worm = probes.Start(other);
  ASSERT_NE(worm, nullptr);
  // (The probes share one program, so the deny-list record would match the
  // worm too: the worm's record comes second, after one that matches
  // nothing, so that a yield falls inside the walk before it.)
  host_->database.records = {{"Nothing.Here", "", PositionalKeyOfBytes({}), "", ""},
                             {"Worm.Other", "", PositionalKey(other), "", ""}};
  host_->on_yield = [this] { shield_.rtp_continue = false; };
  uint32_t other_pid = worm->pid;
  EXPECT_FALSE(file_check_->CheckRunningFile(other, other_pid));
  EXPECT_TRUE(MakesProgress(*worm));
  // ...and the next check, the shield still on, finds the program again.
  host_->on_yield = nullptr;
  other_pid = worm->pid;
  EXPECT_TRUE(file_check_->CheckRunningFile(other, other_pid));
  EXPECT_FALSE(MakesProgress(*worm)) << "the threat still runs";
}

TEST_F(ShieldChecksTest, AFileTooShortForAnyKeyByteMatchesNoRecord) {
  const std::string small = files_ + "\\small.exe";
  ASSERT_TRUE(WriteBytes(small, "MZ small program"));
  // A record with the key every file under 512 bytes has.
  host_->database.records.push_back({"Everything.Small", "", PositionalKeyOfBytes({}), "", ""});
  uint32_t pid = 0;
  EXPECT_FALSE(file_check_->CheckRunningFile(small, pid));
  host_->settings.warmess = "1";
  file_check_->tmrGetAddExplo2Timer(small, false);
  EXPECT_TRUE(warnings_.files.empty());
  EXPECT_TRUE(Exists(small));
}

// ------------------------------------------------------- Explorer watcher

// A stand-in for an Explorer window: a visible top-level window of
// `top_class` with the chain of child windows `chain` under it, the last
// of which shows `text`. The classes are this process's own, registered
// under Explorer's class names.
class StandInExplorer {
 public:
  StandInExplorer(const wchar_t* top_class, std::initializer_list<const wchar_t*> chain,
                  const std::string& text) {
    HWND parent = Make(top_class, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    top_ = parent;
    for (const wchar_t* cls : chain) parent = Make(cls, parent, WS_CHILD | WS_VISIBLE);
    SetWindowTextW(parent, win::Wide(text).c_str());
  }
  ~StandInExplorer() {
    if (top_) DestroyWindow(top_);
  }
  HWND top() const { return top_; }
  void Front() {
    SetForegroundWindow(top_);
    Pump();
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

 private:
  static HWND Make(const wchar_t* cls, HWND parent, DWORD style) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    RegisterClassW(&wc);  // already registered by an earlier stand-in: fine
    return CreateWindowExW(0, cls, L"", style, 10, 10, 300, 200, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  HWND top_ = nullptr;
};

const std::initializer_list<const wchar_t*> kXpChain = {L"WorkerW", L"ReBarWindow32",
                                                        L"ComboBoxEx32", L"ComboBox", L"Edit"};
const std::initializer_list<const wchar_t*> kSevenChain = {
    L"WorkerW", L"ReBarWindow32", L"Address Band Root", L"msctls_progress32",
    L"Breadcrumb Parent", L"ToolbarWindow32"};

TEST(ExplorerAddress, ReadsTheForegroundExplorersFolderInBothLayouts) {
  struct Case {
    const char* what;
    const wchar_t* top;
    std::initializer_list<const wchar_t*> chain;
    const char* text;
    const char* folder;
  };
  const Case cases[] = {
      {"XP, folder pane", L"ExploreWClass", kXpChain, "E:\\Photos", "E:\\Photos"},
      {"XP, no folder pane", L"CabinetWClass", kXpChain, "E:\\", "E:\\"},
      {"7, bread-crumb bar", L"CabinetWClass", kSevenChain, "Address: E:\\Photos", "E:\\Photos"},
      {"7, a virtual folder", L"CabinetWClass", kSevenChain, "Address: Libraries", ""},
      {"a level missing", L"CabinetWClass", {L"WorkerW", L"ReBarWindow32", L"Edit"}, "E:\\", ""},
      {"not Explorer", L"NotExplorer", kXpChain, "E:\\Photos", ""},
  };
  for (const Case& c : cases) {
    StandInExplorer window(c.top, c.chain, c.text);
    ASSERT_NE(window.top(), nullptr) << c.what;
    window.Front();
    EXPECT_EQ(ForegroundExplorerAddress(), c.folder) << c.what;
  }
  // An Explorer window behind another is never read.
  StandInExplorer behind(L"CabinetWClass", kXpChain, "E:\\Photos");
  StandInExplorer front(L"Notepad", {}, "");
  front.Front();
  EXPECT_EQ(ForegroundExplorerAddress(), "");
  EXPECT_EQ(ExplorerWindowAddress(behind.top()), "E:\\Photos");
}

TEST_F(ShieldChecksTest, TheExplorerWatcherChecksTheShownUsbFolderOnceAndCleansItsDrive) {
  TestFiles();
  const std::string folder = MakeScratchFolder("E:", "usb");
  ASSERT_FALSE(folder.empty());
  CopyTestFile("positional_key_hit.bin", folder + "\\pk.bin");
  CopyTestFile("clean_text.txt", folder + "\\clean.txt");
  host_->database.records.push_back(
      {testfiles::kPosKeyThreat, "", PositionalKey(folder + "\\pk.bin"), "", ""});
  ASSERT_TRUE(WriteBytes("E:\\autorun.inf", "[autorun]\r\nopen=x.exe\r\n"));
  host_->settings.warmess = "1";
  ExplorerWatcher watcher(*host_, shield_, *file_check_, *housekeeping_);

  StandInExplorer explorer(L"CabinetWClass", kXpChain, folder);
  explorer.Front();
  EXPECT_EQ(watcher.CheckShownFolder(), folder);
  ASSERT_EQ(warnings_.files.size(), 1u);
  EXPECT_EQ(warnings_.files[0].location, folder + "\\pk.bin");
  EXPECT_TRUE(Exists(folder + "\\clean.txt"));
  // The removable drive's housekeeping took its autorun.inf into the quarantine.
  const std::vector<std::string> taken = host_->QuarantinedPaths();
  EXPECT_NE(std::find(taken.begin(), taken.end(), "E:\\autorun.inf"), taken.end());
  EXPECT_FALSE(Exists("E:\\autorun.inf"));

  // Later ticks on the same folder find nothing new to report.
  watcher.CheckShownFolder();
  watcher.CheckShownFolder();
  EXPECT_EQ(warnings_.files.size(), 1u);

  // With no Explorer in front the box is cleared; with the shield off it
  // keeps its text and nothing is read.
  StandInExplorer other(L"Notepad", {}, "");
  other.Front();
  EXPECT_EQ(watcher.CheckShownFolder(), "");
  EXPECT_EQ(shield_.position, "");
  explorer.Front();
  StopShield(shield_);
  EXPECT_EQ(watcher.CheckShownFolder(), "");
  EXPECT_EQ(shield_.position, "");
}

TEST_F(ShieldChecksTest, TheShownFolderIsWalkedLargeAndLongNamedFilesToo) {
  // A 60 KB file and a file named by more than 15 characters, each holding
  // an embedded name, and two files of more than 5120 bytes naming the
  // file-copying call: the folder walks check them all (one's warning does
  // not end the walk).
  const std::string folder = MakeScratchFolder("E:", "shown");
  ASSERT_FALSE(folder.empty());
  const std::string large = folder + "\\large.txt";
  const std::string long_named = folder + "\\a long named letter.txt";
  const std::string word = folder + "\\copier.txt";
  const std::string word2 = folder + "\\duplicator.txt";
  std::string padded = kEmbeddedText;
  padded.resize(60 * 1024, ' ');
  ASSERT_TRUE(WriteBytes(large, padded));
  ASSERT_TRUE(WriteBytes(long_named, kEmbeddedText));
  ASSERT_TRUE(WriteBytes(word, "calls CopyFileA " + std::string(6000, '.')));
  ASSERT_TRUE(WriteBytes(word2, "also CopyFileA " + std::string(7000, '.')));
  host_->settings.warmess = "1";
  ExplorerWatcher watcher(*host_, shield_, *file_check_, *housekeeping_);

  StandInExplorer explorer(L"CabinetWClass", kXpChain, folder);
  explorer.Front();
  EXPECT_EQ(watcher.CheckShownFolder(), folder);
  std::vector<std::string> warned;
  for (const SuspectWarningTexts& w : warnings_.files) warned.push_back(w.location);
  std::sort(warned.begin(), warned.end());
  std::vector<std::string> expected = {large, long_named, word, word2};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(warned, expected);
  for (const SuspectWarningTexts& w : warnings_.files) {
    const bool by_word = w.location == word || w.location == word2;
    EXPECT_EQ(w.headline, by_word ? "Virus found!" : "Virus found! Trojan.Embedded") << w.location;
    if (by_word) {
      EXPECT_EQ(w.detail, "Str File");
    }
  }
  // The walks end with the shield waiting for its watcher.
  EXPECT_TRUE(shield_.rtp_halt);
}

TEST_F(ShieldChecksTest, TheWordWalkListsAProgramButLeavesItsProcessesAlone) {
  // Two files naming the file-copying call, each running under its name
  // elsewhere: a program (it starts with "MZ") and a text.
  ProbeSet probes;
  const std::string run = MakeScratchFolder("D:", "word run");
  ProbeSet::Probe* program_probe = probes.Start(run + "\\copier.exe");
  ProbeSet::Probe* text_probe = probes.Start(run + "\\mover.exe");
  ASSERT_NE(program_probe, nullptr);
  ASSERT_NE(text_probe, nullptr);
  const std::string folder = MakeScratchFolder("E:", "words");
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(WriteBytes(folder + "\\copier.exe", "MZ CopyFileA " + std::string(9000, '\0')));
  ASSERT_TRUE(WriteBytes(folder + "\\mover.exe", "text CopyFileA " + std::string(9000, '.')));
  host_->settings.warmess = "0";

  file_check_->RtpWordScanFolder(folder);
  std::vector<std::string> listed;
  for (const auto& row : host_->reports.rows) {
    EXPECT_EQ(row.row.scanning_type, "Str File");
    listed.push_back(row.row.path);
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{folder + "\\copier.exe", folder + "\\mover.exe"}));
  EXPECT_TRUE(MakesProgress(*program_probe)) << "a program's processes go on";
  EXPECT_EQ(WaitForSingleObject(text_probe->process, 5000), WAIT_OBJECT_0)
      << "the text's process is ended";
}

// -------------------------------------------------------- process watcher

TEST_F(ShieldChecksTest, ASecondInstanceIsHeldCheckedAndResumedWhenCleanOrEndedWhenAThreat) {
  ProbeSet probes;
  const std::string first = MakeScratchFolder("D:", "first"), second = MakeScratchFolder("D:", "second");
  ASSERT_FALSE(first.empty() || second.empty());
  ProbeSet::Probe* clean_a = probes.Start(first + "\\tool.exe");
  ProbeSet::Probe* worm_a = probes.Start(first + "\\worm.exe");
  ASSERT_TRUE(clean_a && worm_a);
  ProcessWatcher watcher(*host_, shield_, *file_check_, *housekeeping_);
  watcher.Check_activitiproc();  // the programs running at the shield's start
  ASSERT_TRUE(warnings_.files.empty());

  // A clean second instance runs on after its check.
  ProbeSet::Probe* clean_b = probes.Start(second + "\\TOOL.EXE");
  ASSERT_NE(clean_b, nullptr);
  watcher.CompareProcessLists();
  EXPECT_TRUE(MakesProgress(*clean_b)) << "the clean second instance was left suspended";
  EXPECT_TRUE(MakesProgress(*clean_a));
  EXPECT_TRUE(warnings_.files.empty());

  // A second instance whose file a record names is ended and stored.
  const std::string worm_b_exe = second + "\\worm.exe";
  ASSERT_TRUE(ProbeSet::CopyProbe(worm_b_exe));
  host_->database.records.push_back({"Worm.Second", "", PositionalKey(worm_b_exe), "", ""});
  win::DeleteFileAt(worm_b_exe);
  ProbeSet::Probe* worm_b = probes.Start(worm_b_exe);
  ASSERT_NE(worm_b, nullptr);
  watcher.CompareProcessLists();
  EXPECT_TRUE(HasEnded(*worm_b));
  EXPECT_FALSE(Exists(worm_b_exe));
  const std::vector<std::string> taken = host_->QuarantinedPaths();
  EXPECT_NE(std::find(taken.begin(), taken.end(), worm_b_exe), taken.end());
  EXPECT_EQ(warnings_.files.size(), 1u) << "one warning for one find";
  EXPECT_TRUE(MakesProgress(*clean_b));

  // The next comparisons see nothing new: no further warning.
  watcher.CompareProcessLists();
  watcher.CompareProcessLists();
  EXPECT_EQ(warnings_.files.size(), 1u);
}

}  // namespace
}  // namespace karvo::test
