// The process sweep of KARVO_AV.exe acting, in a Wine session of its own:
// with "Turn Off Auto-End Task Manager " unticked (tsmg "0") its rules are
// broad (they end Wine's own helpers in the system folder too, whose
// names begin with "W" or are svchost's), so no other test may share the
// session. A program whose name begins with "W", run by the user from
// outside the Windows and program folders, is ended and its file goes to
// the quarantine (never erased); a program that meets no rule runs on, its
// file in place.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "remedy/quarantine_store.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/installed_program.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

// A probe started from its folder; its process (closed by the caller).
HANDLE StartProbe(const std::string& exe, const std::string& heartbeat) {
  std::wstring command_line = win::Wide("\"" + exe + "\" \"" + heartbeat + "\"");
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

bool Alive(HANDLE process) { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

TEST(ProcessSweepProgram, ARuleEndsItsProgramAndQuarantinesItsFileWhileABystanderRuns) {
  const std::string bin = TestBinFolder();
  const std::string probes = MakeScratchFolder("D:", "process sweep");
  const std::string folder = MakeScratchFolder("D:", "karvo");
  ASSERT_FALSE(probes.empty() || folder.empty());
  std::string probe;
  ASSERT_TRUE(ReadBytes(bin + "\\process_probe.exe", probe));
  // Larger than the rule on small programs' 150000 bytes: only the name's
  // rule applies.
  ASSERT_GT(probe.size(), 150000u);
  const std::string ruled_file = probes + "\\wsweep probe.exe";
  const std::string bystander_file = probes + "\\bystander.exe";
  ASSERT_TRUE(WriteBytes(ruled_file, probe));
  ASSERT_TRUE(WriteBytes(bystander_file, probe));
  HANDLE ruled = StartProbe(ruled_file, probes + "\\a.txt");
  HANDLE bystander = StartProbe(bystander_file, probes + "\\b.txt");
  ASSERT_TRUE(Alive(ruled));
  ASSERT_TRUE(Alive(bystander));
  SetOptionValue("tsmg", "0");
  SetOptionValue("opend", "1");

  ProgramUnderTest program;
  ASSERT_TRUE(program.Install(bin, folder));
  ASSERT_TRUE(program.Start("1", 60000, /*full_sweep=*/true));
  EXPECT_TRUE(WaitUntil([&] { return !Alive(ruled); }, 30000, 50)) << "the ruled program runs";
  EXPECT_TRUE(WaitUntil([&] { return Attributes(ruled_file) == INVALID_FILE_ATTRIBUTES; }, 10000,
                        50))
      << "its file stayed";
  bool stored = false;
  for (const std::string& name : QuarantineFileNames(folder))
    stored = stored || name.rfind("wsweep probe", 0) == 0;
  EXPECT_TRUE(stored) << "its file is not in the quarantine";
  EXPECT_TRUE(Alive(bystander)) << "the bystander was ended";
  EXPECT_NE(Attributes(bystander_file), INVALID_FILE_ATTRIBUTES);
  program.End();
  for (HANDLE process : {ruled, bystander}) {
    if (Alive(process)) TerminateProcess(process, 99);
    CloseHandle(process);
  }
}

}  // namespace
}  // namespace karvo::test
