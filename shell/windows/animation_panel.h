// The decorative animations of the windows: a child window that draws a
// moving picture with GDI on a timer. The program only plays, stops,
// rewinds, shows and hides them; a click on the large one sends the signal
// "START" (its owner then stops and hides it).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/gdi.h"
#include "ui/window.h"

namespace karvo {

class AnimationPanel : public ui::Window {
 public:
  enum class Style {
    kIntro,    // covers the result area: radar sweep with the product name
    kSpinner,  // small: a ring of dots chasing round
    kRadar,    // small: a radar sweep
  };

  static std::unique_ptr<AnimationPanel> Create(HWND parent, int id, const RECT& bounds,
                                                Style style);
  void Play();
  // Its window was shown or hidden: frames run again, or stop.
  void UpdateTimer();
  void Stop();
  void Rewind();
  void Show();
  void Hide();
  bool playing() const { return playing_; }
  int frame() const { return frame_; }

  std::function<void(const std::string&)> on_signal;

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  static constexpr bool kBufferedPaint = true;
  // Draws the whole client area (the window base routes the paint
  // messages here, drawn off screen first).
  void PaintClient(HDC dc);

 private:
  explicit AnimationPanel(Style style);
  // Design pixels (at 96 dots per inch) at the screen's resolution.
  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  Style style_;
  int dpi_ = 96;
  ui::Font big_font_;
  ui::Font small_font_;
  bool playing_ = false;
  bool timer_on_ = false;
  int frame_ = 0;
};

}  // namespace karvo
