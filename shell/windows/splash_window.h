// The splash window: "WELCOME TO KARVO", shown while start-up finishes.
// Its load adds the shield's tray icon (which loads the shield and main
// windows); its timer counts the bar to 100 in steps of 5 every 100 ms and
// then closes it and shows the animated popup once.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "shell/models/program_state.h"
#include "shell/models/splash_model.h"
#include "ui/controls/label.h"
#include "ui/window.h"

namespace karvo {

class Splash : public ui::Window {
 public:
  static constexpr char kClassName[] = "Splash";
  static constexpr int kHeadingId = 501;
  static constexpr int kSubheadingId = 502;
  static constexpr int kLoadLineId = 503;
  static constexpr int kProcessLineId = 504;

  struct Hooks {
    std::function<void()> hide_shield_window;  // every step: the shield stays hidden
    std::function<void()> show_popup;          // the closing step, once per program
  };

  Splash(SplashModel& model, ProgramStateModel& state, Hooks hooks);
  ~Splash() { Destroy(); }

  // Creates the window, starts its timer, runs `on_load` (its load
  // handler) and shows it. False when the window cannot be made or is gone
  // after the load.
  bool Show(const std::function<void()>& on_load);

  const SplashModel& model() const { return model_; }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Draws the whole client area (the window base routes the paint
  // messages here).
  void PaintClient(HDC dc);

 private:
  void Tick();

  SplashModel& model_;
  ProgramStateModel& state_;
  Hooks hooks_;
  std::unique_ptr<ui::Label> heading_, subheading_, load_line_, process_line_;
};

}  // namespace karvo
