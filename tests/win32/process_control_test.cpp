// The process toolkit against real processes: copies of process_probe.exe
// started under names of their own in scratch folders on D:, whose names
// hold an emoji and Cyrillic, as any folder name may. Every name carries
// this test's PID, so no routine here can reach a process the test did not
// start.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "remedy/guarded_process.h"
#include "remedy/process_control.h"
#include "remedy/process_list.h"
#include "tests/win32/probe_util.h"
#include "tests/win32/script_names.h"
#include "tests/win32/win_test_util.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// The text in upper or lower case, in any script.
std::string Upper(const std::string& text) {
  // Case is changed on the UTF-16 text, so letters outside ASCII change too; the result goes back
  // to UTF-8.
  std::wstring wide = win::Wide(text);
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return win::Utf8(wide);
}

std::string Lower(const std::string& text) {
  std::wstring wide = win::Wide(text);
  CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return win::Utf8(wide);
}

// With stem "hard" and a test PID of 4242 this gives "hard-4242.exe"; an empty extension gives the
// bare title "hard-4242".
std::string Unique(const std::string& stem, const std::string& extension = ".exe") {
  return stem + "-" + std::to_string(GetCurrentProcessId()) + extension;
}

class ProcessControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two folders with different names let a test put same-named copies of the probe in both.
    folder_ = MakeScratchFolder("D:", std::string("proc ") + kEmojiName);
    other_folder_ = MakeScratchFolder("D:", std::string("proc other ") + kProgramsFolderName);
    ASSERT_FALSE(folder_.empty());
    ASSERT_FALSE(other_folder_.empty());
  }

  ProbeSet::Probe* Start(const std::string& name, const std::string& child_name = "") {
    return probes_.Start(folder_ + "\\" + name,
                         child_name.empty() ? "" : folder_ + "\\" + child_name);
  }

  std::string folder_, other_folder_;
  ProbeSet probes_;
};

// The readers of running processes: each finds the probe's executable by
// its PID while it runs, and none finds it once it has ended (exit code 0).
TEST_F(ProcessControlTest, EachProcessReaderFindsTheProbeUntilItEnds) {
  // Each reader maps a PID to the path it reports, or to nullopt when it does not find the
  // process.
  struct Reader {
    const char* what;
    std::function<std::optional<std::string>(uint32_t pid)> path;
  };
  const Reader readers[] = {
      {"ProcessPathById",
       [](uint32_t pid) -> std::optional<std::string> {
         const std::string path = ProcessPathById(pid);
         // ProcessPathById reports "SYSTEM" rather than an empty path, so the lambda turns that
         // into nullopt to compare alike with the other readers.
         if (path == "SYSTEM") return std::nullopt;  // unreadable or gone
         return path;
       }},
      {"RefreshRunningList",
       [](uint32_t pid) -> std::optional<std::string> {
         for (const RunningProcess& p : RefreshRunningList())
           if (p.pid == pid) return p.path;
         return std::nullopt;
       }},
      {"RefreshPidPathTable",
       [](uint32_t pid) -> std::optional<std::string> {
         for (const ProcessEntry& e : RefreshPidPathTable())
           if (e.pid == pid) return e.path;
         return std::nullopt;
       }},
      {"IsPidRunning",
       [](uint32_t pid) -> std::optional<std::string> {
         if (!IsPidRunning(pid)) return std::nullopt;
         return ProcessPathById(pid);
       }},
  };
  ProbeSet::Probe* probe = Start(Unique("readers"));
  ASSERT_NE(probe, nullptr);
  for (const Reader& r : readers) {
    const std::optional<std::string> path = r.path(probe->pid);
    ASSERT_TRUE(path.has_value()) << r.what;
    EXPECT_TRUE(SamePathText(*path, probe->exe)) << r.what << ": " << *path;
  }
  // The set still holds the probe's handle, so the exit code can be read after the process is
  // gone.
  ASSERT_TRUE(EndProcessById(probe->pid));
  ASSERT_TRUE(HasEnded(*probe));
  // Starting from 1234 keeps a failed GetExitCodeProcess call from passing the check for 0.
  DWORD code = 1234;
  GetExitCodeProcess(probe->process, &code);
  EXPECT_EQ(code, 0u);
  // Once the process is gone, every reader must stop reporting its PID.
  for (const Reader& r : readers) EXPECT_FALSE(r.path(probe->pid).has_value()) << r.what;

  // What each lists besides: the running list only readable paths of
  // existing files, the table this process too; PID 0 reads as "SYSTEM".
  for (const RunningProcess& p : RefreshRunningList()) {
    // Every listed path must name a file that exists.
    EXPECT_NE(Attributes(p.path), INVALID_FILE_ATTRIBUTES) << p.path;
    EXPECT_NE(p.path, "SYSTEM");
  }
  const std::vector<ProcessEntry> table = RefreshPidPathTable();
  // Unlike the running list, the PID table includes the test process itself.
  EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const ProcessEntry& e) {
    return e.pid == GetCurrentProcessId();
  }));
  EXPECT_EQ(ProcessPathById(0), "SYSTEM");
}

TEST_F(ProcessControlTest, EndProcessHardEndsTheProcess) {
  ProbeSet::Probe* probe = Start(Unique("hard"));
  ASSERT_NE(probe, nullptr);
  EndProcessHard(probe->pid);
  EXPECT_TRUE(HasEnded(*probe));
}

// Ending several processes waits once for all of them: every one is gone
// by the time the routine returns.
TEST_F(ProcessControlTest, EndingSeveralByTitleLeavesNoneRunning) {
  const std::string name = Unique("several");
  std::vector<ProbeSet::Probe*> started;
  // Five copies carry one name, each in a folder made on its own pass, so ending by that title
  // must reach all five.
  for (int i = 0; i < 5; ++i) {
    const std::string folder = MakeScratchFolder("D:", "several");
    ASSERT_FALSE(folder.empty());
    started.push_back(probes_.Start(folder + "\\" + name));
    ASSERT_NE(started.back(), nullptr);
  }
  EndProcessesByTitle(name);
  for (const ProbeSet::Probe* probe : started) {
    // A zero timeout checks that each process is already signalled when the routine returns, with
    // no further wait.
    EXPECT_EQ(WaitForSingleObject(probe->process, 0), WAIT_OBJECT_0) << probe->exe;
  }
}

// More processes than one WaitForMultipleObjects call takes (64).
TEST_F(ProcessControlTest, EndingMoreThanOneWaitTakesLeavesNoneRunning) {
  std::vector<ProbeSet::Probe*> started;
  std::vector<uint32_t> pids;
  // 66 probes are two more than the 64 handles one WaitForMultipleObjects call accepts, so the
  // ending must wait in more than one batch.
  for (int i = 0; i < 66; ++i) {
    started.push_back(Start(Unique("batch-" + std::to_string(i))));
    ASSERT_NE(started.back(), nullptr) << i;
    pids.push_back(started.back()->pid);
  }
  // Every PID must come back, in the order given, as ended.
  EXPECT_EQ(TerminateUnlessCritical(pids), pids);
  for (const ProbeSet::Probe* probe : started) {
    EXPECT_EQ(WaitForSingleObject(probe->process, 0), WAIT_OBJECT_0) << probe->exe;
  }
}

TEST_F(ProcessControlTest, OwnerIsTheAccountTheProcessRunsAs) {
  ProbeSet::Probe* probe = Start(Unique("owner"));
  ASSERT_NE(probe, nullptr);
  std::string owner = ProcessOwner(probe->pid);
  EXPECT_FALSE(owner.empty());
  EXPECT_EQ(owner.find('\\'), std::string::npos) << "the domain is dropped: " << owner;
  // The probe runs as the same account as the test, so both owners must be equal.
  EXPECT_EQ(owner, ProcessOwner(GetCurrentProcessId()));
  EXPECT_TRUE(SamePathText(owner, CurrentUserName())) << owner << " / " << CurrentUserName();
  // PID 0 has no owner to report and gives an empty string.
  EXPECT_EQ(ProcessOwner(0), "");
}

TEST(FileTitleTest, PathAndBareNameGiveTheSameTitle) {
  // Names that a command interpreter would expand or split, plus one with no extension.
  for (const char* name : {"virus.exe", "a & b.exe", "%PATH%.exe", "^.exe", "noext"}) {
    std::string title = FileTitleOf(name);
    EXPECT_FALSE(title.empty()) << name;
    EXPECT_EQ(FileTitleOf(std::string("C:\\some dir\\") + name), title) << name;
    // With or without the extension, as the user's Explorer shows names.
    EXPECT_EQ(std::string(name).rfind(title, 0), 0u) << name << " -> " << title;
  }
  EXPECT_EQ(FileTitleOf(""), "");
  // A path ending in a separator has no file part, so its title is empty.
  EXPECT_EQ(FileTitleOf("C:\\dir\\"), "");
}

// Names a program folder or a dropper might carry: a system-like name and
// names that a command interpreter would read as commands or variables.
class TitleTest : public ProcessControlTest,
                  public ::testing::WithParamInterface<const char*> {};

TEST_P(TitleTest, EndsEveryProcessWithTheTitleWherever) {
  const std::string name = Unique(GetParam());
  ProbeSet::Probe* here = Start(name);
  // A copy with the same name in the other folder: ending by title must reach it too.
  ProbeSet::Probe* there = probes_.Start(other_folder_ + "\\" + name);
  ProbeSet::Probe* bystander = Start(Unique(std::string(GetParam()) + "-bystander"));
  ASSERT_NE(here, nullptr);
  ASSERT_NE(there, nullptr);
  ASSERT_NE(bystander, nullptr);

  // The title of a file elsewhere, which does not even exist.
  EndProcessesByTitle("C:\\nowhere\\" + name);
  EXPECT_TRUE(HasEnded(*here));
  EXPECT_TRUE(HasEnded(*there));
  // The bystander's name begins with the same text but is not equal, so it must keep running.
  EXPECT_TRUE(MakesProgress(*bystander));
}

TEST_P(TitleTest, SuspendsByTitleAndResumesById) {
  const std::string name = Unique(GetParam());
  ProbeSet::Probe* probe = Start(name);
  ProbeSet::Probe* bystander = Start(Unique(std::string(GetParam()) + "-bystander"));
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(bystander, nullptr);
  // Progress is checked first so a later lack of progress is due to the suspension.
  ASSERT_TRUE(MakesProgress(*probe));

  SuspendProcessesByTitle(name);  // the bare name
  Sleep(100);                     // a write under way may still land
  EXPECT_FALSE(MakesProgress(*probe));
  EXPECT_TRUE(MakesProgress(*bystander));

  // Resuming goes by PID, not by title.
  ResumeProcessThreads(probe->pid);
  EXPECT_TRUE(MakesProgress(*probe));
}

// Each name runs through both TitleTest cases, with the test's PID and ".exe" added by Unique.
INSTANTIATE_TEST_SUITE_P(Names, TitleTest,
                         ::testing::Values("svch0st", "a & b", "%PATH%", "^", "it's (1)",
                                           kCyrillicName, kCjkName));

// A program named in another script, in a folder named in yet another, is
// found by its path in every list and ended by its path and by its title.
TEST(ScriptNamedProcessTest, IsFoundByItsPathAndEndedByPathAndTitle) {
  struct Case {
    std::string folder_stem;
    std::string name;
  };
  const Case cases[] = {{"proc", kCyrillicName},
                        {std::string("proc ") + kEmojiName, kCjkName}};
  for (const Case& c : cases) {
    const std::string folder = MakeScratchFolder("D:", c.folder_stem);
    ASSERT_FALSE(folder.empty());
    const std::string exe = folder + "\\" + Unique(c.name);
    SCOPED_TRACE(exe);
    ProbeSet probes;
    ProbeSet::Probe* probe = probes.Start(exe);
    ASSERT_NE(probe, nullptr);

    EXPECT_TRUE(SamePathText(ProcessPathById(probe->pid), exe)) << ProcessPathById(probe->pid);
    const std::vector<RunningProcess> running = RefreshRunningList();
    EXPECT_TRUE(std::any_of(running.begin(), running.end(), [&](const RunningProcess& p) {
      return p.pid == probe->pid && SamePathText(p.path, exe);
    }));
    const std::vector<ProcessEntry> table = RefreshPidPathTable();
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const ProcessEntry& e) {
      return e.pid == probe->pid && SamePathText(e.path, exe);
    }));
    // Both callbacks are null: the list is built with no yield and no per-path check.
    const ProcessList list({nullptr, nullptr});
    bool listed = false;
    for (long i = 0; i < list.processCount(); ++i)
      listed |= list.ProcessHandle(i) == probe->pid && SamePathText(list.ProcessName(i), exe);
    EXPECT_TRUE(listed);
    // The title must begin with the name without its extension.
    EXPECT_EQ(FileTitleOf(exe).rfind(Unique(c.name, ""), 0), 0u) << FileTitleOf(exe);

    EndProcessesRunningFile(exe);
    EXPECT_TRUE(HasEnded(*probe));
    // A copy of its own for each way of ending (the heartbeat of the one
    // ended is still there).
    probe = probes.Start(folder + "\\" + Unique(c.name, "-2.exe"));
    ASSERT_NE(probe, nullptr);
    // The second argument is a folder path that differs from the probe's own folder.
    EndProcessOfFile(ProcessPathById(probe->pid), folder + " elsewhere");
    EXPECT_TRUE(HasEnded(*probe));
    probe = probes.Start(folder + "\\" + Unique(c.name, "-3.exe"));
    ASSERT_NE(probe, nullptr);
    // A third copy, ended by the title of a path that does not exist.
    EndProcessesByTitle("C:\\nowhere\\" + Unique(c.name, "-3.exe"));
    EXPECT_TRUE(HasEnded(*probe));
  }
}

TEST_F(ProcessControlTest, TitleNoProcessHasEndsNothing) {
  ProbeSet::Probe* probe = Start(Unique("keeps running"));
  ASSERT_NE(probe, nullptr);
  EndProcessesByTitle(Unique("no such program"));
  EndProcessesByTitle("");
  SuspendProcessesByTitle("");
  EXPECT_TRUE(MakesProgress(*probe));
}

TEST_F(ProcessControlTest, SuspendAndResumeById) {
  ProbeSet::Probe* probe = Start(Unique("suspend"));
  ASSERT_NE(probe, nullptr);
  SuspendProcessThreads(probe->pid);
  Sleep(100);
  EXPECT_FALSE(MakesProgress(*probe));
  ResumeProcessThreads(probe->pid);
  EXPECT_TRUE(MakesProgress(*probe));
}

TEST_F(ProcessControlTest, ThreadListShowsTheProbesThread) {
  ProbeSet::Probe* probe = Start(Unique("threads"));
  ASSERT_NE(probe, nullptr);
  std::vector<ThreadEntry> threads = ListThreads();
  EXPECT_LE(threads.size(), kMaxListedThreads);
  EXPECT_TRUE(std::any_of(threads.begin(), threads.end(),
                          [&](const ThreadEntry& t) { return t.owner_pid == probe->pid; }));
}

TEST_F(ProcessControlTest, EndProcessOfFileEndsTheFirstProcessOfThatExactPath) {
  const std::string name = Unique("of file");
  ProbeSet::Probe* first = Start(name);
  ASSERT_NE(first, nullptr);
  // A second process of the same file.
  ProbeSet second_set;
  // The second process is started outside any ProbeSet, with its own heartbeat file, so the test
  // ends it itself at the end.
  std::wstring line = win::Wide("\"" + first->exe + "\" \"" + first->exe + ".second.hb\"");
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(win::Wide(first->exe).c_str(), line.data(), nullptr, nullptr, FALSE,
                             0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  ProbeSet::Probe second{first->exe, first->exe + ".second.hb", pi.dwProcessId, pi.hProcess};
  // Waits up to 250 × 20 ms = 5 s for the second process's first heartbeat.
  for (int i = 0; i < 250 && ReadHeartbeat(second.heartbeat).count == 0; ++i) Sleep(20);

  const std::string reported = ProcessPathById(first->pid);
  // Another spelling of the same path is not "equal": the match is exact.
  const std::string upper = Upper(reported);
  // When upper-casing leaves the path unchanged there is no other spelling to try, and the check
  // is skipped.
  if (upper != reported) {
    EndProcessOfFile(upper, folder_);
    EXPECT_TRUE(MakesProgress(*first));
    EXPECT_TRUE(MakesProgress(second));
  }

  EndProcessOfFile(reported, other_folder_);
  // The second process gets a shorter wait, 500 ms: only one of the two should end.
  bool first_ended = HasEnded(*first, 3000);
  bool second_ended = HasEnded(second, 500);
  EXPECT_NE(first_ended, second_ended) << "exactly one of the two ends";
  // Ends the second process whichever of the two the routine ended.
  TerminateProcess(pi.hProcess, 1);
  WaitForSingleObject(pi.hProcess, 3000);
  CloseHandle(pi.hProcess);
}

TEST_F(ProcessControlTest, EndProcessOfFileSparesOwnFilesAndBootFiles) {
  // A name in capitals and a name with no extension; both must survive every call below.
  ProbeSet::Probe* launcher = Start("KARVO_START.EXE");
  ProbeSet::Probe* boot = Start("NTLDR");
  ASSERT_NE(launcher, nullptr);
  ASSERT_NE(boot, nullptr);
  // The lower-case spelling of the launcher's path must be spared as well.
  const std::string lower = Lower(folder_ + "\\karvo_start.exe");
  EndProcessOfFile(lower, folder_);
  EndProcessOfFile(ProcessPathById(launcher->pid), folder_);
  EndProcessOfFile(ProcessPathById(boot->pid), other_folder_);
  // An empty path must end nothing.
  EndProcessOfFile("", folder_);
  EXPECT_TRUE(MakesProgress(*launcher));
  EXPECT_TRUE(MakesProgress(*boot));
}

// "opend": "1" ends the process alone, "0" with its child, "" nothing.
struct OptionCase {
  const char* opend;
  bool parent_ends;
  bool child_ends;
};

class EndOptionTest : public ProcessControlTest,
                      public ::testing::WithParamInterface<OptionCase> {};

TEST_P(EndOptionTest, EndsByPid) {
  ProbeSet::Probe* parent = Start(Unique("parent"), Unique("child"));
  ASSERT_NE(parent, nullptr);
  ProbeSet::Probe* child = probes_.ChildOf(parent);
  ASSERT_NE(child, nullptr);
  EndProcessPerOption(parent->pid, GetParam().opend);
  // A process expected to run on gets only 300 ms, enough to see that it has not ended without
  // slowing the suite.
  EXPECT_EQ(HasEnded(*parent, GetParam().parent_ends ? 3000 : 300), GetParam().parent_ends);
  EXPECT_EQ(HasEnded(*child, GetParam().child_ends ? 3000 : 300), GetParam().child_ends);
}

TEST_P(EndOptionTest, EndsByImageName) {
  const std::string parent_name = Unique("image parent");
  ProbeSet::Probe* parent = Start(parent_name, Unique("image child"));
  // A same-named copy in the other folder: ending by image name reaches it too, as it does the
  // parent.
  ProbeSet::Probe* twin = probes_.Start(other_folder_ + "\\" + parent_name);
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(twin, nullptr);
  ProbeSet::Probe* child = probes_.ChildOf(parent);
  ASSERT_NE(child, nullptr);
  // The name is passed upper-cased, so matching image names must ignore case.
  const std::string upper_name = Upper(parent_name);
  EndImagePerOption(upper_name, GetParam().opend);
  EXPECT_EQ(HasEnded(*parent, GetParam().parent_ends ? 3000 : 300), GetParam().parent_ends);
  EXPECT_EQ(HasEnded(*twin, GetParam().parent_ends ? 3000 : 300), GetParam().parent_ends);
  EXPECT_EQ(HasEnded(*child, GetParam().child_ends ? 3000 : 300), GetParam().child_ends);
}

INSTANTIATE_TEST_SUITE_P(Options, EndOptionTest,
                         ::testing::Values(OptionCase{"1", true, false},
                                           OptionCase{"0", true, true},
                                           OptionCase{"", false, false},
                                           OptionCase{"2", false, false}));

TEST_F(ProcessControlTest, ImageNamesAreNotPatterns) {
  ProbeSet::Probe* probe = Start(Unique("pattern"));
  ASSERT_NE(probe, nullptr);
  // Neither "*" nor "pat*" may act as a wildcard that matches the probe's name.
  EndImage("*", EndMode::kProcessAlone);
  EndImage(Unique("pat*", ""), EndMode::kProcessAlone);
  EXPECT_TRUE(MakesProgress(*probe));
}

TEST_F(ProcessControlTest, OnlyCommandShellsThisProgramStartedAreEnded) {
  // Two names end in "-cmd.exe"; the third only contains it, followed by ".bak".
  ProbeSet::Probe* ours = Start(Unique("probe", "-cmd.exe"));
  ProbeSet::Probe* users = Start(Unique("users", "-cmd.exe"));
  ProbeSet::Probe* other = Start(Unique("probe", "-cmd.exe.bak"));
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(users, nullptr);
  ASSERT_NE(other, nullptr);
  // Only this one PID is remembered as started by the program.
  RememberCommandShell(ours->pid);
  std::vector<std::string> shown;
  auto show = [&](const std::string& path) { shown.push_back(path); };
  // Called with true, nothing was ended and nothing was shown.
  EndCommandShells(true, show);
  EXPECT_TRUE(MakesProgress(*ours));
  EXPECT_TRUE(shown.empty());

  // Called with false, only the remembered shell ends, while every walked process is passed to
  // show.
  EndCommandShells(false, show);
  EXPECT_TRUE(HasEnded(*ours));
  EXPECT_TRUE(MakesProgress(*users)) << "an interpreter the user opened was ended";
  EXPECT_TRUE(MakesProgress(*other));
  // Every process walked is shown, ours among them.
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [&](const std::string& path) { return SamePathText(path, ours->exe); }));
}

TEST_F(ProcessControlTest, ProcessListHoldsOpenableProcessesAndChecksEach) {
  ProbeSet::Probe* probe = Start(Unique("listed"));
  ASSERT_NE(probe, nullptr);
  std::vector<std::string> checked;
  int yields = 0;
  // The first callback counts yields, the second records each checked path in order.
  ProcessList list({[&] { ++yields; }, [&](const std::string& path) { checked.push_back(path); }});

  ASSERT_GT(list.processCount(), 0);
  EXPECT_EQ(static_cast<long>(checked.size()), list.processCount());
  // At least one yield per listed process.
  EXPECT_GE(yields, list.processCount());
  bool found = false;
  for (long i = 0; i < list.processCount(); ++i) {
    // Paths are checked in list order, one per entry.
    EXPECT_EQ(list.ProcessName(i), checked[static_cast<size_t>(i)]);
    if (list.ProcessHandle(i) == probe->pid) {
      found = true;
      EXPECT_TRUE(SamePathText(list.ProcessName(i), probe->exe));
    }
  }
  EXPECT_TRUE(found);

  const long count = list.processCount();
  try {
    // count is one past the last valid index.
    list.ProcessName(count);
    ADD_FAILURE() << "no error for index " << count;
  } catch (const ProcessListError& e) {
    // An index out of range raises error number 1 with the method's name as its source and the
    // index in the message.
    EXPECT_EQ(e.number(), 1);
    EXPECT_EQ(e.source(), "ProcessName");
    EXPECT_EQ(std::string(e.what()),
              "invalid index, index [" + std::to_string(count) + "] not found");
  }
  try {
    list.ProcessHandle(-1);
    ADD_FAILURE() << "no error for index -1";
  } catch (const ProcessListError& e) {
    EXPECT_EQ(e.source(), "ProcessHandle");
    EXPECT_EQ(std::string(e.what()), "invalid index, index [-1] not found");
  }

  // After clearProcesses the list is empty, and index 0 is out of range.
  list.clearProcesses();
  EXPECT_EQ(list.processCount(), 0);
  EXPECT_THROW(list.ProcessName(0), ProcessListError);
}

}  // namespace
}  // namespace karvo::test
