// The main window FormAV as start-up and the tray use it: the window of
// shell/windows with its model, its buttons wired to the program's ends and
// the tray, and the steps of its load handler.
#pragma once

#include <memory>

#include "shell/app/shell_ports.h"
#include "shell/models/findings_store.h"
#include "shell/models/main_window_model.h"
#include "shell/models/result_views.h"

namespace karvo {

class FormAv;

class FormAvWindow : public MainWindowPort {
 public:
  FormAvWindow();
  ~FormAvWindow() override;

  bool Loaded() const override;
  // Creates the window hidden and runs its load handler: the tray gate
  // cleared, the status cleared, "Folder Scan" chosen, the scan-only
  // controls hidden, the checksum tables built, the known-virus list and
  // the title filled, the work folder made, the first tab selected.
  void Load() override;
  void Show() override;
  void Hide() override;
  HWND Handle() const override;

  MainWindowModel& model() { return model_; }
  ResultViews& views() { return views_; }
  FormAv* window() { return window_.get(); }

  // The known-virus list fill: LVDBViri from the loaded checksum tables,
  // the title, the version and database labels and the status bar.
  void FillKnownVirusList();

 private:
  FindingsStore findings_;
  MainWindowModel model_;
  ResultViews views_{findings_, model_};
  std::unique_ptr<FormAv> window_;
  bool loaded_ = false;
};

// The program's main window (the one ModMain installs).
FormAvWindow* TheFormAv();

// The work folder: the user profile folder's "Local Settings\Temp\KARVO_tmp"
// when it exists, else the program folder.
std::string WorkFolder();

}  // namespace karvo
