// The main window's result actions: DELETE and CLEAN under the file threat
// list ListView1, and the four buttons under the result tabs, which repair
// the registry findings by their tags (CleanRegViri) and delete the files of
// the list on the tab that shows (DeleteViri). Plain code over the findings
// store, its views and MainWindowModel; the file and registry work goes
// through a port, the messages through the message box port.
//
// A row says what happened, never more: "Deleted" / "Clean" only when the
// file is gone, "Fixed" / "Cleaned" only when the registry took the write
// or the deletion, and the message says when something failed. Before a
// registry value is rewritten or deleted its key, name, type and data go
// to the activity log; without that line nothing is touched. A tag is read
// by position and must name the row's own location, so a "|" in a name
// never turns a repair onto another value. A cell that holds no full path
// (a location text, a bare file name) names nothing to delete.
//
// DELETE ALL and CLEAN ALL of ListView1 act on the ticked rows, as
// QUARANTINE ALL does; a finding whose file is already in the quarantine is
// left as it is. Every action yields to the message loop per row; a click
// while one runs does nothing, and each finding is found again by its id
// after a yield.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/scan_flags.h"
#include "shell/models/main_window_model.h"
#include "shell/models/result_views.h"
#include "core/message_box_port.h"

namespace karvo {

// Messages and texts of the actions.
inline constexpr char kNoFileThreatToDelete[] = "No File should be Deleted! ";
inline constexpr char kNoFileThreatToClean[] = "No File should be cleaned! ";
inline constexpr char kSelectFileToDelete[] = "There is no virus to delete, select the file first!";
inline constexpr char kSelectFileToClean[] = "There is no virus to clean, select the file first!";
inline constexpr char kVirusDeletedMessage[] = "Virus has been deleted! ";
inline constexpr char kVirusNotDeletedMessage[] = "Virus can not be deleted! ";
inline constexpr char kAllDeletedMessage[] = "All Virus have been deleted!";
inline constexpr char kSomeNotDeletedMessage[] = "Several Virus can not be deleted! ";
inline constexpr char kVirusCleanedMessage[] = "Virus has been cleaned! ";
inline constexpr char kVirusNotCleanedMessage[] = "Virus can not be cleaned! ";
inline constexpr char kAllCleanedMessage[] = "All Virus have been cleaned! ";
inline constexpr char kSomeNotCleanedMessage[] = "Several Virus can not be cleaned! ";
inline constexpr char kTabDeletedMessage[] = "Virus has been deleted";
inline constexpr char kTabCleanedMessage[] = "Virus has been cleaned!";

// "Information" texts of the tabbed lists.
inline constexpr char kInfoDeleted[] = "Deleted";
inline constexpr char kInfoNotDeleted[] = "Cannot Deleted";
inline constexpr char kInfoCleaned[] = "Cleaned";
inline constexpr char kInfoFixed[] = "Fixed";
inline constexpr char kInfoNotFixed[] = "Cannot Fixed";
inline constexpr char kInfoValueGone[] = "Value Not Found";

// Row forms of CleanRegViri and DeleteViri.
inline constexpr int kSelectedRows = 0;
inline constexpr int kAllRows = 1;

class ResultActionsPort {
 public:
  virtual ~ResultActionsPort() = default;

  // Files. `path` is always a full path.
  virtual bool PathExists(const std::string& path) = 0;  // a file or a folder
  virtual void ClearAttributes(const std::string& path) = 0;
  // Ends the process running the file, unless it is one of the program's
  // own; RefreshProcessTable renews the table that looks it up.
  virtual void EndProcessesOfFile(const std::string& path) = 0;
  virtual void RefreshProcessTable() = 0;
  // Every process whose executable has the file's title (the deny list
  // spares the critical ones).
  virtual void EndProcessesByTitle(const std::string& path) = 0;
  // ForceDeleteFile, then a plain delete when that left it.
  virtual void RemoveFile(const std::string& path) = 0;
  // A file with normal attributes deleted, else an empty folder removed.
  virtual bool DeleteFileOrFolder(const std::string& path) = 0;
  // The clean routine (the file removed; for a shortcut or autorun.inf
  // also the folder decoy and the drives): true when the file is gone.
  virtual bool CleanVirus(const std::string& path) = 0;
  // After a shortcut or autorun.inf was deleted: the folder decoy, its
  // drive's and the fixed drives' droppers, the autorun blockers.
  virtual void AutorunCleanUp(const std::string& path) = 0;

  // Registry. A value as the log writes it: its type and its text (the
  // bytes in hexadecimal for types that are not text).
  struct RegistryValue {
    uint32_t type = 0;
    std::string data;
  };
  enum class ValueState { kRead, kMissing, kUnreadable };
  virtual ValueState ReadValue(uint32_t root, const std::string& key, const std::string& name,
                               RegistryValue& value) = 0;
  virtual bool WriteString(uint32_t root, const std::string& key, const std::string& name,
                           const std::string& text) = 0;
  virtual bool WriteDword(uint32_t root, const std::string& key, const std::string& name,
                          uint32_t number) = 0;
  virtual bool DeleteValue(uint32_t root, const std::string& key, const std::string& name) = 0;
  // One line to the activity log; true when it was written.
  virtual bool Log(const std::string& line) = 0;
};

struct ResultActionHooks {
  std::function<void()> yield;
  // The model changed: the window shows it.
  std::function<void()> changed;
  // Enables the sweep timer and runs one sweep.
  std::function<void()> run_sweep;
  // AreaScanFinished is cleared while the tab actions run.
  scan::ScanFlags* flags = nullptr;
};

class ResultActions {
 public:
  ResultActions(ResultViews& views, ResultActionsPort& port, MessageBoxPort& box,
                ResultActionHooks hooks = {});

  // ListView1's buttons.
  void DeleteSelectedFileThreat();
  void DeleteAllFileThreats();
  void CleanSelectedFileThreat();
  void CleanAllFileThreats();
  // The tabs' buttons.
  void TabDeleteSelected();
  void TabDeleteAll();
  void TabCleanSelected();
  void TabCleanAll();

  // The registry repair of LVRegDet's selected or all findings; true when
  // none failed.
  bool CleanRegViri(int wType);
  bool CleanRegViriEx(FindingId id);
  // The files of the selected tab's findings; true when none failed.
  bool DeleteViri(int wType);
  bool DeleteViriEx(FindingId id);

  bool busy() const { return busy_; }

 private:
  // The file of a file-list finding deleted; true when it is gone.
  bool DeleteFindingFile(const std::string& path);
  // The finding's new state, counted unless it was deleted or cleaned
  // before.
  void MarkFileFinding(FindingId id, FindingState state);
  // Ends the file's processes and runs the clean routine unless the
  // finding is handled or names a random-looking threat.
  bool CleanFinding(const Finding& finding);
  std::vector<FindingId> TabIds(FindingList list, int wType) const;
  void Say(const std::string& text);
  void LetMessagesRun();
  void Changed();

  ResultViews& views_;
  FindingsStore& store_;
  MainWindowModel& window_;
  ResultActionsPort& port_;
  MessageBoxPort& box_;
  ResultActionHooks hooks_;
  bool busy_ = false;
};

// A full path: a drive and a backslash ("C:\...") or a network share
// ("\\server\..."). A bare name would be looked up in the current folder.
bool IsFullPath(std::string_view path);

}  // namespace karvo
