// The folder walkers of the on-demand scan on real temporary trees, with
// the main window's model behind their ports and the tests they hand files
// to recorded: which file reaches which test, the counters, the small
// programs no test names (listed, or quarantined on an external drive's
// root, never erased), the guards, and the checksum-variant pass.
#include "scan/folder_walkers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "scan/progress_step.h"
#include "scan/walker_rules.h"
#include "tests/portable/scan_doubles.h"
#include "tests/portable/shell_link_builder.h"

namespace karvo::scan {
namespace {

using test::ReadText;
using test::ScanRig;

class WalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karvo_walkers_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    rig_.settings.program_folder = root_ + "/program";
    Folder("program");
    rig_.flags.scan_stopped = false;
    rig_.flags.area_scan_finished = false;
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  std::string P(const std::string& rel) const { return root_ + "/" + rel; }
  void Folder(const std::string& rel) { ASSERT_EQ(mkdir(P(rel).c_str(), 0700), 0) << rel; }
  void File(const std::string& rel, size_t size, char fill = 'x') {
    ASSERT_TRUE(test::WriteText(P(rel), std::string(size, fill))) << rel;
  }
  std::vector<std::string> Calls(std::string_view kind) const {
    std::vector<std::string> out;
    for (const std::string& call : rig_.checks.calls) {
      if (call.starts_with(kind)) out.push_back(call.substr(kind.size() + 1));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string root_;
  ScanRig rig_;
};

TEST(SmallFileRule, NamesAndSizesOfDroppedCopies) {
  struct Case {
    const char* name;
    std::optional<uint64_t> length;
    bool signature_walk, drive_root;
  };
  const Case cases[] = {
      {"x.exe", 1, true, true},          {"X.EXE", 150000, true, true},
      {"x.exe", 150001, false, false},   {"x.exe", 0, false, false},
      {"x.pif", 4096, true, true},       {"x.lnk", 500, false, true},
      {"x.lnk", 150001, false, false},   {"autorun.inf", 1, true, true},
      {"AUTORUN.INF", 900000, true, true}, {"autorun.inf", 0, false, false},
      {"KARVO_START.EXE", 100, false, false}, {"karvo_start.exe", 100, false, false},
      {"x.exe", std::nullopt, false, false}, {"x.scr", 100, false, false},
      {"x.exe.txt", 100, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesSmallFileRule(c.name, c.length, SmallFileRule::kSignatureWalk),
              c.signature_walk)
        << c.name << " " << c.length.value_or(-1);
    EXPECT_EQ(MatchesSmallFileRule(c.name, c.length, SmallFileRule::kDriveRoot), c.drive_root)
        << c.name << " " << c.length.value_or(-1);
  }
}

// The places where a small program is Windows' or an installed program's,
// never a suspect: the Windows folder, both program folders of 64-bit
// Windows and the program's own.
TEST(SmallFileRule, PlacesWhereSmallProgramsAreNoSuspects) {
  const std::vector<std::string> kept = {"C:\\WINDOWS", "C:\\Program Files",
                                         "C:\\Program Files (x86)", "D:\\Tools\\KARVO"};
  struct Case {
    const char* path;
    bool may_suspect;
  } cases[] = {
      {"C:\\WINDOWS\\system32\\ping.exe", false},
      {"c:\\windows\\mshta.exe", false},
      {"C:\\Program Files\\Windows Media Player\\wmplayer.exe", false},
      {"C:\\Program Files (x86)\\Tool\\tool.exe", false},
      {"D:\\Tools\\KARVO\\unins000.exe", false},
      {"C:\\Documents and Settings\\ann\\dropped.exe", true},
      {"C:\\users\\Public\\Downloads\\setup.exe", true},
      {"C:\\dropped.exe", true},                          // a fixed drive's root
      {"E:\\photos.exe", true},                           // a removable drive's root
      {"C:\\Program Files Extra\\x.exe", true},          // not inside "Program Files"
      {"C:\\WINDOWS.OLD\\x.exe", true},
      {"D:\\Tools\\KARVO2\\x.exe", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaySuspectSmallProgram(c.path, kept), c.may_suspect) << c.path;
  EXPECT_TRUE(MaySuspectSmallProgram("C:\\x.exe", {})) << "no kept folders known";
}

TEST(WalkerRules, SizeLimitsOfTheTests) {
  EXPECT_TRUE(NeedsCrcListTest(750 * 1024 - 1));
  EXPECT_FALSE(NeedsCrcListTest(750 * 1024));
  // The file checks round the length in KB, halves to even.
  struct Case {
    uint64_t length;
    bool too_large;
  };
  for (const Case& c : {Case{768511, false},    // 750.499 KB
                        Case{768512, false},    // 750.5 KB rounds to 750
                        Case{768513, true},     // 750.501 KB rounds to 751
                        Case{769024, true}}) {  // 751 KB
    EXPECT_EQ(TooLargeForFileCheck(c.length), c.too_large) << c.length;
  }
  EXPECT_TRUE(NeedsBytePatternTest("a.EXE"));
  EXPECT_TRUE(NeedsBytePatternTest("a.scr"));
  EXPECT_FALSE(NeedsBytePatternTest("a.pif"));
  EXPECT_FALSE(NeedsBytePatternTest("a.exe.bak"));
}

TEST(VariantCheckRecord, VariantNoticeOnlyForVariants) {
  const ThreatListRecord named = VariantCheckRecord("Cyrax.A", "D:\\x.exe");
  EXPECT_EQ(named.threat_name, "Cyrax.A");
  EXPECT_EQ(named.image_path, "D:\\x.exe");
  EXPECT_EQ(named.type, "Executable File");
  EXPECT_EQ(named.information, "");
  EXPECT_EQ(VariantCheckRecord("Brontok.Variant", "D:\\x.exe").information,
            "Virus Variant,  Please send this file to my e-mail : virus.sample@karvo.example");
}

TEST_F(WalkerTest, SignaturePassHandsEachFileToItsTests) {
  File("prog.exe", 200000);
  File("saver.SCR", 300000);
  File("note.txt", 10);
  File("big.bin", 750 * 1024);
  Folder("sub");
  File("sub/inner.exe", 160000);
  rig_.view.AddCountedItems(100);
  EXPECT_EQ(rig_.walkers.MENGANALISA(kWorkScan, root_), 0);
  EXPECT_EQ(Calls("pattern"),
            (std::vector<std::string>{P("prog.exe"), P("saver.SCR"), P("sub/inner.exe")}));
  EXPECT_EQ(Calls("crc"), (std::vector<std::string>{P("note.txt"), P("prog.exe"),
                                                    P("saver.SCR"), P("sub/inner.exe")}));
  EXPECT_EQ(rig_.model.LblJmlString.Value(), 5);
  EXPECT_TRUE(rig_.model.PBMain.visible);
  // A sub-folder's files come after all of its folder's own.
  const std::vector<std::string>& calls = rig_.checks.calls;
  EXPECT_EQ(calls.back(), "crc " + P("sub/inner.exe"));

  // "Sub Folder" unticked: the chosen folder's files only.
  rig_.checks.calls.clear();
  rig_.model.CkSubFolder.checked = false;
  rig_.walkers.MENGANALISA(kWorkScan, root_);
  EXPECT_EQ(rig_.checks.Count("pattern " + P("sub")), 0u);
  EXPECT_EQ(rig_.checks.Count("pattern"), 2u);

  // Any other work word only walks.
  rig_.checks.calls.clear();
  rig_.walkers.MENGANALISA(kWorkCount, root_);
  EXPECT_TRUE(rig_.checks.calls.empty());
}

TEST_F(WalkerTest, SmallProgramsNoTestNamesAreListedAsSuspectsAndKept) {
  File("dropped.exe", 100000);
  File("autorun.inf", 40);
  File("large.exe", 150001);
  File("named.exe", 2000);
  File("KARVO_START.EXE", 3000);
  rig_.checks.pattern_hits.insert(P("named.exe"));
  rig_.view.AddCountedItems(100);

  rig_.walkers.MENGANALISA(kWorkScan, root_);

  std::vector<std::string> listed = rig_.ListedPaths();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{P("autorun.inf"), P("dropped.exe"),
                                              P("named.exe")}));
  for (const char* rel : {"dropped.exe", "autorun.inf"}) {
    const ListRow* row = rig_.RowOf(P(rel));
    ASSERT_NE(row, nullptr) << rel;
    EXPECT_EQ(row->cells[3], "exploit File");
    EXPECT_EQ(row->cells[4], "Suspected file");
    EXPECT_EQ(row->cells[5], P(rel));
    EXPECT_EQ(row->color, kRowTextGreen);
  }
  // The file a test named keeps that test's row alone.
  EXPECT_EQ(rig_.RowOf(P("named.exe"))->cells[4], "Infected File by w32.Test");
  EXPECT_EQ(rig_.model.LblJmlInf.Value(), 3);
  EXPECT_EQ(rig_.beeps, 3);
  // Nothing was erased.
  for (const char* rel :
       {"dropped.exe", "autorun.inf", "large.exe", "named.exe", "KARVO_START.EXE"}) {
    EXPECT_EQ(access(P(rel).c_str(), F_OK), 0) << rel;
  }
  EXPECT_EQ(rig_.checks.Count("quarantine"), 0u);

  // A second walk over the same folder lists no suspect twice.
  rig_.walkers.MENGANALISA(kWorkScan, root_);
  size_t suspects = 0;
  for (const ListRow& row : rig_.model.ListView1.rows()) suspects += row.cells[4] == "Suspected file";
  EXPECT_EQ(suspects, 2u);
}

// In Windows' folder or an installed program's, a small program no test
// named is no suspect; what a test names is listed wherever it lies. The
// program's own blocker is never a suspect.
TEST_F(WalkerTest, SmallProgramsOfWindowsAndInstalledProgramsAreNoSuspects) {
  Folder("windows");
  Folder("user");
  File("windows/ping.exe", 20000);
  File("windows/named.exe", 3000);
  File("user/dropped.exe", 20000);
  ASSERT_TRUE(test::WriteText(P("autorun.inf"), rig_.checks.blocker_text));
  rig_.checks.kept_folders = {P("windows")};
  rig_.checks.pattern_hits.insert(P("windows/named.exe"));
  rig_.view.AddCountedItems(100);

  rig_.walkers.MENGANALISA(kWorkScan, root_);

  std::vector<std::string> listed = rig_.ListedPaths();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{P("user/dropped.exe"), P("windows/named.exe")}));
  // The suspect comes unticked; the named threat ticked.
  EXPECT_FALSE(rig_.RowOf(P("user/dropped.exe"))->checked);
  EXPECT_TRUE(rig_.RowOf(P("windows/named.exe"))->checked);
  EXPECT_EQ(rig_.model.LblJmlSuspect.text, "1");
}

TEST_F(WalkerTest, StopMarkEndsAListingLongerThanTheCountFoundAndTheStopEndsTheWalk) {
  for (int i = 0; i < 20; ++i) File("f" + std::to_string(i) + ".txt", 10);
  // The counting pass found 2: a listing running past 2 * 2 + 1 is cut.
  rig_.view.AddCountedItems(2);
  rig_.walkers.MENGANALISA(kWorkScan, root_);
  EXPECT_EQ(rig_.model.LblJmlString.Value(), 6);

  // A stop asked for during the walk ends it at the next entry.
  rig_.model.LblJmlString.Clear();
  rig_.view.AddCountedItems(100);
  rig_.on_yield = [this] {
    if (rig_.model.LblJmlString.Value() == 4) rig_.flags.scan_stopped = true;
  };
  rig_.walkers.MENGANALISA(kWorkScan, root_);
  EXPECT_EQ(rig_.model.LblJmlString.Value(), 4);
  rig_.on_yield = nullptr;
  rig_.model.LblJmlString.Clear();
  rig_.walkers.MENGANALISA(kWorkScan, root_);
  EXPECT_EQ(rig_.model.LblJmlString.Value(), 0) << "a stopped scan walks nothing";
}

TEST_F(WalkerTest, CountingPassCountsFilesAndSubFolders) {
  File("a", 1);
  File("b", 1);
  Folder("one");
  File("one/c", 1);
  Folder("one/two");
  File("one/two/d", 1);
  EXPECT_EQ(rig_.walkers.MENGANALISA_HITUNG(kWorkCount, root_), 4);
  // The program folder, "one" and "one/two" count in Label59 themselves.
  EXPECT_EQ(rig_.model.Label59.Value(), 3);
  rig_.model.Label59.Clear();
  rig_.model.CkSubFolder.checked = false;
  EXPECT_EQ(rig_.walkers.MENGANALISA_HITUNG(kWorkCount, root_), 2);
  EXPECT_EQ(rig_.model.Label59.Value(), 0);
  // An empty folder counts nothing; the progress step then divides by one.
  Folder("empty");
  EXPECT_EQ(rig_.walkers.MENGANALISA_HITUNG(kWorkCount, P("empty")), 0);
  rig_.view.StepProgress();
  EXPECT_DOUBLE_EQ(rig_.model.PBMain.value, 100);
}

TEST(ProgressAfterStep, AddsAShareOfTheCountAndWrapsAt99) {
  EXPECT_DOUBLE_EQ(ProgressAfterStep(0, 4), 25);
  EXPECT_DOUBLE_EQ(ProgressAfterStep(25, 3), 25 + 100.0 / 3);
  EXPECT_DOUBLE_EQ(ProgressAfterStep(98.9, 1000), 99.0);
  EXPECT_DOUBLE_EQ(ProgressAfterStep(99, 4), 0);
  EXPECT_DOUBLE_EQ(ProgressAfterStep(10, 0), 110);
  EXPECT_DOUBLE_EQ(ProgressAfterStep(10, -5), 110);
}

TEST_F(WalkerTest, DriveRootWalkerQuarantinesSmallProgramsAndWritesTheBlocker) {
  Folder("quarantine");
  Folder("usb");
  File("usb/worm.exe", 60000);
  File("usb/photo.jpg", 60000);
  File("usb/big.exe", 200000);
  // An autorun.inf that starts nothing on the drive (one that does is the
  // worm step's, WormStickTest below).
  ASSERT_TRUE(test::WriteText(P("usb/autorun.inf"), "[autorun]\r\nlabel=USB\r\nicon=worm.exe\r\n"));
  Folder("usb/folder");
  File("usb/folder/deep.exe", 1000);
  const std::string usb = P("usb") + "/";
  rig_.checks.external_root = usb;
  rig_.checks.quarantine_folder = P("quarantine");
  rig_.view.AddCountedItems(100);

  EXPECT_EQ(rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb), 4);

  // The copy and the foreign autorun.inf are in the quarantine, the
  // blocker stands in the root, the rest is where it was.
  EXPECT_EQ(FileLength(P("quarantine/worm.exe")), 60000u);
  EXPECT_EQ(ReadText(P("quarantine/autorun.inf")), "[autorun]\r\nlabel=USB\r\nicon=worm.exe\r\n");
  EXPECT_EQ(ReadText(P("usb/autorun.inf")), "BLOCKER");
  EXPECT_EQ(access(P("usb/worm.exe").c_str(), F_OK), -1);
  for (const char* rel : {"usb/photo.jpg", "usb/big.exe", "usb/folder/deep.exe"}) {
    EXPECT_EQ(access(P(rel).c_str(), F_OK), 0) << rel;
  }
  EXPECT_EQ(rig_.model.LblJmlQua.Value(), 2);
  EXPECT_TRUE(rig_.model.ListView1.empty()) << "a quarantined file needs no row";
  EXPECT_EQ(rig_.checks.Count("sweep"), 4u);
  EXPECT_EQ(rig_.model.LblJmlString.Value(), 4);

  // Walked again: the blocker is left alone and nothing more is taken.
  rig_.checks.calls.clear();
  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb);
  EXPECT_EQ(rig_.checks.Count("quarantine"), 0u);
  EXPECT_EQ(ReadText(P("usb/autorun.inf")), "BLOCKER");
  // Counting only examines nothing.
  rig_.checks.calls.clear();
  EXPECT_EQ(rig_.walkers.MENGANALISA_AUTO(kWorkCount, usb), 3) << "the blocker and two files";
  EXPECT_TRUE(rig_.checks.calls.empty());
}

TEST_F(WalkerTest, WhatCannotBeQuarantinedStaysAndIsListed) {
  Folder("usb");
  File("usb/worm.exe", 60000);
  ASSERT_TRUE(test::WriteText(P("usb/autorun.inf"), "[autorun]\r\nopen=worm.exe\r\n"));
  const std::string usb = P("usb") + "/";
  rig_.checks.external_root = usb;  // and no quarantine folder: every step fails

  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb);

  EXPECT_EQ(FileLength(P("usb/worm.exe")), 60000u);
  EXPECT_EQ(ReadText(P("usb/autorun.inf")), "[autorun]\r\nopen=worm.exe\r\n")
      << "the blocker never goes over a file that could not be quarantined";
  std::vector<std::string> listed = rig_.ListedPaths();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{P("usb/autorun.inf"), P("usb/worm.exe")}));
  EXPECT_EQ(rig_.model.LblJmlQua.Value(), 0);

  // A folder that is not an external drive's root: only listed, as the
  // signature walker does, and nothing is swept or quarantined.
  rig_.checks.calls.clear();
  rig_.store.Clear(FindingList::kFileThreats);
  rig_.checks.external_root.clear();
  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb);
  EXPECT_EQ(rig_.checks.Count("quarantine"), 0u);
  EXPECT_EQ(rig_.checks.Count("sweep"), 0u);
  EXPECT_TRUE(rig_.model.ListView1.empty())
      << "outside a drive root the drive-root rule does not apply";
}

TEST_F(WalkerTest, SignaturePassOverARemovableDriveQuarantinesOnlyItsRootsSmallPrograms) {
  Folder("quarantine");
  Folder("usb");
  File("usb/worm.exe", 60000);
  File("usb/link.lnk", 900);
  File("usb/named.exe", 3000);
  Folder("usb/docs");
  File("usb/docs/tool.exe", 3000);
  File("usb/docs/note.lnk", 900);
  rig_.checks.pattern_hits.insert(P("usb/named.exe"));
  rig_.checks.external_root = P("usb") + "/";
  rig_.checks.quarantine_folder = P("quarantine");
  rig_.view.AddCountedItems(100);

  rig_.walkers.MENGANALISA(kWorkScan, P("usb"));

  // The root's small program and shortcut are in the quarantine, the
  // blocker in their place; the file a test named keeps its row and stays.
  EXPECT_EQ(FileLength(P("quarantine/worm.exe")), 60000u);
  EXPECT_EQ(FileLength(P("quarantine/link.lnk")), 900u);
  EXPECT_EQ(ReadText(P("usb/autorun.inf")), "BLOCKER");
  EXPECT_EQ(rig_.model.LblJmlQua.Value(), 2);
  EXPECT_EQ(rig_.RowOf(P("usb/named.exe"))->cells[4], "Infected File by w32.Test");
  // Below the root the signature rule holds: listed, kept; shortcuts alone.
  EXPECT_EQ(rig_.RowOf(P("usb/docs/tool.exe"))->cells[4], "Suspected file");
  EXPECT_EQ(rig_.RowOf(P("usb/docs/note.lnk")), nullptr);
  for (const char* rel : {"usb/named.exe", "usb/docs/tool.exe", "usb/docs/note.lnk"}) {
    EXPECT_EQ(access(P(rel).c_str(), F_OK), 0) << rel;
  }
  EXPECT_EQ(rig_.checks.Count("sweep"), 0u) << "the process sweep is the drive-root walker's";
}

// A stick as the shortcut worm leaves it: two folders hidden (hidden and
// system) with the user's files, a shortcut of each name that starts the
// hidden script through cmd.exe and then opens the folder, the script, the
// worm's autorun.inf; beside them a folder the user hid (hidden only) and a
// file of the user's.
class WormStickTest : public WalkerTest {
 protected:
  static constexpr uint32_t kHiddenSystemFolder = 0x16;
  static constexpr uint32_t kHiddenSystemFile = 0x26;

  void SetUp() override {
    WalkerTest::SetUp();
    Folder("quarantine");
    Folder("usb");
    usb_ = P("usb") + "/";
    for (const char* folder : {"Photos", "Docs"}) {
      Folder(std::string("usb/") + folder);
      rig_.checks.attributes[usb_ + folder] = kHiddenSystemFolder;
      WriteLink(std::string(folder) + ".lnk",
                std::string("/c start x.vbs & start explorer \"") + folder + "\" & exit");
    }
    File("usb/Photos/beach.jpg", 3000, 'b');
    File("usb/Docs/thesis.doc", 2000, 'd');
    File("usb/x.vbs", 700, 'v');
    rig_.checks.attributes[usb_ + "x.vbs"] = kHiddenSystemFile;
    ASSERT_TRUE(test::WriteText(P("usb/autorun.inf"), "[autorun]\r\nopen=wscript.exe x.vbs\r\n"));
    Folder("usb/Private");
    rig_.checks.attributes[usb_ + "Private"] = 0x12;
    File("usb/letter.txt", 100, 'l');
    rig_.checks.quarantine_folder = P("quarantine");
    rig_.view.AddCountedItems(100);
  }

  void WriteLink(const std::string& name, const std::string& arguments) {
    const link_fixture::Bytes link =
        link_fixture::CommandLink("C:\\WINDOWS\\system32\\cmd.exe", arguments);
    ASSERT_EQ(WriteWholeFile(usb_ + name, link), FileStatus::kOk);
  }

  std::string usb_;
};

TEST_F(WormStickTest, TheDriveRootWalkerTakesTheWormAndGivesBackWhatItHid) {
  rig_.checks.external_root = usb_;

  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb_);

  // The pieces are in the quarantine, the blocker in the root.
  for (const char* name : {"Photos.lnk", "Docs.lnk", "x.vbs", "autorun.inf"}) {
    EXPECT_TRUE(FileExists(P(std::string("quarantine/") + name))) << name;
  }
  EXPECT_EQ(ReadText(P("usb/autorun.inf")), "BLOCKER");
  EXPECT_FALSE(FileExists(P("usb/x.vbs")));
  EXPECT_EQ(rig_.model.LblJmlQua.Value(), 4);
  // Both folders are shown again, with the user's files as they were; the
  // folder the user hid and the user's file are as they were.
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Photos"], 0x10u);
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Docs"], 0x10u);
  EXPECT_EQ(ReadText(P("usb/Photos/beach.jpg")), std::string(3000, 'b'));
  EXPECT_EQ(ReadText(P("usb/Docs/thesis.doc")), std::string(2000, 'd'));
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Private"], 0x12u);
  EXPECT_EQ(ReadText(P("usb/letter.txt")), std::string(100, 'l'));
  EXPECT_EQ(rig_.checks.Count("attributes"), 2u);
  // A row for each step, a log line for each item given back.
  std::vector<std::string> rows = rig_.checks.worm_rows;
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Hidden by worm | " + usb_ + "Docs | Folder | Restored",
                      "Hidden by worm | " + usb_ + "Photos | Folder | Restored",
                      "Started by Worm Shortcut | " + usb_ + "x.vbs | Script File | Quarantined",
                      "Worm Shortcut | " + usb_ + "Docs.lnk | Shortcut | Quarantined",
                      "Worm Shortcut | " + usb_ + "Photos.lnk | Shortcut | Quarantined",
                      "Worm autorun.inf | " + usb_ + "autorun.inf | Autorun File | Quarantined",
                  }));
  ASSERT_EQ(rig_.checks.log.size(), 2u);
  for (const std::string& line : rig_.checks.log) {
    EXPECT_TRUE(line.starts_with("Hidden by worm, Restored: the folder " + usb_)) << line;
  }
  // Walked again, nothing more is found or changed.
  rig_.checks.calls.clear();
  rig_.checks.worm_rows.clear();
  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb_);
  EXPECT_EQ(rig_.checks.Count("quarantine"), 0u);
  EXPECT_EQ(rig_.checks.Count("attributes"), 0u);
  EXPECT_TRUE(rig_.checks.worm_rows.empty());
}

TEST_F(WormStickTest, TheOnDemandScanOfTheStickDoesTheSame) {
  rig_.checks.external_root = usb_;
  rig_.walkers.MENGANALISA(kWorkScan, P("usb"));
  EXPECT_TRUE(FileExists(P("quarantine/Photos.lnk")));
  EXPECT_TRUE(FileExists(P("quarantine/x.vbs")));
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Photos"], 0x10u);
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Docs"], 0x10u);
  EXPECT_EQ(ReadText(P("usb/autorun.inf")), "BLOCKER");
}

TEST_F(WormStickTest, WhatCannotBeTakenStaysHiddenAndNamed) {
  rig_.checks.external_root = usb_;
  rig_.checks.quarantine_fails = {usb_ + "x.vbs", usb_ + "Docs.lnk"};
  rig_.checks.attribute_fails = {usb_ + "Docs"};
  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb_);
  // The script stays as it was: a worm piece is never shown.
  EXPECT_TRUE(FileExists(P("usb/x.vbs")));
  // The pieces left behind are tried once, not again when the walk meets
  // them, and listed as suspects for the user to act on.
  EXPECT_TRUE(FileExists(P("usb/Docs.lnk")));
  for (const std::string piece : {"Docs.lnk", "x.vbs"}) {
    EXPECT_EQ(std::count(rig_.checks.calls.begin(), rig_.checks.calls.end(),
                         "quarantine " + usb_ + piece),
              1)
        << piece;
    ASSERT_NE(rig_.RowOf(usb_ + piece), nullptr) << piece;
    EXPECT_EQ(rig_.RowOf(usb_ + piece)->cells[4], "Suspected file") << piece;
  }
  EXPECT_EQ(rig_.checks.attributes[usb_ + "x.vbs"], kHiddenSystemFile);
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Photos"], 0x10u);
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Docs"], kHiddenSystemFolder);
  const std::vector<std::string>& rows = rig_.checks.worm_rows;
  for (const std::string& row :
       {"Started by Worm Shortcut | " + usb_ + "x.vbs | Script File | Quarantine failed",
        "Worm Shortcut | " + usb_ + "Docs.lnk | Shortcut | Quarantine failed",
        "Hidden by worm | " + usb_ + "Docs | Folder | Restore failed",
        "Hidden by worm | " + usb_ + "Photos | Folder | Restored"}) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
  }
  EXPECT_NE(std::find_if(rig_.checks.log.begin(), rig_.checks.log.end(),
                         [&](const std::string& l) {
                           return l.starts_with("Hidden by worm, Restore failed: the folder " +
                                                usb_ + "Docs");
                         }),
            rig_.checks.log.end());
}

// A shortcut the worm writes while the walker is at work (after the worm
// step looked at the root) is still judged as the worm's when the walk
// meets it, not taken as a plain shortcut.
TEST_F(WormStickTest, AShortcutWrittenDuringTheWalkIsStillTheWorms) {
  Bytes docs_link;
  ASSERT_EQ(ReadWholeFile(usb_ + "Docs.lnk", docs_link), FileStatus::kOk);
  ASSERT_EQ(std::remove((usb_ + "Docs.lnk").c_str()), 0);
  bool written = false;
  rig_.on_yield = [&] {
    if (!written && !rig_.checks.worm_rows.empty()) {
      written = WriteWholeFile(usb_ + "Docs.lnk", docs_link) == FileStatus::kOk;
    }
  };
  rig_.checks.external_root = usb_;
  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb_);
  ASSERT_TRUE(written);
  EXPECT_TRUE(FileExists(P("quarantine/Docs.lnk")));
  const std::vector<std::string>& rows = rig_.checks.worm_rows;
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "Worm Shortcut | " + usb_ + "Docs.lnk | Shortcut | Quarantined"),
            rows.end());
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Docs"], 0x10u);
  EXPECT_EQ(rig_.model.LblJmlQua.Value(), 4);
}

// An autorun.inf that becomes the worm's after the step looked (here the
// blocker's bytes replaced as the walk starts) is judged as the worm's when
// the walk meets it: taken with the script it names, not as a plain
// dropper.
TEST_F(WormStickTest, AnAutorunInfWrittenDuringTheWalkIsStillTheWorms) {
  for (const char* name : {"usb/Photos.lnk", "usb/Docs.lnk"})
    ASSERT_EQ(std::remove(P(name).c_str()), 0) << name;
  ASSERT_TRUE(test::WriteText(P("usb/autorun.inf"), "BLOCKER"));
  bool written = false;
  rig_.on_yield = [&] {
    if (!written) written = test::WriteText(P("usb/autorun.inf"), "[autorun]\r\nopen=wscript x.vbs\r\n");
  };
  rig_.checks.external_root = usb_;
  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb_);
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadText(P("quarantine/autorun.inf")), "[autorun]\r\nopen=wscript x.vbs\r\n");
  EXPECT_TRUE(FileExists(P("quarantine/x.vbs")));
  EXPECT_EQ(ReadText(P("usb/autorun.inf")), "BLOCKER");
  std::vector<std::string> rows = rig_.checks.worm_rows;
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Hidden by worm | " + usb_ + "Docs | Folder | Restored",
                      "Hidden by worm | " + usb_ + "Photos | Folder | Restored",
                      "Named by worm autorun.inf | " + usb_ + "x.vbs | Script File | Quarantined",
                      "Worm autorun.inf | " + usb_ + "autorun.inf | Autorun File | Quarantined",
                  }));
  EXPECT_EQ(rig_.model.LblJmlQua.Value(), 2);
}

// The same stick on a drive that is not removable, and a removable stick
// without a worm piece: nothing is shown, nothing taken by the worm step.
TEST_F(WormStickTest, NothingIsGivenBackOffRemovableDrivesOrWithoutAWormPiece) {
  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb_);  // not a removable root
  EXPECT_EQ(rig_.checks.Count("quarantine"), 0u);
  EXPECT_EQ(rig_.checks.Count("attributes"), 0u);
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Photos"], kHiddenSystemFolder);

  // The user's stick: a folder hidden on purpose (hidden and system), a
  // file, no worm piece.
  for (const char* name : {"usb/Photos.lnk", "usb/Docs.lnk", "usb/x.vbs", "usb/autorun.inf"})
    ASSERT_EQ(std::remove(P(name).c_str()), 0) << name;
  rig_.checks.external_root = usb_;
  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb_);
  EXPECT_EQ(rig_.checks.Count("attributes"), 0u);
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Photos"], kHiddenSystemFolder);
  EXPECT_TRUE(rig_.checks.worm_rows.empty());
  EXPECT_TRUE(rig_.checks.log.empty());

  // A harmless shortcut to the folder is no worm piece: the drive-root
  // rule takes it as before, and the folder stays hidden.
  ASSERT_EQ(WriteWholeFile(usb_ + "Photos.lnk",
                           link_fixture::CommandLink(usb_ + "Photos", "")), FileStatus::kOk);
  rig_.walkers.MENGANALISA_AUTO(kWorkScan, usb_);
  EXPECT_TRUE(FileExists(P("quarantine/Photos.lnk")));
  EXPECT_EQ(rig_.checks.Count("attributes"), 0u);
  EXPECT_EQ(rig_.checks.attributes[usb_ + "Photos"], kHiddenSystemFolder);
  EXPECT_TRUE(rig_.checks.worm_rows.empty());
}

TEST_F(WalkerTest, ChecksumVariantPassListsNamedFilesOnceAndStopsWithTheAreaScan) {
  File("small.exe", 5120);
  File("known.exe", 5121);
  File("variant.exe", 9000);
  File("clean.exe", 9000);
  Folder("sub");
  File("sub/known2.exe", 6000);
  rig_.checks.checksum_names = {{P("known.exe"), "Cyrax.A"},
                                {P("variant.exe"), "Brontok.Variant"},
                                {P("sub/known2.exe"), "Cyrax.A"}};
  rig_.walkers.ChecksumVariantWalk(root_, true);
  EXPECT_EQ(Calls("checksum"), (std::vector<std::string>{P("clean.exe"), P("known.exe"),
                                                         P("sub/known2.exe"),
                                                         P("variant.exe")}));
  ASSERT_EQ(rig_.model.LVDetect.size(), 3u);
  EXPECT_EQ(rig_.model.LblJmlVirusList.Value(), 3);
  EXPECT_EQ(rig_.model.LblJmlVariant.Value(), 4);
  for (const ListRow& row : rig_.model.LVDetect.rows()) {
    const bool variant = row.cells[0] == "Brontok.Variant";
    EXPECT_EQ(row.cells[2], "Executable File");
    EXPECT_EQ(row.cells[3].empty(), !variant) << row.cells[0];
  }
  EXPECT_EQ(rig_.beeps, 3);
  // The same paths again: no new row, no new beep.
  rig_.walkers.ChecksumVariantWalk(root_, false);
  EXPECT_EQ(rig_.model.LVDetect.size(), 3u);
  EXPECT_EQ(rig_.beeps, 3);

  // The area scan's end stops the pass at once.
  rig_.checks.calls.clear();
  rig_.on_yield = [this] { rig_.flags.area_scan_finished = true; };
  rig_.walkers.ChecksumVariantWalk(root_, true);
  EXPECT_EQ(rig_.checks.Count("checksum"), 0u);
}

TEST_F(WalkerTest, SystemFolderWalkEntersSubFoldersWhereTheListingMeetsThem) {
  Folder("sys");
  File("sys/a.dll", 6000);
  Folder("sys/drivers");
  File("sys/drivers/b.sys", 6000);
  File("sys/tiny.dll", 100);
  rig_.settings.program_folder = P("program");
  rig_.flags.scan_kind = scan::kScanKindFixRegistry;
  rig_.walkers.SystemFolderWalk(P("sys"), true);
  // The scan says it examines files now.
  EXPECT_EQ(rig_.flags.scan_kind, scan::kScanKindFile);
  // Each file of 5121 bytes or more: the checksum test, then the content
  // check (which looks at the shield's box only outside a scan).
  EXPECT_EQ(Calls("checksum"),
            (std::vector<std::string>{P("sys/a.dll"), P("sys/drivers/b.sys")}));
  EXPECT_EQ(rig_.actions.shield_paths.size(), 2u);
  // The folder's items went to Label59 first: 3 files and a sub-folder.
  EXPECT_EQ(rig_.model.Label59.Value(), 4);
}

TEST_F(WalkerTest, FilesThatVanishAndLinksThatLoopEndNothing) {
  Folder("tree");
  Folder("tree/a");
  ASSERT_EQ(symlink("..", P("tree/a/up").c_str()), 0);
  for (int i = 0; i < 6; ++i) File("tree/a/f" + std::to_string(i) + ".exe", 10000);
  File("tree/keep.exe", 160000);
  rig_.view.AddCountedItems(100);
  // Each file examined takes the next one away.
  rig_.checks.on_check = [this](const std::string& path) {
    for (int i = 0; i < 6; ++i) {
      const std::string f = P("tree/a/f" + std::to_string(i) + ".exe");
      if (f != path && access(f.c_str(), F_OK) == 0) {
        unlink(f.c_str());
        return;
      }
    }
  };
  rig_.walkers.MENGANALISA(kWorkScan, P("tree"));
  rig_.walkers.ChecksumVariantWalk(P("tree"), true);
  EXPECT_EQ(access(P("tree/keep.exe").c_str(), F_OK), 0);
  EXPECT_LE(rig_.model.LblJmlString.Value(), 7);
}

}  // namespace
}  // namespace karvo::scan
