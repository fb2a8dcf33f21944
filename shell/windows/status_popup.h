// PesanKARVO ("Shield Status"): the status popup that rises from the
// screen's bottom-right edge, stays 20 seconds, takes the shield's current
// state into its texts and sinks out of view.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "shell/models/status_popup_model.h"
#include "ui/buttons/skinned_button.h"
#include "ui/controls/label.h"
#include "ui/popup_owner.h"
#include "ui/window.h"

namespace karvo {

class PesanKarvo : public ui::Window {
 public:
  static constexpr char kClassName[] = "PesanKARVO";
  static constexpr int kHeadingId = 200;
  static constexpr int kLineIds[3] = {201, 202, 203};
  static constexpr int kDetailId = 204;
  static constexpr int kHideId = 205;

  // `shield_active` tells, when the 20 seconds are over, whether the
  // shield's state label reads "Shield Activity".
  PesanKarvo(StatusPopupModel& model, std::function<bool()> shield_active);
  ~PesanKarvo() { Destroy(); }

  // Fills the texts for the shield's state (and the detail line under
  // them) and shows the popup.
  void Show(bool shield_active, const std::string& detail = {});
  // Shows the caller's heading (in red, with the warning picture) and
  // lines instead.
  void ShowWarning(const std::string& heading, const std::array<std::string, 3>& lines);
  void Unload() { Destroy(); }
  const StatusPopupModel& model() const { return model_; }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Draws the whole client area (the window base routes the paint
  // messages here).
  void PaintClient(HDC dc);

 private:
  bool Load();
  void MoveToModel();
  void ShowTexts();
  void FitDetail();
  void Present();

  StatusPopupModel& model_;
  std::function<bool()> shield_active_;
  // Owned, it gets no taskbar button.
  ui::PopupOwner owner_;
  std::unique_ptr<ui::Label> heading_;
  std::array<std::unique_ptr<ui::Label>, 3> lines_;
  std::unique_ptr<ui::Label> detail_;
  std::unique_ptr<ui::SkinnedButton> hide_;
};

}  // namespace karvo
