// The About window ("About KARVO"): the product, its makers and their
// addresses, a small animation and "Close".
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "ui/buttons/skinned_button.h"
#include "ui/controls/label.h"
#include "ui/models/animation_model.h"
#include "ui/window.h"

namespace karvo {

class FrmAbout : public ui::Window {
 public:
  static constexpr char kClassName[] = "FrmAbout";
  static constexpr char kCaption[] = "About KARVO";
  static constexpr char kWebSite[] = "http://www.karvo.example/";
  static constexpr int kWebSiteId = 301;
  static constexpr int kCloseId = 302;

  ~FrmAbout() { Destroy(); }

  // Starts the animation and shows the window, centred on the screen.
  void Show();
  // "Close": stops the animation and hides the window.
  void Hide();
  bool Playing() const { return animation_.playing; }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Draws the whole client area (the window base routes the paint
  // messages here).
  void PaintClient(HDC dc);

 private:
  bool Load();

  AnimationModel animation_;
  int frame_ = 0;
  std::vector<std::unique_ptr<ui::Label>> labels_;
  std::unique_ptr<ui::SkinnedButton> close_;
};

}  // namespace karvo
