// The critical-process deny list, by place, against stand-ins: copies of the
// probe process under the names of Windows' session processes, in the
// system folder (where Windows keeps the real ones; Wine runs none of them)
// and in a user's folder named in Cyrillic, and Wine's own services.exe.
// Every routine that ends or suspends a process, called by title, by path,
// by image name and by PID, leaves the system folder's stand-ins and Wine's
// services.exe running and ends (or suspends) the same names in the user's
// folder, as it does an ordinary probe. The program's and its launcher's
// names are spared in the program's own folder only (a helper run from
// there does the ending), and no routine ends its caller.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "remedy/guarded_process.h"
#include "remedy/process_control.h"
#include "tests/win32/probe_util.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/process_snapshot.h"
#include "winapi/system_folders.h"
#include "winapi/unique_handle.h"
#include "winapi/wow64.h"

namespace karvo::test {
namespace {

using Probe = ProbeSet::Probe;

// Windows' session and security processes that Wine does not run (its
// services.exe is tested as itself; the "System" name has no image).
const std::vector<std::string> kSessionNames = {"csrss.exe", "winlogon.exe", "lsass.exe",
                                                "smss.exe", "wininit.exe"};

std::string NameOf(const Probe& probe) {
  return probe.exe.substr(probe.exe.find_last_of('\\') + 1);
}

std::string Ordinary() { return "ordinary-" + std::to_string(GetCurrentProcessId()) + ".exe"; }

// The processes of Wine's own services.exe (its image in the system folder).
std::vector<uint32_t> WineServices() {
  std::vector<uint32_t> pids;
  const std::string expected = win::SystemDirectory() + "\\services.exe";
  for (const win::ProcessRecord& r : win::SnapshotProcesses()) {
    if (SamePathText(ProcessPathById(r.pid), expected)) pids.push_back(r.pid);
  }
  return pids;
}

bool Running(uint32_t pid) {
  win::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  return process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

struct Routine {
  const char* name;
  bool suspends;
  // `other_folder` is a program folder that is not the probe's.
  std::function<void(const Probe& probe, const std::string& other_folder)> apply;
};

void PrintTo(const Routine& c, std::ostream* os) { *os << c.name; }

class DenyListByPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    probes_ = std::make_unique<ProbeSet>();
    user_folder_ = MakeScratchFolder("D:", kProgramsFolderName);
    other_folder_ = MakeScratchFolder("D:", "elsewhere");
    ASSERT_FALSE(user_folder_.empty());
    ASSERT_FALSE(other_folder_.empty());
    system_folder_ = win::SystemDirectory();
    ASSERT_FALSE(system_folder_.empty());
  }

  void TearDown() override {
    // The stand-ins end with the set; then their files leave the system
    // folder.
    probes_.reset();
    for (const std::string& file : system_files_) {
      win::DeleteFileAt(file);
      win::DeleteFileAt(file + ".hb");
    }
  }

  // A stand-in in the system folder, under a name no file there has.
  const Probe* SystemStandIn(const std::string& name, const std::string& child = "") {
    const std::string exe = system_folder_ + "\\" + name;
    if (win::Exists(exe)) {
      ADD_FAILURE() << exe << " exists already: no stand-in can take its place";
      return nullptr;
    }
    system_files_.push_back(exe);
    if (!child.empty() && child.rfind(system_folder_, 0) == 0) system_files_.push_back(child);
    return probes_->Start(exe, child);
  }

  std::unique_ptr<ProbeSet> probes_;
  std::string user_folder_, other_folder_, system_folder_;
  std::vector<std::string> system_files_;
};

class CriticalProcessTest : public DenyListByPlace,
                            public ::testing::WithParamInterface<Routine> {
 protected:
  void SetUp() override {
    DenyListByPlace::SetUp();
    for (const std::string& name : kSessionNames) {
      const Probe* spared = SystemStandIn(name);
      ASSERT_NE(spared, nullptr) << name;
      spared_.push_back(spared);
      const Probe* impostor = probes_->Start(user_folder_ + "\\" + name);
      ASSERT_NE(impostor, nullptr) << name;
      impostors_.push_back(impostor);
    }
    // services.exe from a user's folder, beside Wine's own.
    const Probe* services = probes_->Start(user_folder_ + "\\services.exe");
    ASSERT_NE(services, nullptr);
    impostors_.push_back(services);
    wine_services_ = WineServices();
    ASSERT_FALSE(wine_services_.empty()) << "Wine's services.exe is not running";
  }

  std::vector<const Probe*> spared_, impostors_;
  std::vector<uint32_t> wine_services_;
};

TEST_P(CriticalProcessTest, SparesTheSystemFoldersStandInsAndTakesImpostors) {
  Probe* ordinary = probes_->Start(user_folder_ + "\\" + Ordinary());
  ASSERT_NE(ordinary, nullptr);
  std::vector<const Probe*> taken = impostors_;
  taken.push_back(ordinary);

  for (const Probe* stand_in : spared_) GetParam().apply(*stand_in, other_folder_);
  for (const Probe* probe : taken) GetParam().apply(*probe, other_folder_);

  EXPECT_EQ(StalledProbes(spared_), std::vector<std::string>{});
  for (uint32_t pid : wine_services_) EXPECT_TRUE(Running(pid)) << "Wine's services.exe " << pid;
  for (const Probe* probe : taken) {
    if (GetParam().suspends) {
      Sleep(100);  // a write under way may still land
      EXPECT_FALSE(MakesProgress(*probe)) << probe->exe;
    } else {
      EXPECT_TRUE(HasEnded(*probe)) << probe->exe;
    }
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
        Routine{"EndCheckedProcess", false,
                [](const Probe& p, const std::string&) { EndCheckedProcess(p.pid, p.exe); }},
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
        Routine{"TerminateCheckedProcess", false,
                [](const Probe& p, const std::string&) { TerminateCheckedProcess(p.pid, p.exe); }},
        Routine{"SuspendThreadsUnlessCritical", true,
                [](const Probe& p, const std::string&) { SuspendThreadsUnlessCritical(p.pid); }}),
    [](const ::testing::TestParamInfo<Routine>& case_info) {
      return std::string(case_info.param.name);
    });

class StandInsTest : public CriticalProcessTest {};

TEST_F(StandInsTest, ABatchEndsTheImpostorsAndTheOrdinaryProbeOnly) {
  Probe* ordinary = probes_->Start(user_folder_ + "\\" + Ordinary());
  ASSERT_NE(ordinary, nullptr);
  std::vector<uint32_t> pids = {GetCurrentProcessId(), 0, 4};
  for (uint32_t pid : wine_services_) pids.push_back(pid);
  std::vector<uint32_t> expected;
  for (size_t i = 0; i < spared_.size(); ++i) {
    pids.push_back(spared_[i]->pid);
    pids.push_back(impostors_[i]->pid);
    expected.push_back(impostors_[i]->pid);
  }
  pids.push_back(impostors_.back()->pid);  // services.exe
  expected.push_back(impostors_.back()->pid);
  pids.push_back(ordinary->pid);
  pids.push_back(ordinary->pid);
  expected.push_back(ordinary->pid);

  EXPECT_EQ(TerminateUnlessCritical(pids), expected);
  EXPECT_TRUE(HasEnded(*ordinary, 0));
  EXPECT_EQ(StalledProbes(spared_), std::vector<std::string>{});
  for (uint32_t pid : wine_services_) EXPECT_TRUE(Running(pid)) << "Wine's services.exe " << pid;
}

TEST_F(StandInsTest, WinesOwnServicesAreSparedByEveryRoutine) {
  for (uint32_t pid : wine_services_) {
    const std::string image = ProcessPathById(pid);
    EndProcessesByTitle("services.exe");
    EndImage("services.exe", EndMode::kProcessTree);
    EndProcessesRunningFile(image);
    EndProcessById(pid);
    EndCheckedProcess(pid, image);
    EndProcessTree(pid);
    EXPECT_EQ(GuardVerdict(pid), ProcessVerdict::kCritical) << image;
    EXPECT_TRUE(Running(pid)) << image;
  }
  // The impostor of the same name went with the first of those calls.
  EXPECT_TRUE(HasEnded(*impostors_.back()));
}

class CriticalProcessTreeTest : public DenyListByPlace {};

TEST_F(CriticalProcessTreeTest, AnOrdinaryTreeEndsAroundTheSystemFoldersChild) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  system_files_.push_back(system_folder_ + "\\csrss.exe");
  Probe* parent =
      probes_->Start(user_folder_ + "\\parent-" + pid + ".exe", system_folder_ + "\\csrss.exe");
  ASSERT_NE(parent, nullptr);
  Probe* child = probes_->ChildOf(parent);
  ASSERT_NE(child, nullptr);
  EndProcessTree(parent->pid);
  EXPECT_TRUE(HasEnded(*parent));
  EXPECT_TRUE(MakesProgress(*child));
}

TEST_F(CriticalProcessTreeTest, AnImpostorChildEndsWithItsTree) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  Probe* parent =
      probes_->Start(user_folder_ + "\\parent-" + pid + ".exe", other_folder_ + "\\csrss.exe");
  ASSERT_NE(parent, nullptr);
  Probe* child = probes_->ChildOf(parent);
  ASSERT_NE(child, nullptr);
  EndProcessTree(parent->pid);
  EXPECT_TRUE(HasEnded(*parent));
  EXPECT_TRUE(HasEnded(*child));
}

TEST_F(CriticalProcessTreeTest, TheTreeOfTheSystemFoldersWinlogonIsLeftWhole) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  const Probe* parent = SystemStandIn("winlogon.exe", other_folder_ + "\\shell-" + pid + ".exe");
  ASSERT_NE(parent, nullptr);
  Probe* child = probes_->ChildOf(parent);
  ASSERT_NE(child, nullptr);
  EndProcessTree(parent->pid);
  EndProcessPerOption(parent->pid, "0");
  EndImage("winlogon.exe", EndMode::kProcessTree);
  EXPECT_EQ(StalledProbes({parent, child}), std::vector<std::string>{});
}

// The program's and its launcher's names: spared in the program's own
// folder (the folder the helper runs from), ended anywhere else.
TEST_F(DenyListByPlace, TheProgramsNamesAreSparedInItsOwnFolderOnly) {
  const std::string program = MakeScratchFolder("D:", "KARVO");
  ASSERT_FALSE(program.empty());
  ASSERT_TRUE(win::CopyFileTo(TestBinFolder() + "\\self_end_helper.exe",
                              program + "\\self_end_helper.exe", false));
  std::vector<const Probe*> own, copies;
  std::string command =
      "\"" + program + "\\self_end_helper.exe\" end KARVO_AV.exe KARVO_START.exe --";
  for (const char* name : {"KARVO_AV.exe", "KARVO_START.exe"}) {
    const Probe* in_place = probes_->Start(program + "\\" + name);
    const Probe* copy = probes_->Start(other_folder_ + "\\" + name);
    ASSERT_NE(in_place, nullptr) << name;
    ASSERT_NE(copy, nullptr) << name;
    own.push_back(in_place);
    copies.push_back(copy);
    command += " " + std::to_string(in_place->pid) + " " + std::to_string(copy->pid);
  }
  EXPECT_EQ(RunAndWait(command, program, 30000), 42);
  EXPECT_EQ(StalledProbes(own), std::vector<std::string>{});
  for (const Probe* copy : copies) EXPECT_TRUE(HasEnded(*copy)) << copy->exe;
}

// Run in a helper: a test process that ended itself would exit with 0,
// which reads as a pass.
TEST(CriticalProcessSelfTest, NoRoutineEndsOrSuspendsItsCaller) {
  EXPECT_EQ(RunAndWait("\"" + TestBinFolder() + "\\self_end_helper.exe\"", "", 30000), 42);
}

}  // namespace
}  // namespace karvo::test
