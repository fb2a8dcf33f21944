// The shield's warning windows: FrmWarning ("RTP File Threat Shield
// Warning") for files and FrmWarningRTP ("RTP Register Threat Shield
// Warning") for start-up values. Both show a WarningModel (headline,
// detail, threat, location) with the buttons "Clean Virus", "Quarantine
// File" (the file warning only) and "Close". A warning never holds its
// opener: it is shown and the opener goes on at once, the program's one
// message loop serving it with everything else; the window tells its
// opener when it has closed.
//
// The window only shows the model and routes the buttons; what "Clean
// Virus" and "Quarantine File" do, and what comes after "Close", is the
// opener's (warning_windows.h).
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>

#include "shield/models/shield_model.h"
#include "shield/models/warning_model.h"
#include "ui/buttons/skinned_button.h"
#include "ui/controls/label.h"
#include "ui/window.h"

namespace karvo {

enum class WarningKind { kFile, kRegistry };

class FrmWarning : public ui::Window {
 public:
  static constexpr char kFileClassName[] = "FrmWarning";
  static constexpr char kRegistryClassName[] = "FrmWarningRTP";
  // Control identifiers: the four fields and the three buttons.
  static constexpr int kActionId = 301;    // Label37
  static constexpr int kDetailId = 302;    // lblProcRun
  static constexpr int kThreatId = 303;    // TxVirus
  static constexpr int kLocationId = 304;  // lblPathText
  static constexpr int kCleanId = 310;
  static constexpr int kQuarantineId = 311;
  static constexpr int kCloseId = 312;

  struct Handlers {
    std::function<void()> clean;       // "Clean Virus"
    std::function<void()> quarantine;  // "Quarantine File" (file warning)
    // The window has closed ("Close", or closed otherwise) and is gone.
    std::function<void()> closed;
  };

  FrmWarning(WarningKind kind, WarningModel& model, ShieldModel& shield, Handlers handlers);
  ~FrmWarning() {
    handlers_.closed = nullptr;  // the program is ending: nothing comes next
    Destroy();
  }

  // Shows the model's texts over `owner` (RtpHalt set; topmost) and returns
  // at once; false when the window is already open or cannot be made.
  bool Show(HWND owner);
  bool IsOpen() const { return open_; }
  // Shows the model's texts now (after a button changed them).
  void Refresh();
  // "Close": RtpHalt and RtpContinue cleared, the headline black, the
  // topmost state taken away, the window unloaded; then the closed handler.
  void Close();

  WarningKind kind() const { return kind_; }
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Draws the whole client area (the window base routes the paint
  // messages here).
  void PaintClient(HDC dc);

 private:
  bool Load(HWND owner);
  void NotifyClosed();

  WarningKind kind_;
  WarningModel& model_;
  ShieldModel& shield_;
  Handlers handlers_;
  bool open_ = false;
  std::array<std::unique_ptr<ui::Label>, 4> fields_;
  std::vector<std::unique_ptr<ui::Label>> captions_;
  std::array<std::unique_ptr<ui::SkinnedButton>, 3> buttons_;
};

}  // namespace karvo
