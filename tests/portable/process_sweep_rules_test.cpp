// Rules of the process sweep and the temporary-folder sweep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remedy/memory_booster.h"
#include "remedy/process_sweep_rules.h"

namespace karvo {
namespace {

// Checks the pure decisions of the sweeps: which numbered rules a running process matches, whether
// it is ended or its file quarantined, when a process file may be moved, which temporary folders
// and files the temporary-folder sweep takes, and how large a block the booster allocates. Each
// process test builds its options with TaskRules and its process with Process, hands both to
// DecideProcessSweep and compares the returned actions. The other tests call one free function
// each with plain strings and numbers.
SweepContext TaskRules(bool x86 = false) {
  SweepContext c;
  c.tsmg = "0";
  c.opend = "1";
  c.shield_loaded = true;
  c.is_x86_folder = x86;
  c.current_user = "ana";
  c.windows_folder = "C:\\WINDOWS";
  return c;
}

// Every process gets pid 100. The default owner equals TaskRules' current_user, so passing another
// owner, such as "bob" or "NETWORK SERVICE", takes the other-account branch.
SweepProcessFacts Process(const char* name, const char* path, uint64_t length,
                          const char* owner = "ana", const char* parent = "C:\\WINDOWS\\explorer.exe") {
  SweepProcessFacts p;
  p.pid = 100;
  p.name = name;
  p.path = path;
  p.parent_path = parent;
  p.owner = owner;
  p.length = length;
  return p;
}

struct RuleCase {
  const char* what;
  SweepProcessFacts facts;
  bool x86;
  std::vector<int> rules;
  bool end_hard;
  bool quarantine;
};

class ProcessSweepRuleTest : public ::testing::TestWithParam<RuleCase> {};

// The rule list is compared as a whole, so order counts: the winlogon.exe in a user's folder
// expects {14, 15}, and {15, 14} would fail.
TEST_P(ProcessSweepRuleTest, AppliesTheRulesThatMatch) {
  const RuleCase& c = GetParam();
  const SweepProcessActions a = DecideProcessSweep(c.facts, TaskRules(c.x86));
  EXPECT_EQ(a.rules, c.rules) << c.what;
  EXPECT_EQ(a.end_hard, c.end_hard) << c.what;
  EXPECT_EQ(a.quarantine, c.quarantine) << c.what;
}

// Most rule cases sit beside a near miss. The desktop tool matches 15, but the same file under
// Program Files matches nothing. The Temp setup matches 17 only while is_x86_folder is false.
// Ending and quarantine are decided apart, so several cases end a process without moving its file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessSweepRuleTest,
    ::testing::Values(
        RuleCase{"small program on the desktop",
                 Process("tool.exe", "C:\\Documents and Settings\\ana\\Desktop\\tool.exe", 100000),
                 false, {15}, true, true},
        RuleCase{"the same under Program Files",
                 Process("tool.exe", "C:\\Program Files\\Tool\\tool.exe", 100000), false, {}, false,
                 false},
        // 150000 bytes is the last small size; an unreadable size is 0.
        RuleCase{"just too large", Process("tool.exe", "D:\\tools\\tool.exe", 150001), false, {},
                 false, false},
        RuleCase{"size unknown", Process("tool.exe", "D:\\tools\\tool.exe", 0), false, {}, false,
                 false},
        RuleCase{"3 MB in Local Settings\\Temp",
                 Process("setup.exe", "C:\\Documents and Settings\\ana\\Local Settings\\Temp\\setup.exe",
                         3000000),
                 false, {17}, true, true},
        RuleCase{"3 MB in Temp on 64-bit Windows",
                 Process("setup.exe", "C:\\Documents and Settings\\ana\\Local Settings\\Temp\\setup.exe",
                         3000000),
                 true, {}, false, false},
        RuleCase{"WINWORD under Program Files: ended, kept",
                 Process("WINWORD.EXE", "C:\\Program Files\\Office\\WINWORD.EXE", 12000000), false,
                 {14}, true, false},
        RuleCase{"a W program of another user is not ended",
                 Process("wupd.exe", "C:\\Program Files\\x\\wupd.exe", 9000000, "bob"), false, {14},
                 false, false},
        RuleCase{"Windows' winlogon is no W program",
                 Process("winlogon.exe", "C:\\WINDOWS\\system32\\winlogon.exe", 500000), false, {},
                 false, false},
        // Impostors of Windows' processes are judged like any program.
        RuleCase{"a winlogon.exe in a user's folder is a W program",
                 Process("winlogon.exe",
                         "C:\\Documents and Settings\\ana\\Application Data\\winlogon.exe", 60000),
                 false, {14, 15}, true, true},
        RuleCase{"a csrss.exe in a user's folder",
                 Process("csrss.exe", "C:\\Documents and Settings\\ana\\Application Data\\csrss.exe",
                         60000),
                 false, {15}, true, true},
        RuleCase{"svchost under NETWORK SERVICE",
                 Process("svchost.exe", "C:\\WINDOWS\\system32\\svchost.exe", 14000, "NETWORK SERVICE"),
                 false, {}, false, false},
        // A system executable can be ended but is never moved.
        RuleCase{"svchost under the user, in the Windows folder",
                 Process("svchost.exe", "C:\\WINDOWS\\system32\\svchost.exe", 14000), false,
                 {2, 3, 4, 5}, true, false},
        RuleCase{"svchost under the user, elsewhere",
                 Process("svchost.exe", "D:\\x\\svchost.exe", 400000), false, {2, 3, 4, 5}, true, true},
        RuleCase{"a .pif anywhere", Process("doc.pif", "C:\\Program Files\\doc.pif", 0), false, {18},
                 true, true},
        RuleCase{"ctfmon: the ending alone",
                 Process("ctfmon.exe", "C:\\WINDOWS\\system32\\ctfmon.exe", 15000), false, {10}, false,
                 false},
        // The process path could not be read: the rule asks for its end
        // (which the deny list refuses for an image it cannot see), nothing
        // is moved by a bare name.
        RuleCase{"path unknown", Process("tool.exe", "SYSTEM", 100000), false, {15}, true, false},
        RuleCase{"the program itself is never moved",
                 Process("KARVO_AV.exe", "D:\\KARVO\\KARVO_AV.exe", 100000), false, {15}, true, false}));

// With tsmg set to "1", only rule 1 remains, here for a child of an autorun.inf on E:, and it both
// ends and quarantines. Any() is false when no action applies.
TEST(ProcessSweepRules, OnlyTheAutorunRuleWithoutTheTaskManagerOption) {
  SweepContext c = TaskRules();
  c.tsmg = "1";
  const SweepProcessFacts child =
      Process("x.exe", "E:\\x.exe", 5000, "ana", "E:\\autorun.inf");
  SweepProcessActions a = DecideProcessSweep(child, c);
  EXPECT_EQ(a.rules, std::vector<int>{1});
  EXPECT_TRUE(a.end_hard);
  EXPECT_TRUE(a.quarantine);
  // A desktop program (rule 15 otherwise) is left alone.
  EXPECT_FALSE(DecideProcessSweep(Process("tool.exe", "D:\\t\\tool.exe", 100), c).Any());
  // So it is while the shield has not loaded.
  c = TaskRules();
  c.shield_loaded = false;
  EXPECT_FALSE(DecideProcessSweep(Process("tool.exe", "D:\\t\\tool.exe", 100), c).Any());
}

// opend switches only end_alg_image; end_per_option stays true for alg.exe with either value.
TEST(ProcessSweepRules, AlgIsEndedByImageOnlyForTheSingleProcessOption) {
  const SweepProcessFacts alg = Process("alg.exe", "C:\\WINDOWS\\system32\\alg.exe", 40000);
  SweepContext c = TaskRules();
  EXPECT_TRUE(DecideProcessSweep(alg, c).end_alg_image);
  EXPECT_TRUE(DecideProcessSweep(alg, c).end_per_option);
  c.opend = "0";
  EXPECT_FALSE(DecideProcessSweep(alg, c).end_alg_image);
  EXPECT_TRUE(DecideProcessSweep(alg, c).end_per_option);
}

// All four names, run as SYSTEM from system32, get the silent check without a hard end. The
// lower-case wuauclt.exe under the user matches rules 11 and 14, in that order. xmsdtc.exe shows
// that the name must equal MSDTC.EXE, not merely end with it.
TEST(ProcessSweepRules, CtfmonGetsTheSilentFileCheck) {
  for (const char* name : {"ctfmon.exe", "WUAUCLT.EXE", "msdtc.exe", "dllhost.exe"}) {
    const SweepProcessActions a =
        DecideProcessSweep(Process(name, "C:\\WINDOWS\\system32\\x", 20000, "SYSTEM"), TaskRules());
    EXPECT_TRUE(a.silent_file_check) << name;
    EXPECT_FALSE(a.end_hard) << name;  // the ending command of the option alone
  }
  // Under the user's own account WUAUCLT.EXE is a W program too (rule 14).
  EXPECT_EQ(DecideProcessSweep(Process("wuauclt.exe", "C:\\WINDOWS\\x", 20000), TaskRules()).rules,
            (std::vector<int>{11, 14}));
  // Only exactly MSDTC.EXE.
  EXPECT_FALSE(
      DecideProcessSweep(Process("xmsdtc.exe", "C:\\WINDOWS\\x", 20000), TaskRules()).silent_file_check);
}

// Accepted: drive-absolute paths outside the Windows folder. "C:\WINDOWS2" counts as outside
// because the match is by whole folder. Refused: a bare name, a UNC path, a drive root, the
// drive-relative "C:a.exe", a lower-case path under Windows, any "..", and the two names from the
// program's own folder.
TEST(ProcessSweepRules, QuarantineNeedsAFullPathOutsideWindows) {
  EXPECT_TRUE(MayQuarantineProcessFile("D:\\x\\a.exe", "C:\\WINDOWS"));
  EXPECT_TRUE(MayQuarantineProcessFile("C:\\WINDOWS2\\a.exe", "C:\\WINDOWS"));
  for (const char* refused : {"SYSTEM", "a.exe", "\\\\server\\s\\a.exe", "C:\\", "C:a.exe",
                              "C:\\windows\\system32\\a.exe", "D:\\x\\..\\a.exe",
                              "D:\\KARVO\\karvo_start.exe", "D:\\KARVO\\KARVO_AV.lnk"}) {
    EXPECT_FALSE(MayQuarantineProcessFile(refused, "C:\\WINDOWS")) << refused;
  }
}

// The last four cases show the override. exe, or optemp "0", turns all into kExe. An empty optemp
// gives kNothing even with all set, as does "1" with neither flag.
TEST(TempSweepRules, FileTypeLaterRuleWins) {
  struct Case {
    bool all, exe;
    const char* optemp;
    TempFileType type;
  };
  for (const Case& c : {Case{true, false, "1", TempFileType::kAll},
                        Case{false, true, "0", TempFileType::kExe},
                        Case{true, true, "1", TempFileType::kExe},
                        Case{true, false, "0", TempFileType::kExe},
                        Case{false, false, "1", TempFileType::kNothing},
                        Case{true, false, "", TempFileType::kNothing}}) {
    EXPECT_EQ(DecideTempFileType(c.all, c.exe, c.optemp), c.type) << c.all << c.exe << c.optemp;
  }
}

// A "0" first argument brings the Temp tail and a "0" second argument the Temporary Internet Files
// tail, each followed by Recent and Cookies. "1" or empty for both gives no folder.
TEST(TempSweepRules, FoldersFollowTheTwoOptions) {
  using Tails = std::vector<std::string>;
  EXPECT_EQ(TempFolderTails("1", "1"), Tails{});
  EXPECT_EQ(TempFolderTails("", ""), Tails{});
  EXPECT_EQ(TempFolderTails("0", "1"),
            (Tails{"\\Local Settings\\Temp\\", "\\Recent\\", "\\Cookies\\"}));
  EXPECT_EQ(TempFolderTails("1", "0"),
            (Tails{"\\Local Settings\\Temporary Internet Files\\", "\\Recent\\", "\\Cookies\\"}));
}

// The name goes between "Documents and Settings" and the tail. An empty or dot name, or one with a
// separator or a drive colon, gives an empty string in place of a folder.
TEST(TempSweepRules, UserFolderStaysAPlainName) {
  EXPECT_EQ(UserTempFolder("C:", "ana", "\\Recent\\"),
            "C:\\Documents and Settings\\ana\\Recent\\");
  for (const char* user : {"", ".", "..", "..\\..\\WINDOWS", "a/b", "C:x"}) {
    EXPECT_EQ(UserTempFolder("C:", user, "\\Recent\\"), "") << user;
  }
}

// Case is ignored and the trailing backslash is optional, but a bare prefix is not enough:
// "anaconda" is refused, as are a path leaving through ".." and an empty path.
TEST(TempSweepRules, InsideTheProfile) {
  const char* profile = "C:\\Users\\ana\\";
  EXPECT_TRUE(InsideFolder("C:\\users\\ANA\\AppData\\Local\\Temp\\", profile));
  EXPECT_TRUE(InsideFolder("C:\\Users\\ana", profile));
  EXPECT_FALSE(InsideFolder("C:\\Users\\anaconda\\Temp", profile));
  EXPECT_FALSE(InsideFolder("C:\\WINDOWS\\Temp", profile));
  EXPECT_FALSE(InsideFolder("C:\\Users\\ana\\..\\bob", profile));
  EXPECT_FALSE(InsideFolder("", profile));
}

// A directory is never deleted, even under kAll, and kExe matches the .exe extension in either
// case.
TEST(TempSweepRules, EntriesTheTypeDeletes) {
  EXPECT_TRUE(TempEntryDeleted("a.exe", false, TempFileType::kExe));
  EXPECT_TRUE(TempEntryDeleted("A.EXE", false, TempFileType::kExe));
  EXPECT_FALSE(TempEntryDeleted("b.txt", false, TempFileType::kExe));
  EXPECT_TRUE(TempEntryDeleted("b.txt", false, TempFileType::kAll));
  EXPECT_FALSE(TempEntryDeleted("sub", true, TempFileType::kAll));
  EXPECT_FALSE(TempEntryDeleted("a.exe", false, TempFileType::kNothing));
  EXPECT_TRUE(EndsImageAfterDelete("a.exe"));
  // A winlogon.exe deleted from a temporary folder was no system file.
  EXPECT_TRUE(EndsImageAfterDelete("WinLogon.exe"));
  EXPECT_FALSE(EndsImageAfterDelete(""));
}

// The booster's block: the measured free memory, else 4096 times the box.
TEST(BoosterRules, AmountFallsBackToTheBox) {
  // With 0 or a negative reading, the box sets the amount: 4096 × 16 = 65536. A box of 0 or −1
  // gives 0, and so does 2^20, since 4096 × 2^20 = 2^32.
  EXPECT_EQ(BoosterAmount(123456, 16), 123456);
  EXPECT_EQ(BoosterAmount(0, 16), 65536);
  EXPECT_EQ(BoosterAmount(-5, 16), 65536);  // 2 GiB free or more reads negative
  EXPECT_EQ(BoosterAmount(0, 0), 0);
  EXPECT_EQ(BoosterAmount(0, -1), 0);
  EXPECT_EQ(BoosterAmount(0, 1 << 20), 0);  // would overflow
}

}  // namespace
}  // namespace karvo
