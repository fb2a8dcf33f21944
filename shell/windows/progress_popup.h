// FrmProgress: the small animated popup in the work area's bottom-right
// corner. Shown once when the splash closes and whenever the mouse moves
// over the shield's icon. Its left picture opens the main window; its right
// picture stops the animation and hides it.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/models/animation_model.h"
#include "ui/popup_owner.h"
#include "ui/window.h"

namespace karvo {

class FrmProgress : public ui::Window {
 public:
  static constexpr char kClassName[] = "FrmProgress";
  static constexpr int kWidthTwips = 3120;
  static constexpr int kHeightTwips = 1095;

  // `open_main_window`: what a click on the left picture does.
  explicit FrmProgress(std::function<void()> open_main_window);
  ~FrmProgress() { Destroy(); }

  // Shows the popup with its animation playing (restarted from one frame
  // back when `restart`); loads it first when needed.
  void Show(bool restart);
  // Stops the animation and hides the popup.
  void Hide();
  bool Playing() const { return animation_.playing; }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  static constexpr bool kBufferedPaint = true;
  // Draws the whole client area (the window base routes the paint
  // messages here, drawn off screen first).
  void PaintClient(HDC dc);

 private:
  bool Load();

  std::function<void()> open_main_window_;
  // Owned, it gets no taskbar button.
  ui::PopupOwner owner_;
  AnimationModel animation_;
  int frame_ = 0;
};

}  // namespace karvo
