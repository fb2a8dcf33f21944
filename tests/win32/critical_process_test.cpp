// The critical-process deny list against stand-ins: copies of the probe
// process under the names of Windows' session processes and of the
// program's own two files, in a scratch folder on D: named in Cyrillic (the
// routines read image names and paths in any script). Every routine that
// ends or suspends a process, called by title, by path, by image name and
// by PID, leaves them running, while an ordinary probe beside them is ended
// (or suspended) by the same routine.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "remedy/guarded_process.h"
#include "remedy/process_control.h"
#include "tests/win32/probe_util.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"

namespace karvo::test {
namespace {

using Probe = ProbeSet::Probe;

// Names on the deny list that Wine itself does not run (its services.exe
// and the "System" name are left to the rule's native tests).
const std::vector<std::string> kStandInNames = {"csrss.exe",   "winlogon.exe", "lsass.exe",
                                                "smss.exe",    "wininit.exe",  "KARVO_AV.exe",
                                                "KARVO_START.exe"};

std::string NameOf(const Probe& probe) { return probe.exe.substr(probe.exe.find_last_of('\\') + 1); }

std::string Ordinary() { return "ordinary-" + std::to_string(GetCurrentProcessId()) + ".exe"; }

struct Routine {
  const char* name;
  bool suspends;
  // `other_folder` is a program folder that is not the probe's.
  std::function<void(const Probe& probe, const std::string& other_folder)> apply;
};

void PrintTo(const Routine& c, std::ostream* os) { *os << c.name; }

class CriticalProcessTest : public ::testing::TestWithParam<Routine> {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("D:", kProgramsFolderName);
    other_folder_ = MakeScratchFolder("D:", "elsewhere");
    ASSERT_FALSE(folder_.empty());
    ASSERT_FALSE(other_folder_.empty());
    for (const std::string& name : kStandInNames) {
      const Probe* probe = probes_.Start(folder_ + "\\" + name);
      ASSERT_NE(probe, nullptr) << name;
      stand_ins_.push_back(probe);
    }
  }

  std::string folder_, other_folder_;
  ProbeSet probes_;
  std::vector<const Probe*> stand_ins_;
};

TEST_P(CriticalProcessTest, LeavesStandInsRunningAndTakesAnOrdinaryProbe) {
  Probe* ordinary = probes_.Start(folder_ + "\\" + Ordinary());
  ASSERT_NE(ordinary, nullptr);

  for (const Probe* stand_in : stand_ins_) GetParam().apply(*stand_in, other_folder_);
  GetParam().apply(*ordinary, other_folder_);

  EXPECT_EQ(StalledProbes(stand_ins_), std::vector<std::string>{});
  if (GetParam().suspends) {
    Sleep(100);  // a write under way may still land
    EXPECT_FALSE(MakesProgress(*ordinary));
  } else {
    EXPECT_TRUE(HasEnded(*ordinary));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Routines, CriticalProcessTest,
    ::testing::Values(
        Routine{"EndProcessesByTitleOfTheName", false,
                [](const Probe& p, const std::string&) { EndProcessesByTitle(NameOf(p)); }},
        Routine{"EndProcessesByTitleOfAPathElsewhere", false,
                [](const Probe& p, const std::string&) {
                  EndProcessesByTitle("C:\\nowhere\\" + NameOf(p));
                }},
        Routine{"SuspendProcessesByTitle", true,
                [](const Probe& p, const std::string&) { SuspendProcessesByTitle(NameOf(p)); }},
        Routine{"EndProcessesRunningFile", false,
                [](const Probe& p, const std::string&) { EndProcessesRunningFile(p.exe); }},
        Routine{"EndProcessOfFile", false,
                [](const Probe& p, const std::string& other) {
                  EndProcessOfFile(ProcessPathById(p.pid), other);
                }},
        Routine{"EndImageAlone", false,
                [](const Probe& p, const std::string&) {
                  EndImage(NameOf(p), EndMode::kProcessAlone);
                }},
        Routine{"EndImageTree", false,
                [](const Probe& p, const std::string&) {
                  EndImage(NameOf(p), EndMode::kProcessTree);
                }},
        Routine{"EndProcessById", false,
                [](const Probe& p, const std::string&) { EndProcessById(p.pid); }},
        Routine{"EndProcessHard", false,
                [](const Probe& p, const std::string&) { EndProcessHard(p.pid); }},
        Routine{"EndProcessPerOptionAlone", false,
                [](const Probe& p, const std::string&) { EndProcessPerOption(p.pid, "1"); }},
        Routine{"EndProcessTree", false,
                [](const Probe& p, const std::string&) { EndProcessTree(p.pid); }},
        Routine{"SuspendProcessThreads", true,
                [](const Probe& p, const std::string&) { SuspendProcessThreads(p.pid); }},
        Routine{"TerminateUnlessCritical", false,
                [](const Probe& p, const std::string&) { TerminateUnlessCritical(p.pid); }},
        Routine{"SuspendThreadsUnlessCritical", true,
                [](const Probe& p, const std::string&) { SuspendThreadsUnlessCritical(p.pid); }}),
    [](const ::testing::TestParamInfo<Routine>& case_info) { return std::string(case_info.param.name); });

class CriticalProcessTreeTest : public CriticalProcessTest {};

TEST_F(CriticalProcessTreeTest, ABatchEndsOnlyTheOrdinaryProbe) {
  Probe* ordinary = probes_.Start(folder_ + "\\" + Ordinary());
  ASSERT_NE(ordinary, nullptr);
  std::vector<uint32_t> pids = {GetCurrentProcessId(), 0, 4};
  for (const Probe* stand_in : stand_ins_) pids.push_back(stand_in->pid);
  pids.push_back(ordinary->pid);
  pids.push_back(ordinary->pid);

  EXPECT_EQ(TerminateUnlessCritical(pids), std::vector<uint32_t>{ordinary->pid});
  EXPECT_TRUE(HasEnded(*ordinary, 0));
  EXPECT_EQ(StalledProbes(stand_ins_), std::vector<std::string>{});
}

TEST_F(CriticalProcessTreeTest, AnOrdinaryTreeEndsAroundACriticalChild) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  Probe* parent = probes_.Start(folder_ + "\\parent-" + pid + ".exe", other_folder_ + "\\csrss.exe");
  ASSERT_NE(parent, nullptr);
  Probe* child = probes_.ChildOf(parent);
  ASSERT_NE(child, nullptr);
  EndProcessTree(parent->pid);
  EXPECT_TRUE(HasEnded(*parent));
  EXPECT_TRUE(MakesProgress(*child));
}

TEST_F(CriticalProcessTreeTest, TheTreeOfACriticalProcessIsLeftWhole) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  Probe* parent = probes_.Start(other_folder_ + "\\winlogon.exe", other_folder_ + "\\shell-" + pid + ".exe");
  ASSERT_NE(parent, nullptr);
  Probe* child = probes_.ChildOf(parent);
  ASSERT_NE(child, nullptr);
  EndProcessTree(parent->pid);
  EndProcessPerOption(parent->pid, "0");
  EndImage("winlogon.exe", EndMode::kProcessTree);
  EXPECT_EQ(StalledProbes({parent, child}), std::vector<std::string>{});
}

// Run in a helper: a test process that ended itself would exit with 0,
// which reads as a pass.
TEST(CriticalProcessSelfTest, NoRoutineEndsOrSuspendsItsCaller) {
  EXPECT_EQ(RunAndWait("\"" + TestBinFolder() + "\\self_end_helper.exe\"", "", 30000), 42);
}

}  // namespace
}  // namespace karvo::test
