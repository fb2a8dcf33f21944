// The quarantine monitor FormQuarantine ("KARVO QUARANTINE MONITOR"),
// kept apart from the window: its file list Qrtna (every file of the
// quarantine folder) and what its buttons do, as plain code over a port to
// the folder and the message box port. The window shows the model and
// routes the clicks here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remedy/quarantine_store.h"
#include "core/message_box_port.h"
#include "ui/models/result_list_model.h"

namespace karvo {

inline constexpr char kQuarantineCaption[] = "KARVO QUARANTINE MONITOR";
inline constexpr char kQuarantineTitle[] = "Quarantine";
inline constexpr char kQuarantineListLabel[] = "Virus List in Quarantine";
inline constexpr char kQuarantineSelectLabel[] =
    "Select one or more files to delete or restore from Quarantine Files";
inline constexpr char kQuarantineAutoLabel[] =
    "Quarantine file can be selected, when Auto Quarantine (on RTP Menu) is turn off";

inline constexpr char kRefreshListCaption[] = "REFRESH LIST";
inline constexpr char kDeleteSelectedCaption[] = "DELETE SELECTED";
inline constexpr char kDeleteAllCaption[] = "DELETE ALL";
inline constexpr char kRestoreCaption[] = "RESTORE";
inline constexpr char kBackToMenuCaption[] = "BACK TO MENU";

// Messages (as the window's users know them, spelling included).
inline constexpr char kNoFileToDelete[] = "File not found or file not selected.";
inline constexpr char kNoFileToDeleteAll[] = "File not found or file not selected!";
inline constexpr char kConfirmDeleteAll[] = "Are you sure clean all object?";
inline constexpr char kAllDeleted[] = "All object has been cleaned.";
inline constexpr char kNoFileToRestore[] = "File not found pr file not selected.";
inline constexpr char kConfirmRestore[] = "Are you sure restore this file?";
inline constexpr char kRestoreSealInvalid[] = "Virus Seal Invalid !";
// A file that stays after DELETE ALL (the deletion's own message).
inline constexpr char kQuarantineFileStays[] = "File can't be deleted!";

// Activity log lines: the file's name followed by these.
inline constexpr char kLogDeleted[] = "Clean from quarantine folder   ";
inline constexpr char kLogRestored[] = "Restore from quarantine folder  ";

// BACK TO MENU's tones: 500 Hz to 1000 Hz in steps of 100, 20 ms each.
inline constexpr unsigned kBackToneFirstHz = 500;
inline constexpr unsigned kBackToneLastHz = 1000;
inline constexpr unsigned kBackToneStepHz = 100;
inline constexpr unsigned kBackToneMs = 20;

struct QuarantineEntry {
  std::string name;
  uint64_t size = 0;
};

class QuarantineFolderPort {
 public:
  virtual ~QuarantineFolderPort() = default;
  // The files of the quarantine folder, in listing order.
  virtual std::vector<QuarantineEntry> List() = 0;
  // DeleteFileOrWarn on the file: it tells the user itself when the file
  // stays.
  virtual void DeleteOrWarn(const std::string& name) = 0;
  // Every file of the folder ("*.*"), forced and then plainly.
  virtual void DeleteEverything() = 0;
  virtual RestoreOutcome Restore(const std::string& name) = 0;
  virtual void Log(const std::string& text) = 0;
};

struct QuarantineWindowModel {
  QuarantineWindowModel();
  // Qrtna: "File Name", "Size"; several rows can be selected.
  ResultListModel Qrtna;
};

class FormQuarantineActions {
 public:
  FormQuarantineActions(QuarantineWindowModel& model, QuarantineFolderPort& folder,
                        MessageBoxPort& box);

  // REFRESH LIST, and every activation of the window: the folder listed
  // again; the rows selected before stay selected.
  void RefreshList();
  // DELETE SELECTED: each selected file logged and deleted.
  void DeleteSelected();
  // DELETE ALL: needs a selection (the window's rule), asks, deletes every
  // file of the folder; says "All object has been cleaned." only when the
  // folder is empty afterwards.
  void DeleteAll();
  // RESTORE: asks, then each selected container decoded beside it, logged,
  // and deleted; the first that does not decode soundly (or is no
  // container) is reported and ends the walk, its container kept.
  void Restore();

 private:
  std::vector<std::string> SelectedNames() const;

  QuarantineWindowModel& model_;
  QuarantineFolderPort& folder_;
  MessageBoxPort& box_;
  bool busy_ = false;  // the message box pumps messages: no second action meanwhile
};

}  // namespace karvo
