// karvo_day: the demonstration of a user's day with KARVO (the steps of
// user_day.h, slower, the setup driven through its pages). Prints what the
// program did at each step and writes day.txt beside the pictures (in the
// folder KARVO_ARTIFACTS_DIR names): one line per step ("STEP\ttitle"),
// per line ("LINE\ttext"), per picture ("PICTURE\tfile\tcaption") and per
// problem ("PROBLEM\ttext").
//
//   karvo_day.exe [SETUP]     SETUP: KARVO_Setup.exe (default: beside this program)
//
// Exit status: 0 when every step went as expected, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/win32/user_day.h"
#include "tests/win32/win_test_util.h"

int main(int argc, char** argv) {
  using namespace karvo::test;
  DayOptions options;
  options.setup = argc > 1 ? argv[1] : TestBinFolder() + "\\KARVO_Setup.exe";
  options.through_pages = true;
  options.linger_ms = 1500;
  std::string manifest;
  bool all_well = true;
  {
    UserDay day(options);
    for (const UserDay::Step& step : UserDay::Steps()) {
      std::printf("== %s\n", step.title);
      std::fflush(stdout);
      const StepReport r = day.Run(step);
      manifest += std::string("STEP\t") + r.title + "\n";
      for (const std::string& line : r.lines) {
        std::printf("   %s\n", line.c_str());
        manifest += "LINE\t" + line + "\n";
      }
      for (const DayPicture& p : r.pictures) {
        std::printf("   [picture %s: %s]\n", p.file.c_str(), p.caption.c_str());
        manifest += "PICTURE\t" + p.file + "\t" + p.caption + "\n";
      }
      for (const std::string& problem : r.problems) {
        std::printf("   PROBLEM: %s\n", problem.c_str());
        manifest += "PROBLEM\t" + problem + "\n";
      }
      std::fflush(stdout);
      all_well = all_well && r.problems.empty();
      if (!r.problems.empty() && (step.run == &UserDay::Install || step.run == &UserDay::LogOn))
        break;  // nothing else of the day can happen
    }
  }
  const char* folder = std::getenv("KARVO_ARTIFACTS_DIR");
  if (folder && !WriteBytes(std::string(folder) + "\\day.txt", manifest)) {
    std::fprintf(stderr, "karvo_day: cannot write day.txt\n");
    return 1;
  }
  return all_well ? 0 : 1;
}
