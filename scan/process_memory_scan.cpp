/*
 * Scans running processes. Each listed process whose file still exists gets its file's threat
 * name, which the port is asked for once per path. Each named process gets a threat record and a
 * process row. Then it ends the found processes in rounds, writes one outcome per row, and asks
 * the user with a message naming the threats. Answer "6" starts a system-area scan.
 */
#include "scan/process_memory_scan.h"

#include <algorithm>
#include <map>

#include "scan/registry_repair_rules.h"

namespace karvo::scan {
namespace {

std::string FileNameOf(const std::string& path) {
  // Takes the text after the last backslash. A path with none is returned whole.
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ProcessMemoryScan::ProcessMemoryScan(ScanWindow& window, ProcessScanPort& port, ScanFlags* flags)
    : window_(window), port_(port), flags_(flags) {}

void ProcessMemoryScan::Run() {
  struct Found {
    uint32_t pid;
    size_t row;
    bool ended = false;  // this scan ended it
    bool running = true;
  };
  std::vector<std::string> names;
  std::vector<Found> found;
  // Many processes run one file (svchost.exe, a worm's copies): its
  // verdict is taken once a scan.
  std::map<std::string, std::string> verdicts;
  const std::vector<RunningProcessEntry> running = port_.RunningList();
  // The scan kind is recorded only when flags were given.
  if (flags_) flags_->scan_kind = kScanKindProcessMemory;
  for (const RunningProcessEntry& entry : running) {
    window_.YieldOnce();
    if (!port_.FileExists(entry.path)) continue;  // gone since the listing
    auto verdict = verdicts.find(entry.path);
    if (verdict == verdicts.end()) {
      // An empty name means the file is clean. It is cached too, so the port is not asked again
      // for that path.
      verdict = verdicts.emplace(entry.path, port_.NameThreat(entry.path)).first;
    }
    const std::string& threat = verdict->second;
    if (!threat.empty()) {
      const bool new_file = window_.AddThreatRecord({threat, entry.path, kProcessFile, ""});
      const size_t row = port_.AddProcessRecord(threat, FileNameOf(entry.path), entry.pid);
      // One beep a file: another process of a listed file is no new finding.
      if (new_file) port_.DetectionBeep();
      names.push_back(threat);
      // The row index ties each process to its file's row for the outcome below.
      found.push_back({entry.pid, row});
    }
    window_.ShowCurrentFile(entry.path);
    window_.ShowProgress();
    window_.StepProgress();
  }
  port_.ShowProcessCounters();
  if (found.empty()) return;

  bool any_running = true;
  // Up to kMaxEndRounds rounds, stopping early once no found process still runs. ended marks a
  // process whose EndProcess succeeded in this scan.
  for (int round = 0; round < kMaxEndRounds && any_running; ++round) {
    for (Found& f : found) {
      if (f.running && port_.EndProcess(f.pid)) f.ended = true;
    }
    any_running = false;
    for (Found& f : found) {
      f.running = f.running && port_.IsRunning(f.pid);
      any_running = any_running || f.running;
    }
  }
  // One row per file: it says the worst of its processes.
  std::map<size_t, std::string> outcome;
  for (const Found& f : found) {
    // Still running gives "not killed", ended by this scan gives "killed", and anything else gave
    // out on its own.
    const char* text = f.running ? kProcessNotKilled : f.ended ? kProcessKilled : kProcessExited;
    std::string& row = outcome[f.row];
    // The ranking is not killed over killed over exited. A row with one process that exited and
    // one that was killed says killed, and any survivor makes it not killed.
    if (row.empty() || text == std::string(kProcessNotKilled) ||
        (text == std::string(kProcessKilled) && row == kProcessExited)) {
      row = text;
    }
  }
  for (const auto& [row, text] : outcome) port_.SetProcessInformation(row, text);

  // The not-all-ended text leads the message only when some process still runs.
  std::string message = any_running ? kNotAllEndedMessage : "";
  message += kInfectedMessageStart + JoinThreatNames(names) + kInfectedMessageEnd;
  const std::string answer = port_.Ask(message);
  // An empty answer ends the scan without refreshing the counters.
  if (answer.empty()) return;
  if (answer == "6") port_.SystemAreaScan();
  port_.ShowProcessCounters();
}

}  // namespace karvo::scan
