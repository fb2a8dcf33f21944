// A user's day from installation to uninstallation, against the real
// program installed by its setup (the steps are in user_day.h): every step
// must end as the user expects, on disk and in the registry.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/win32/user_day.h"
#include "tests/win32/win_test_util.h"

namespace karvo::test {
namespace {

TEST(UserDay, InstallLogOnCatchScanQuarantineAndUninstall) {
  UserDay day({.setup = TestBinFolder() + "\\KARVO_Setup.exe"});
  for (const UserDay::Step& step : UserDay::Steps()) {
    const StepReport r = day.Run(step);
    // What the program did, for whoever reads the test's log.
    std::printf("== %s\n", r.title.c_str());
    for (const std::string& line : r.lines) std::printf("   %s\n", line.c_str());
    std::fflush(stdout);
    std::string problems;
    for (const std::string& p : r.problems) problems += "\n  " + p;
    // Each step builds on the ones before: the day stops at the first one
    // that went wrong.
    ASSERT_TRUE(r.problems.empty()) << r.title << ":" << problems;
  }
}

}  // namespace
}  // namespace karvo::test
