// The main program's folder scan against karvo-scan.exe on one corpus,
// under Wine (bench/program_scan.sh runs it in a test session):
//  - KARVO_AV.exe is installed beside the test files' checksum list and
//    signature database, started, and its folder scan run as a user runs
//    it (START SCAN, the folder dialog answered with the corpus); timed
//    from the dialog's answer to "File Scan done!". Compared with
//    karvo-scan.exe on the same folder: the "System Area" and "Registry
//    Value" boxes unticked, as their steps look at other folders and at the
//    registry; one scan with the boxes ticked (the defaults) is timed too;
//  - all the while the main window is sent WM_NULL from here, and the
//    longest wait for its answer is kept;
//  - STOP SCAN pressed in each pass: the time until the window shows the
//    scan stopped, and until the walk's current-file box stands still;
//  - STOP SCAN pressed while the scan reads a program of 1 GiB (a sparse
//    file): the time until the scan has ended ("File Scan done!"), and the
//    longest wait for the main window while that file was read;
//  - karvo-scan.exe over the same folder with the same engines and data,
//    each of its runs before the program starts (the program's shield
//    looks at every new process, and holds it while it does).
// Prints one "name value" line per figure.
//
//   program_scan_bench.exe CORPUS_FOLDER [RUNS]
// (or the two one a line in program_scan_bench.args beside it)
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "shell/windows/main_window.h"
#include "tests/win32/program_driver.h"
#include "tests/win32/win_test_util.h"
#include "tools/test_files.h"
#include "winapi/find_files.h"
#include "winapi/file_api.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

constexpr char kDone[] = "File Scan done!";
constexpr DWORD kScanTimeoutMs = 1800000;

int64_t CountFiles(const std::string& folder) {
  int64_t files = 0;
  win::FileFinder find(folder + "\\*");
  for (win::FoundFile found; find.Next(found);) {
    if (found.IsDots()) continue;
    files += found.IsFolder() ? CountFiles(folder + "\\" + found.name) : 1;
  }
  return files;
}

void Figure(const char* name, double value) {
  std::printf("%s %.3f\n", name, value);
  std::fflush(stdout);
}

class Bench {
 public:
  bool Setup() {
    program_folder_ = MakeScratchFolder("D:", "bench program");
    data_folder_ = MakeScratchFolder("D:", "bench data");
    std::vector<testfiles::TestFile> files;
    std::string error, bytes;
    if (program_folder_.empty() || data_folder_.empty() ||
        !testfiles::WriteTestFiles(data_folder_, files, error) ||
        !program_.Install(TestBinFolder(), program_folder_))
      return Fail("cannot install the program: " + error);
    for (const char* data : {testfiles::kListFileName, testfiles::kDatabaseFileName}) {
      if (!ReadBytes(data_folder_ + "\\" + data, bytes) ||
          !WriteBytes(program_folder_ + "\\" + data, bytes))
        return Fail(std::string("cannot copy ") + data);
    }
    return true;
  }

  bool StartProgram() {
    if (!program_.Start() || !program_.ShowMainWindow()) return Fail("the program did not start");
    // Its start-up work (the shield's first walk of the watched drive, the
    // first look at every process) is over before a scan is timed: it
    // would share the scan's time.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, program_.pid());
    if (!process) return Fail("cannot look at the program's process");
    const auto cpu_ms = [process] {
      FILETIME created, ended, kernel, user;
      GetProcessTimes(process, &created, &ended, &kernel, &user);
      const auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) / 10000.0;
      };
      return ms(kernel) + ms(user);
    };
    const double start = NowMs();
    double before = cpu_ms();
    for (;;) {
      Sleep(1000);
      const double now = cpu_ms();
      // A tenth of a core or less over a second: settled.
      if (now - before <= 100 || NowMs() - start > 120000) break;
      before = now;
    }
    CloseHandle(process);
    std::fprintf(stderr, "  the program settled %.0f ms after its start\n", NowMs() - start);
    return true;
  }

  bool Done() const {
    return program_.Text(kIdLblPesan) == kDone &&
           program_.Text(ButtonControlId(FormAvButton::kStartScan)) == "START SCAN";
  }

  // START SCAN and the dialog answered; the time of the answer, or 0. The
  // window shows its model every 100 ms: until the button reads STOP SCAN
  // the texts may still be those of the last scan.
  double StartScan(const std::string& folder) {
    program_.Click(ButtonControlId(FormAvButton::kStartScan));
    if (!WaitUntil([&] { return program_.FolderDialogOpen(); }, 10000)) return 0;
    const double start = NowMs();
    if (!program_.AnswerFolderDialog(folder) ||
        !WaitUntil(
            [&] { return program_.Text(ButtonControlId(FormAvButton::kStartScan)) == "STOP SCAN"; },
            10000, 1))
      return 0;
    return start;
  }

  // One whole scan: its time in ms, the longest answer meanwhile.
  bool TimedScan(const std::string& folder, double& scan_ms, double& longest_answer_ms) {
    const double start = StartScan(folder);
    if (start == 0) return Fail("the folder dialog did not take the corpus");
    longest_answer_ms = 0;
    std::string status;
    double longest_at = 0;
    while (!Done()) {
      const double asked = NowMs();
      const double answer = program_.AnswerTimeMs(10000);
      if (answer > longest_answer_ms) {
        longest_answer_ms = answer;
        longest_at = asked - start;
      }
      const std::string now = program_.Text(kIdLblPesan);
      if (now != status) {
        status = now;
        std::fprintf(stderr, "    %7.0f ms: %s\n", NowMs() - start, status.c_str());
      }
      if (NowMs() - start > kScanTimeoutMs) return Fail("the scan did not end");
      Sleep(2);
    }
    scan_ms = NowMs() - start;
    std::fprintf(stderr, "    longest answer asked at %.0f ms\n", longest_at);
    return true;
  }

  // STOP SCAN in the pass whose status is `pass`: the time until the window
  // shows the scan stopped, and the time of the walk's last step after the
  // press (the current-file box standing still for a second). False when
  // the pass never came (the scan ended first).
  bool StopIn(const std::string& folder, const std::string& pass, double& shown_ms,
              double& walk_ms) {
    const double start = StartScan(folder);
    if (start == 0) return Fail("the folder dialog did not take the corpus");
    std::string status;
    const bool came = WaitUntil(
        [&] {
          const std::string now = program_.Text(kIdLblPesan);
          if (now != status) {
            status = now;
            std::fprintf(stderr, "    %7.0f ms: %s\n", NowMs() - start, status.c_str());
          }
          return now == pass || Done();
        },
        kScanTimeoutMs, 1);
    if (!came || Done()) return false;
    Sleep(20);  // into the pass (the passes after the first are short)
    if (program_.Text(ButtonControlId(FormAvButton::kStartScan)) != "STOP SCAN") {
      // Over before the press: a press now would start a scan.
      return WaitUntil([&] { return Done(); }, 60000) && false;
    }
    std::string shown = program_.Text(kIdTxtPosisi);
    const double pressed = NowMs();
    program_.Click(ButtonControlId(FormAvButton::kStartScan));
    while (program_.Text(ButtonControlId(FormAvButton::kStartScan)) != "START SCAN") {
      if (NowMs() - pressed > 60000) return Fail("STOP SCAN was not taken");
    }
    shown_ms = NowMs() - pressed;
    double last_change = pressed;
    while (NowMs() - last_change < 1000) {
      const std::string now = program_.Text(kIdTxtPosisi);
      if (now != shown) {
        shown = now;
        last_change = NowMs();
      }
      Sleep(1);
    }
    walk_ms = last_change - pressed;
    if (program_.FolderDialogOpen()) {
      // The scan ended between the look at the button and the press: the
      // press started another scan, whose folder dialog is not answered.
      std::fprintf(stderr, "    the pass ended before the press\n");
      program_.CancelFolderDialog();
      return WaitUntil([&] { return Done(); }, 10000) && false;
    }
    return WaitUntil([&] { return Done(); }, 10000) || Fail("the stopped scan did not end");
  }

  // STOP SCAN while the scan reads `huge` (the only file of `folder`): the
  // time from the press until the scan has ended, and the longest answer
  // of the main window while the file was read before it.
  bool StopInsideFile(const std::string& folder, const std::string& huge, double& done_ms,
                      double& longest_answer_ms) {
    const double start = StartScan(folder);
    if (start == 0) return Fail("the folder dialog did not take the large file's folder");
    if (!WaitUntil([&] { return program_.Text(kIdTxtPosisi) == huge || Done(); }, 60000, 1) ||
        Done())
      return Fail("the scan never came to the large file");
    // Well inside the file's read; the window answers all along.
    longest_answer_ms = 0;
    const double inside = NowMs();
    while (NowMs() - inside < 200) {
      longest_answer_ms = std::max(longest_answer_ms, program_.AnswerTimeMs(10000));
      Sleep(2);
    }
    // (The status blinks: "" between its showings.)
    const std::string status = program_.Text(kIdLblPesan);
    if (program_.Text(kIdTxtPosisi) != huge ||
        (status != "Please wait...doing scan files (string)!" && !status.empty()))
      return Fail("the large file was read through before STOP SCAN");
    const double pressed = NowMs();
    program_.Click(ButtonControlId(FormAvButton::kStartScan));
    if (!WaitUntil([&] { return Done(); }, 120000, 1)) return Fail("the stopped scan did not end");
    done_ms = NowMs() - pressed;
    return true;
  }

  // karvo-scan.exe with the program's engines and data; its time in ms.
  bool ScannerRun(const std::string& folder, double& scan_ms) {
    const std::string command =
        "\"" + TestBinFolder() + "\\karvo-scan.exe\" --no-progress"
        " --engines patterns,crclist,checksum,heuristic --list \"" +
        program_folder_ + "\\KARVO.dll\" \"" + folder + "\"";
    std::string output;
    const double start = NowMs();
    // A file of its own for each run: the last run's may still be held
    // open for a moment after its process ended.
    const long status = RunCapturing(
        command, data_folder_ + "\\karvo-scan-" + std::to_string(++scanner_runs_) + ".out", output,
        kScanTimeoutMs);
    scan_ms = NowMs() - start;
    if (status != 0 && status != 1) {
      return Fail("karvo-scan.exe failed (" + std::to_string(status) + "): " + output);
    }
    return true;
  }

  int64_t ListedRows() const { return program_.Rows(kIdListView1, 1).size(); }

  bool Ticked(int id) const {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(GetDlgItem(program_.main_window(), id), BM_GETCHECK, 0, 0,
                        SMTO_ABORTIFHUNG, 2000, &state);
    return state == BST_CHECKED;
  }
  // The area scan's "System Area" and "Registry Value" boxes.
  bool TickAreaSteps(bool ticked) {
    for (const int id : {kIdCkSystemScan, kIdCkRegFix}) {
      if (Ticked(id) != ticked) program_.Click(id);
      if (!WaitUntil([&] { return Ticked(id) == ticked; }, 5000)) return Fail("an option box");
    }
    return true;
  }

  bool Fail(const std::string& why) const {
    std::fprintf(stderr, "program scan bench: %s\n", why.c_str());
    return false;
  }

  ProgramUnderTest program_;
  std::string program_folder_, data_folder_;
  int scanner_runs_ = 0;
};

int Run(const std::string& corpus, int runs) {
  Bench bench;
  if (!bench.Setup()) return 2;
  const int64_t files = CountFiles(corpus);
  Figure("files", static_cast<double>(files));

  // karvo-scan.exe first, while the program is not running: its shield
  // would look at (and hold) each new process, the scanner's too.
  double best_program = 1e18, best_scanner = 1e18, longest_answer = 0;
  for (int run = 0; run < runs; ++run) {
    double scanner_ms = 0;
    if (!bench.ScannerRun(corpus, scanner_ms)) return 2;
    std::fprintf(stderr, "  run %d: karvo-scan.exe %.0f ms\n", run + 1, scanner_ms);
    best_scanner = std::min(best_scanner, scanner_ms);
  }
  if (!bench.StartProgram()) return 2;
  // The same folder both ways: the program's area steps off.
  if (!bench.TickAreaSteps(false)) return 2;
  for (int run = 0; run < runs; ++run) {
    double program_ms = 0, answer_ms = 0;
    if (!bench.TimedScan(corpus, program_ms, answer_ms)) return 2;
    std::fprintf(stderr, "  run %d: KARVO_AV folder scan %.0f ms, longest answer %.1f ms\n",
                 run + 1, program_ms, answer_ms);
    best_program = std::min(best_program, program_ms);
    longest_answer = std::max(longest_answer, answer_ms);
  }
  Figure("listed_rows", static_cast<double>(bench.ListedRows()));
  Figure("scanner_ms", best_scanner);
  Figure("program_ms", best_program);
  Figure("program_files_per_s", 1000.0 * static_cast<double>(files) / best_program);
  Figure("scanner_files_per_s", 1000.0 * static_cast<double>(files) / best_scanner);
  Figure("longest_answer_ms", longest_answer);

  // The defaults: the area scan looks at the system area and the registry
  // as well.
  if (!bench.TickAreaSteps(true)) return 2;
  double default_ms = 0, default_answer_ms = 0;
  if (!bench.TimedScan(corpus, default_ms, default_answer_ms)) return 2;
  std::fprintf(stderr,
               "  KARVO_AV folder scan with its area steps %.0f ms, longest answer %.1f ms\n",
               default_ms, default_answer_ms);
  Figure("default_program_ms", default_ms);
  Figure("default_longest_answer_ms", default_answer_ms);

  double stop_shown = 0, stop_walk = 0;
  for (const char* pass : {"Please wait...doing scan files (string)!",
                           "Please wait...doing scan files (string2)!",
                           "Please wait...scanning file (variant)!"}) {
    double shown_ms = 0, walk_ms = 0;
    if (!bench.StopIn(corpus, pass, shown_ms, walk_ms)) {
      std::fprintf(stderr, "  STOP SCAN in \"%s\": not measured\n", pass);
      continue;
    }
    std::fprintf(stderr, "  STOP SCAN in \"%s\": shown after %.1f ms, walk still after %.1f ms\n",
                 pass, shown_ms, walk_ms);
    stop_shown = std::max(stop_shown, shown_ms);
    stop_walk = std::max(stop_walk, walk_ms);
  }
  Figure("stop_shown_ms", stop_shown);
  Figure("stop_walk_ms", stop_walk);

  // A program of 1 GiB in a folder of its own: the scan reads it through
  // (its byte patterns) in pieces.
  const std::string huge_folder = MakeScratchFolder("D:", "bench huge");
  const std::string huge = huge_folder + "\\huge.exe";
  HANDLE file = CreateFileW(win::WidePath(huge).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = int64_t{1} << 30;
  const bool made = file != INVALID_HANDLE_VALUE &&
                    SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  double huge_done = 0, huge_answer = 0;
  if (!made || !bench.StopInsideFile(huge_folder, huge, huge_done, huge_answer)) return 2;
  std::fprintf(stderr, "  STOP SCAN inside a 1 GiB file: ended after %.1f ms\n", huge_done);
  Figure("stop_in_large_file_ms", huge_done);
  Figure("large_file_longest_answer_ms", huge_answer);
  return 0;
}

}  // namespace
}  // namespace karvo::test

// The arguments: on the command line, or else one a line in
// "program_scan_bench.args" beside the program (run.sh passes none).
std::vector<std::string> Arguments() {
  std::vector<std::string> out;
  int argc = 0;
  if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    for (int i = 1; i < argc; ++i) out.push_back(karvo::win::Utf8(argv[i]));
    LocalFree(argv);
  }
  std::string text;
  if (out.empty() &&
      karvo::test::ReadBytes(karvo::test::TestBinFolder() + "\\program_scan_bench.args", text)) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      if (end > start) out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  return out;
}

int main() {
  const std::vector<std::string> args = Arguments();
  if (args.empty()) {
    std::fprintf(stderr, "usage: program_scan_bench CORPUS_FOLDER [RUNS]\n");
    return 2;
  }
  const int runs = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 1;
  return karvo::test::Run(args[0], runs);
}
