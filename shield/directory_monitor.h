// ModDirMon: the directory change monitor. It watches the root of the first
// drive (normally "C:\") with its whole subtree and hands every created,
// renamed or changed file to the shield's per-file check.
//
// The monitor has no loop of its own: while it runs, the program's message
// loop waits on its event and on the message queue at once (WaitHandle,
// WaitTimeoutMs) and calls Service when either is due. Service reads the
// records of one completed read, arms the next read at once (the system
// keeps collecting meanwhile), then checks the files that are due in the
// order they were first named, for a bounded time, so the message loop
// runs again soon whatever arrives. The monitor runs only while the shield
// is on: StartDirMon while the shield is off stops it.
//
// Nothing is lost quietly: when the system's change buffer overflows (a
// read completes with no records), the folders that changed recently and
// then the whole tree are walked for what changed (shield/models/
// change_queue.h); a file still being written is checked once it is
// complete; a watch that is lost (its drive went away, its folder cannot
// be read) is opened again every second and followed by the same walk.
// Removal records are not checked. Names longer than MAX_PATH are read
// whole and reached through the long-path form.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shield/models/change_queue.h"
#include "shield/models/change_records.h"

namespace karvo {

struct MonitorHooks {
  // The entry housekeeping pass, first thing of every StartDirMon.
  std::function<void()> entry_housekeeping;
  // The state label reads "Shield Activity".
  std::function<bool()> shield_active;
  // The per-file check would look at the file (its admission tests); the
  // monitor does not wait for a file it would not check.
  std::function<bool(const std::string& path)> wants;
  // The per-file check (tmrGetAddExplo2Timer with the system flag false).
  std::function<void(const std::string& path)> check_file;
  // After each file: with "Auto Quarantine on running", the shield's rows
  // are quarantined and its findings deleted.
  std::function<void()> after_file;
  // The memory booster's process pass, on every wake.
  std::function<void()> booster_pass;
};

struct MonitorTuning {
  // The folder watched; empty: the root of the first drive.
  std::string root;
  size_t buffer_bytes = kChangeBufferBytes;
  ChangeQueueLimits queue;
  // The longest Service works before the message loop runs again.
  uint32_t slice_ms = 40;
  // A lost watch is opened again after this; as often the watched folder
  // is checked to be there still.
  uint32_t reopen_ms = 1000;
};

class DirectoryMonitor {
 public:
  struct Stats {
    uint64_t batches = 0;
    uint64_t records = 0;
    uint64_t overflows = 0;
    uint64_t checked = 0;
    uint64_t folders_walked = 0;
    uint64_t watch_lost = 0;
  };

  explicit DirectoryMonitor(MonitorHooks hooks = {}, MonitorTuning tuning = {});
  ~DirectoryMonitor();
  DirectoryMonitor(const DirectoryMonitor&) = delete;
  DirectoryMonitor& operator=(const DirectoryMonitor&) = delete;

  void SetHooks(MonitorHooks hooks) { hooks_ = std::move(hooks); }
  void SetTuning(const MonitorTuning& tuning) { tuning_ = tuning; }

  // The entry housekeeping pass; then, with the shield on and no monitor
  // running, the watch of the first drive's root starts (`path` receives
  // it). With the shield off, a running monitor stops.
  void StartDirMon(std::string& path);
  // Stops the monitor: nothing is read or checked until it starts again,
  // and files not checked yet are dropped. The system's watch itself stays
  // open (Wine would not watch again the folders it had opened), so what
  // changes meanwhile is checked once the monitor starts again.
  void StopDirMon();

  // MonitorRunning.
  bool Running() const { return running_; }
  // The event the message loop waits on while the monitor runs with a
  // read armed; null otherwise, and while Service runs (a loop inside a
  // check waits for messages only, rather than wake for an event that
  // only the check under way will take).
  HANDLE WaitHandle() const { return running_ && armed_ && !servicing_ ? event_ : nullptr; }
  // How long the message loop may wait for messages before Service is due
  // (0: now; INFINITE: only when the event is set, and while Service runs).
  DWORD WaitTimeoutMs() const;
  // The monitor's work, after the event or the time-out.
  void Service();

  const Stats& stats() const { return stats_; }
  size_t pending() const { return queue_ ? queue_->pending() : 0; }
  bool walking() const { return queue_ && queue_->walking(); }

 private:
  bool OpenWatch();
  void CloseWatch();
  bool Arm();
  // The watch is gone: it is opened again after `reopen_ms`, and what
  // changed meanwhile is walked for.
  void LoseWatch(uint64_t now);
  void ReadCompleted(uint64_t now);
  void CheckDueFiles(uint64_t deadline, uint64_t generation);
  void WalkSome(uint64_t deadline, uint64_t generation);

  MonitorHooks hooks_;
  MonitorTuning tuning_;
  bool running_ = false;
  bool armed_ = false;
  bool servicing_ = false;
  bool lost_ = false;
  uint64_t generation_ = 0;
  uint64_t reopen_due_ = 0;
  uint64_t last_root_check_ = 0;
  int64_t stopped_at_ = 0;  // file time of the last stop
  std::string root_;
  HANDLE directory_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  OVERLAPPED overlapped_{};
  std::vector<uint8_t> buffer_;
  std::shared_ptr<ChangeQueue> queue_;
  Stats stats_;
};

// A monotonic clock in milliseconds (GetTickCount, carried past its wrap).
uint64_t MonotonicMs();

}  // namespace karvo
