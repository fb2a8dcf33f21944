// Ends the program's own routines from outside at random moments and checks
// that nothing is lost or left half done:
//   store      the quarantine of one file (QuarantineFile: the container
//              written as ".part", checked, renamed, the original emptied
//              and deleted);
//   restore    a restore from the quarantine monitor (RestoreQuarantined,
//              then the container deleted, as the monitor does);
//   registry   a registry repair rewriting a value (the log line, then
//              ModRegistry::WriteRegString), old and new data of 64 KB;
//   replace    the launcher's repair of the program file
//              (win::ReplaceWithCopy from the backup);
//   log        the activity log being written (WriteActivityLog).
// Each operation runs in a process of its own (this program started again
// with "op KIND ...", calling the program's own routines: karvo-qua only
// codes containers and stores nothing), which is ended with
// TerminateProcess, by its process id, after a random delay spread over the
// operation's measured length (the registry, copy and log operations repeat
// their work until ended, so every moment of it is hit).
// Afterwards:
//   store      the original whole, or a sound container of it (never
//              neither, never a cut container under a container's name);
//   restore    a sound container, or the restored file whole;
//   registry   the value holds exactly its old or its new data;
//   replace    the program file whole (old or new image), the backup whole;
//   log        every line of the log whole, the last one included;
// and the next start's clean-up (ClearQuarantineLeftOvers,
// win::RemoveStagedCopy, as ModMain runs them) leaves no ".part" file.
//
// The count per operation and the seed are read from
// C:\karvo-tests\fault_args ("COUNT SEED", default "200 1"); one line per
// operation is printed, and the exit code is 1 when any check failed (the
// first failure is named).
// bench/faults/fault_bench.sh runs it in a Wine test session.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "quarantine/cls_qua.h"
#include "quarantine/container_names.h"
#include "remedy/activity_log.h"
#include "remedy/mod_registry.h"
#include "remedy/quarantine_store.h"
#include "tests/win32/win_test_util.h"
#include "winapi/file_api.h"
#include "winapi/file_replace.h"
#include "winapi/find_files.h"
#include "winapi/wide_text.h"

namespace karvo::test {
namespace {

const char kRegistryKey[] = "Software\\KARVO-faults";
const char kRegistryValue[] = "repaired";
constexpr size_t kPayloadBytes = 6u << 20;
constexpr size_t kRegistryChars = 32 * 1024;  // 64 KB in UTF-16

std::string Payload(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::mt19937 random(seed);
  // Runs of repeats and noise, so the codec has work of both kinds.
  for (size_t i = 0; i < size;) {
    const size_t run = 1 + random() % 64;
    const char value = static_cast<char>(random());
    const bool repeat = random() % 2 == 0;
    for (size_t j = 0; j < run && i < size; ++j, ++i)
      bytes[i] = repeat ? value : static_cast<char>(random());
  }
  return "MZ" + bytes.substr(2);
}

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

std::string g_decode_note;

bool Decodes(const std::string& container, const std::string& plain) {
  Bytes data(container.begin(), container.end());
  ClsQua qua;
  const QuaStatus status = qua.DecodeByte(data);
  size_t diff = 0;
  while (diff < data.size() && diff < plain.size() && data[diff] == static_cast<uint8_t>(plain[diff])) ++diff;
  g_decode_note = "status " + std::to_string(static_cast<int>(status)) + ", " +
                  std::to_string(data.size()) + " bytes decoded, first difference at " + std::to_string(diff);
  return (status == QuaStatus::kOk || status == QuaStatus::kStored) &&
         data.size() == plain.size() && diff == plain.size();
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const win::FoundFile& f : win::FolderEntries(folder))
    if (!f.IsFolder()) names.push_back(f.name);
  return names;
}

void EmptyFolder(const std::string& folder) {
  for (const std::string& name : FilesIn(folder)) {
    SetAttributes(folder + "\\" + name, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(win::WidePath(folder + "\\" + name).c_str());
  }
}

std::string RegistryText(char fill) { return std::string(kRegistryChars - 1, fill); }

// ---- the operations, each in its own process ----

int RunOperation(const std::vector<std::string>& args) {
  const std::string& kind = args[0];
  if (kind == "store" && args.size() == 3) {
    const QuarantineOutcome outcome = QuarantineFile(args[1], args[2], "Test.Fault", nullptr);
    return outcome.stored && outcome.removed ? 0 : 1;
  }
  if (kind == "restore" && args.size() == 3) {
    const RestoreOutcome outcome = RestoreQuarantined(args[1], args[2]);
    if (!outcome.restored) return 1;
    return DeleteFileW(win::WidePath(QuarantineFolder(args[1]) + args[2]).c_str()) ? 0 : 1;
  }
  // The others repeat their work until they are ended, so every moment of
  // it is hit.
  if (kind == "registry") {
    for (int i = 0;; ++i) {
      const std::string text = RegistryText(i % 2 ? 'o' : 'n');
      WriteActivityLog(args[1], "Rewriting HKEY_CURRENT_USER\\" + std::string(kRegistryKey));
      ModRegistry::WriteRegString(ModRegistry::kCurrentUser, kRegistryKey, kRegistryValue, text);
    }
  }
  if (kind == "replace" && args.size() == 4) {
    for (int i = 0;; ++i) win::ReplaceWithCopy(args[1 + i % 2], args[3]);
  }
  if (kind == "log" && args.size() == 2) {
    for (int i = 0;; ++i) WriteActivityLog(args[1], "line " + std::to_string(i) + std::string(i % 700, 'x') + " end");
  }
  return 2;
}

// ---- the driver ----

struct Tally {
  int runs = 0;
  int ended_in_the_middle = 0;  // still running when ended
  int failed = 0;
  std::string first_failure;
  void Fail(int run, const std::string& what) {
    if (failed++ == 0) first_failure = "run " + std::to_string(run) + ": " + what;
  }
};

class Child {
 public:
  explicit Child(const std::vector<std::string>& args) {
    std::wstring command = L"\"" + win::Wide(self_) + L"\" op";
    for (const std::string& a : args) command += L" \"" + win::Wide(a) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                              nullptr, nullptr, &si, &pi_) != 0;
  }
  ~Child() {
    if (started_) {
      CloseHandle(pi_.hThread);
      CloseHandle(pi_.hProcess);
    }
  }
  bool started() const { return started_; }
  // Ends the process by its id; true when it was still running.
  bool EndAfter(DWORD delay_ms) {
    if (WaitForSingleObject(pi_.hProcess, delay_ms) == WAIT_OBJECT_0) return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pi_.dwProcessId);
    if (process == nullptr) return false;
    const bool ended = TerminateProcess(process, 99) != 0;
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    WaitForSingleObject(pi_.hProcess, 10000);
    return ended;
  }
  DWORD WaitMs() {
    const DWORD start = GetTickCount();
    WaitForSingleObject(pi_.hProcess, 120000);
    return GetTickCount() - start;
  }
  static std::string self_;

 private:
  PROCESS_INFORMATION pi_ = {};
  bool started_ = false;
};
std::string Child::self_;

struct Operation {
  std::string name;
  std::function<std::vector<std::string>()> prepare;  // the child's arguments
  std::function<void(Tally&, int run)> check;         // after the end, before the clean-up
  DWORD spread_ms = 0;                                 // delays are drawn from [0, spread]
};

void RunOperationMany(Operation& op, int count, std::mt19937& random,
                      const std::function<void(Tally&, int)>& after_start_check) {
  Tally tally;
  if (op.spread_ms == 0) {  // measured: one run to its end
    Child measure(op.prepare());
    op.spread_ms = measure.started() ? std::max<DWORD>(measure.WaitMs() * 6 / 5, 20) : 200;
  }
  for (int run = 0; run < count; ++run) {
    Child child(op.prepare());
    if (!child.started()) {
      tally.Fail(run, "the operation could not be started");
      continue;
    }
    const DWORD delay = static_cast<DWORD>(random() % (op.spread_ms + 1));
    if (child.EndAfter(delay)) ++tally.ended_in_the_middle;
    ++tally.runs;
    op.check(tally, run);
    after_start_check(tally, run);
  }
  std::printf("%-9s %4d runs, %4d ended in the middle (delays 0-%lu ms): %s%s\n", op.name.c_str(),
              tally.runs, tally.ended_in_the_middle, static_cast<unsigned long>(op.spread_ms),
              tally.failed == 0 ? "every check held" : (std::to_string(tally.failed) + " failed; first: ").c_str(),
              tally.first_failure.c_str());
  std::fflush(stdout);
  if (tally.failed != 0) std::exit(1);
}

int Drive() {
  int count = 200;
  unsigned seed = 1;
  std::string args;
  if (ReadBytes(TestBinFolder() + "\\fault_args", args)) std::sscanf(args.c_str(), "%d %u", &count, &seed);
  std::mt19937 random(seed);
  std::printf("fault injection: %d runs per operation, seed %u\n", count, seed);

  const std::string base = MakeScratchFolder("D:", "faults");
  const std::string program = base + "\\KARVO";
  const std::string files = base + "\\files";
  CreateDirectoryW(win::WidePath(program).c_str(), nullptr);
  CreateDirectoryW(win::WidePath(files).c_str(), nullptr);
  const std::string quarantine = QuarantineFolder(program);  // with its "\"
  const std::string quarantine_folder = quarantine.substr(0, quarantine.size() - 1);
  const std::string payload = Payload(kPayloadBytes, seed);

  // What the next start clears, and that nothing half done survives it.
  auto next_start = [&](Tally& tally, int run) {
    ClearQuarantineLeftOvers(program);
    win::RemoveStagedCopy(program + "\\KARVO_AV.exe");
    for (const std::string& name : FilesIn(quarantine_folder))
      if (name.size() > 5 && name.ends_with(".part")) tally.Fail(run, name + " survived the next start");
    if (Exists(program + "\\KARVO_AV.exe.part")) tally.Fail(run, "the staged copy survived the next start");
  };

  // store
  const std::string threat = files + "\\threat.exe";
  Operation store{"store",
                  [&] {
                    EmptyFolder(quarantine_folder);
                    WriteBytes(threat, payload);
                    return std::vector<std::string>{"store", program, threat};
                  },
                  [&](Tally& tally, int run) {
                    std::string now;
                    const bool original = ReadBytes(threat, now) && now == payload;
                    bool container = false;
                    for (const std::string& name : FilesIn(quarantine_folder)) {
                      if (!IsContainerName(name)) continue;
                      std::string bytes;
                      const bool sound = ReadBytes(quarantine + name, bytes) && Decodes(bytes, payload);
                      if (!sound)
                        tally.Fail(run, "a cut container under the name " + name + " (" +
                                            std::to_string(bytes.size()) + " bytes; " + g_decode_note + ")");
                      container = container || sound;
                    }
                    if (!original && !container) tally.Fail(run, "neither the file nor a container");
                    if (!original && Exists(threat) && !now.empty())
                      tally.Fail(run, "the original is cut, not whole or emptied");
                  }};
  RunOperationMany(store, count, random, next_start);

  // restore
  std::string coded_container;
  {
    WriteBytes(threat, payload);
    EmptyFolder(quarantine_folder);
    const QuarantineOutcome stored = QuarantineFile(program, threat, "Test.Fault", nullptr);
    if (!stored.stored || !ReadBytes(stored.container, coded_container)) {
      std::printf("restore: the container to restore could not be made\n");
      return 1;
    }
  }
  const std::string container_name = "threat.exe.exe.kvo1";
  Operation restore{"restore",
                    [&] {
                      EmptyFolder(quarantine_folder);
                      WriteBytes(quarantine + container_name, coded_container);
                      return std::vector<std::string>{"restore", program, container_name};
                    },
                    [&](Tally& tally, int run) {
                      std::string bytes;
                      const bool container = ReadBytes(quarantine + container_name, bytes) &&
                                             bytes == coded_container;
                      if (Exists(quarantine + container_name) && !container)
                        tally.Fail(run, "the container was changed");
                      const bool restored = ReadBytes(quarantine + "threat.exe.exe", bytes);
                      if (restored && bytes != payload) tally.Fail(run, "a cut restored file");
                      if (!container && !(restored && bytes == payload))
                        tally.Fail(run, "neither the container nor the restored file");
                    }};
  RunOperationMany(restore, count, random, next_start);

  // registry repair
  ModRegistry::WriteRegStringCreate(ModRegistry::kCurrentUser, kRegistryKey, kRegistryValue,
                                    RegistryText('o'));
  Operation registry{"registry",
                     [&] { return std::vector<std::string>{"registry", program}; },
                     [&](Tally& tally, int run) {
                       const std::string now = ModRegistry::ReadRegString(
                           ModRegistry::kCurrentUser, kRegistryKey, kRegistryValue);
                       if (now != RegistryText('o') && now != RegistryText('n'))
                         tally.Fail(run, "the value holds neither its old nor its new data (" +
                                             std::to_string(now.size()) + " bytes)");
                     },
                     400};
  RunOperationMany(registry, count, random, next_start);

  // the launcher's repair of the program file
  const std::string image_a = Payload(3u << 20, seed + 1);
  const std::string image_b = Payload(3u << 20, seed + 2);
  WriteBytes(program + "\\KARVO_AV.ex_", image_a);
  WriteBytes(program + "\\backup_b.ex_", image_b);
  WriteBytes(program + "\\KARVO_AV.exe", image_a);
  Operation replace{"replace",
                    [&] {
                      return std::vector<std::string>{"replace", program + "\\KARVO_AV.ex_",
                                                      program + "\\backup_b.ex_",
                                                      program + "\\KARVO_AV.exe"};
                    },
                    [&](Tally& tally, int run) {
                      std::string now, backup;
                      if (!ReadBytes(program + "\\KARVO_AV.exe", now) || (now != image_a && now != image_b))
                        tally.Fail(run, "the program file is not whole (" + std::to_string(now.size()) + " bytes)");
                      if (!ReadBytes(program + "\\KARVO_AV.ex_", backup) || backup != image_a)
                        tally.Fail(run, "the backup changed");
                    },
                    400};
  RunOperationMany(replace, count, random, next_start);

  // the activity log
  const std::string log = ActivityLogPath(program);
  Operation log_op{"log",
                   [&] {
                     DeleteFileW(win::WidePath(log).c_str());
                     return std::vector<std::string>{"log", program};
                   },
                   [&](Tally& tally, int run) {
                     std::string text;
                     ReadBytes(log, text);
                     if (!text.empty() && !text.ends_with("\r\n"))
                       tally.Fail(run, "the last line of the log is cut");
                     for (size_t at = 0, end; at < text.size(); at = end + 2) {
                       end = text.find("\r\n", at);
                       if (end == std::string::npos) break;
                       if (!std::string_view(text).substr(at, end - at).ends_with(" end"))
                         tally.Fail(run, "a line of the log is cut");
                     }
                   },
                   300};
  RunOperationMany(log_op, count, random, next_start);
  return 0;
}

}  // namespace
}  // namespace karvo::test

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(karvo::win::Utf8(argv[i]));
  LocalFree(argv);
  wchar_t self[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  karvo::test::Child::self_ = karvo::win::Utf8(self);
  if (args.size() >= 3 && args[1] == "op")
    return karvo::test::RunOperation(std::vector<std::string>(args.begin() + 2, args.end()));
  return karvo::test::Drive();
}
