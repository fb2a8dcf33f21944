// A user's day with KARVO, played from outside against the real program in
// the Wine session: installed with its setup, started through the start-up
// value as a log-on starts it, a USB stick with a harmless worm kit plugged
// in and scanned, a shared folder on D: scanned, a threat copied onto the
// watched drive with the shield on, and the program uninstalled keeping the
// quarantine. Each step says what the program did (lines), keeps pictures
// of the windows that came (artifacts, with captions) and lists what was
// not as it should be (problems).
//
// The end-to-end test runs the steps and expects no problem; the
// demonstration (karvo_day.exe, driven by scripts/run.sh) runs the same
// steps slower and prints them. A step is one entry of UserDay::Steps():
// add a step there when the program learns a new part of the day.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/win32/program_driver.h"
#include "tools/test_files.h"

namespace karvo::test {

struct DayOptions {
  std::string setup;           // KARVO_Setup.exe
  bool through_pages = false;  // install through the setup's pages (pictures of each)
  DWORD linger_ms = 0;         // extra time windows stay before their picture
};

struct DayPicture {
  std::string file;  // artifact file name
  std::string caption;
};

struct StepReport {
  std::string title;
  std::vector<std::string> lines;
  std::vector<DayPicture> pictures;
  std::vector<std::string> problems;
};

class UserDay {
 public:
  explicit UserDay(DayOptions options);
  ~UserDay();
  UserDay(const UserDay&) = delete;
  UserDay& operator=(const UserDay&) = delete;

  struct Step {
    const char* title;
    void (UserDay::*run)(StepReport&);
  };
  static const std::vector<Step>& Steps();

  StepReport Run(const Step& step);

  // The steps, in the order of the day.
  void Install(StepReport& r);
  void LogOn(StepReport& r);
  void UsbStickPluggedIn(StepReport& r);
  void ScanTheStick(StepReport& r);
  void ScanTheSharedFolder(StepReport& r);
  void ShieldCatchesACopiedThreat(StepReport& r);
  void QuarantineWindowListsTheCatch(StepReport& r);
  void Uninstall(StepReport& r);

 private:
  void Check(StepReport& r, bool ok, const std::string& problem);
  void Picture(StepReport& r, HWND window, const std::string& name, const std::string& caption);
  void MainWindowPicture(StepReport& r, const std::string& name, const std::string& caption);
  void Linger() const;
  // START SCAN with Folder Scan on `folder`; false (with a problem) when the
  // scan did not end.
  bool FolderScan(StepReport& r, const std::string& folder);
  // Answers the program's message box, if one comes within `timeout_ms`;
  // its text, "" when none came.
  std::string AnswerMessageBox(StepReport& r, const std::string& picture, DWORD timeout_ms);
  std::vector<std::string> Containers() const;
  std::string KitSource(const std::string& name) const;

  DayOptions options_;
  ProgramUnderTest program_;
  std::string files_;  // the harmless test files
  std::vector<testfiles::TestFile> test_files_;
  std::string drop_;   // where the threat is copied on the watched drive
  std::string shared_; // the shared folder on D:
  std::string blocker_;
  bool installed_ = false;
};

}  // namespace karvo::test
