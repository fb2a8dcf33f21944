#include "shield/directory_monitor.h"

#include <algorithm>

#include "remedy/file_utils.h"
#include "shield/file_state.h"
#include "winapi/find_files.h"
#include "winapi/unique_handle.h"
#include "winapi/wide_text.h"

namespace karvo {
namespace {

constexpr DWORD kWatchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                  FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// Wine's watch covers a folder of the subtree only once the folder has been
// opened after the watch started; the monitor then walks the tree at once.
bool WatchNeedsFoldersOpened() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The entries of a folder with their sizes and times; a folder link (a
// reparse point) is left out, so the walk never follows it.
std::vector<ListedEntry> ListEntries(const std::string& folder) {
  std::vector<ListedEntry> entries;
  for (win::FoundFile& found : win::FolderEntries(folder)) {
    ListedEntry entry;
    entry.folder = found.IsFolder() && !(found.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (found.IsFolder() && !entry.folder) continue;
    entry.name = std::move(found.name);
    entry.stamp.size = found.size;
    entry.stamp.write_time = static_cast<int64_t>(found.write_time);
    entry.stamp.creation_time = static_cast<int64_t>(found.creation_time);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool IsFolderPath(const std::string& path) {
  const DWORD a = GetFileAttributesW(win::WidePath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) &&
         !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The first drive root that exists ("A:\" to "Z:\"), without the system's
// "no disk" message for an empty drive.
std::string FirstDriveRoot() {
  const std::string roots = ExistingDriveRoots();
  return roots.substr(0, roots.find('|'));
}

}  // namespace

uint64_t MonotonicMs() {
  // One user-interface thread: plain statics.
  static DWORD last = GetTickCount();
  static uint64_t high = 0;
  const DWORD now = GetTickCount();
  if (now < last) high += uint64_t{1} << 32;
  last = now;
  return high + now;
}

DirectoryMonitor::DirectoryMonitor(MonitorHooks hooks, MonitorTuning tuning)
    : hooks_(std::move(hooks)), tuning_(tuning) {}

DirectoryMonitor::~DirectoryMonitor() {
  CloseWatch();
  if (event_) CloseHandle(event_);
}

void DirectoryMonitor::StartDirMon(std::string& path) {
  if (hooks_.entry_housekeeping) hooks_.entry_housekeeping();
  if (!hooks_.shield_active || !hooks_.shield_active()) {
    StopDirMon();
    return;
  }
  if (running_) return;
  running_ = true;
  ++generation_;
  std::string root = tuning_.root.empty() ? FirstDriveRoot() : tuning_.root;
  if (root.empty()) root = "C:\\";
  if (root.back() != '\\') root += '\\';
  path = root;
  const uint64_t now = MonotonicMs();
  last_root_check_ = now;
  // The watch kept from before the stop goes on: what changed meanwhile
  // is in its records, or in the walk after an overflow.
  const bool kept = armed_ && root == root_ && buffer_.size() == tuning_.buffer_bytes;
  root_ = root;
  queue_ = std::make_shared<ChangeQueue>(root_, tuning_.queue);
  if (!kept && !OpenWatch()) {
    lost_ = true;
    reopen_due_ = now + tuning_.reopen_ms;
  }
  queue_->Begin(now, kept ? stopped_at_ : FileTimeNow(),
                !kept && armed_ && WatchNeedsFoldersOpened());
}

void DirectoryMonitor::StopDirMon() {
  if (running_) stopped_at_ = FileTimeNow();
  running_ = false;
  ++generation_;
  queue_.reset();
  // An armed watch stays open, unread: Wine does not watch again the
  // folders of a watch once its handle has closed.
  if (!armed_) CloseWatch();
  lost_ = false;
}

bool DirectoryMonitor::OpenWatch() {
  CloseWatch();
  if (!event_) event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event_) return false;
  directory_ = CreateFileW(win::WidePath(root_).c_str(), FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (directory_ == INVALID_HANDLE_VALUE) return false;
  buffer_.assign(tuning_.buffer_bytes, 0);
  if (!Arm()) {
    CloseWatch();
    return false;
  }
  return true;
}

void DirectoryMonitor::CloseWatch() {
  if (directory_ != INVALID_HANDLE_VALUE) {
    // The outstanding read ends with the handle; its buffer must stay
    // until it has.
    CancelIo(directory_);
    if (armed_) {
      DWORD ignored = 0;
      GetOverlappedResult(directory_, &overlapped_, &ignored, TRUE);
    }
    CloseHandle(directory_);
    directory_ = INVALID_HANDLE_VALUE;
  }
  armed_ = false;
  if (event_) ResetEvent(event_);
}

bool DirectoryMonitor::Arm() {
  overlapped_ = OVERLAPPED{};
  overlapped_.hEvent = event_;
  armed_ = ReadDirectoryChangesW(directory_, buffer_.data(), static_cast<DWORD>(buffer_.size()),
                                 TRUE, kWatchedChanges, nullptr, &overlapped_, nullptr) != FALSE;
  return armed_;
}

DWORD DirectoryMonitor::WaitTimeoutMs() const {
  if (!running_ || !queue_ || servicing_) return INFINITE;
  if (queue_->walking()) return 0;
  const uint64_t now = MonotonicMs();
  uint64_t due = UINT64_MAX;
  if (std::optional<uint64_t> next = queue_->NextDueMs()) due = *next;
  // A lost watch is opened again; a watch is checked for its folder now
  // and then (a removed folder's watch may just fall silent).
  due = std::min(due, armed_ ? last_root_check_ + tuning_.reopen_ms : reopen_due_);
  return due <= now ? 0 : static_cast<DWORD>(std::min<uint64_t>(due - now, 60000));
}

void DirectoryMonitor::Service() {
  if (servicing_ || !running_) return;
  servicing_ = true;
  const uint64_t generation = generation_;
  uint64_t now = MonotonicMs();
  if (!armed_ && now >= reopen_due_) {
    if (OpenWatch()) {
      // What changed while the watch was away is walked for.
      if (lost_) queue_->Overflow(now);
      lost_ = false;
    } else {
      reopen_due_ = now + tuning_.reopen_ms;
    }
  }
  if (armed_ && WaitForSingleObject(event_, 0) == WAIT_OBJECT_0) ReadCompleted(now);
  if (armed_ && now >= last_root_check_ + tuning_.reopen_ms) {
    last_root_check_ = now;
    if (!IsFolderPath(root_)) LoseWatch(now);
  }
  const uint64_t deadline = MonotonicMs() + tuning_.slice_ms;
  CheckDueFiles(deadline, generation);
  WalkSome(deadline, generation);
  servicing_ = false;
}

void DirectoryMonitor::LoseWatch(uint64_t now) {
  CloseWatch();
  lost_ = true;
  ++stats_.watch_lost;
  reopen_due_ = now + tuning_.reopen_ms;
}

void DirectoryMonitor::ReadCompleted(uint64_t now) {
  DWORD bytes = 0;
  const BOOL ok = GetOverlappedResult(directory_, &overlapped_, &bytes, FALSE);
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  if (!ok && error == ERROR_IO_INCOMPLETE) return;
  armed_ = false;
  ResetEvent(event_);
  std::vector<ChangeRecord> records;
  const bool overflow = (ok && bytes == 0) || error == ERROR_NOTIFY_ENUM_DIR;
  if (ok && bytes > 0) {
    records = ParseChangeRecords(std::span(buffer_.data(), std::min<size_t>(bytes, buffer_.size())));
  }
  if (ok || overflow) {
    // The next read is armed before the records are worked through: the
    // system then fills it while the checks run.
    if (!Arm()) LoseWatch(now);
  } else {
    // The watch is gone (its drive, its folder).
    LoseWatch(now);
  }
  ++stats_.batches;
  if (overflow) {
    ++stats_.overflows;
    queue_->Overflow(now);
  } else if (!records.empty()) {
    stats_.records += records.size();
    queue_->AddBatch(records, now, FileTimeNow());
    for (const ChangeRecord& record : records) {
      const bool appeared = record.action == static_cast<uint32_t>(ChangeAction::kAdded) ||
                            record.action == static_cast<uint32_t>(ChangeAction::kRenamedNewName);
      if (appeared && !record.name.empty() && IsFolderPath(root_ + record.name))
        queue_->FolderAppeared(root_ + record.name);
    }
  }
  if (hooks_.booster_pass) hooks_.booster_pass();
}

void DirectoryMonitor::CheckDueFiles(uint64_t deadline, uint64_t generation) {
  // Kept alive by this copy, whatever a check's message loop does.
  std::shared_ptr<ChangeQueue> queue = queue_;
  while (queue && running_ && generation == generation_ && MonotonicMs() < deadline) {
    std::optional<PendingFile> file = queue->TakeDue(MonotonicMs());
    if (!file) break;
    if (!hooks_.wants || !hooks_.wants(file->path)) continue;
    const std::optional<FileState> stamp = FileStateOf(file->path);
    if (!stamp) continue;  // gone already, or a folder
    // Named again, but not changed since its check (several records of one
    // write, or the walk's find of a file a record named).
    if (queue->CheckedAsIs(file->path, *stamp)) continue;
    if (StillBeingWritten(file->path)) {
      queue->TryLater(std::move(*file), MonotonicMs());
      continue;
    }
    if (hooks_.check_file) hooks_.check_file(file->path);
    ++stats_.checked;
    queue->Checked(file->path, *stamp);
    if (running_ && generation == generation_ && hooks_.after_file) hooks_.after_file();
  }
}

void DirectoryMonitor::WalkSome(uint64_t deadline, uint64_t generation) {
  std::shared_ptr<ChangeQueue> queue = queue_;
  while (queue && running_ && generation == generation_ && MonotonicMs() < deadline) {
    // Files found by the walk are checked before the walk goes on.
    if (std::optional<uint64_t> due = queue->NextDueMs(); due && *due <= MonotonicMs()) break;
    std::optional<std::string> folder = queue->NextFolderToList();
    if (!folder) break;
    queue->Listed(*folder, ListEntries(*folder));
    ++stats_.folders_walked;
  }
}


}  // namespace karvo
