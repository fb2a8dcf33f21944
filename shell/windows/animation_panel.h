// The decorative animations of the windows: a child window that draws a
// moving picture with GDI on a timer. The program only plays, stops,
// rewinds, shows and hides them; a click on the large one sends the signal
// "START" (its owner then stops and hides it).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace karvo {

class AnimationPanel {
 public:
  enum class Style {
    kIntro,    // covers the result area: radar sweep with the product name
    kSpinner,  // small: a ring of dots chasing round
    kRadar,    // small: a radar sweep
  };

  static std::unique_ptr<AnimationPanel> Create(HWND parent, int id, const RECT& bounds,
                                                Style style);
  ~AnimationPanel();
  AnimationPanel(const AnimationPanel&) = delete;
  AnimationPanel& operator=(const AnimationPanel&) = delete;

  HWND hwnd() const { return hwnd_; }
  void Play();
  void Stop();
  void Rewind();
  void Show();
  void Hide();
  bool playing() const { return playing_; }
  int frame() const { return frame_; }

  std::function<void(const std::string&)> on_signal;

 private:
  explicit AnimationPanel(Style style) : style_(style) {}
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void Paint(HDC dc, const RECT& r);
  void UpdateTimer();

  Style style_;
  HWND hwnd_ = nullptr;
  HFONT big_font_ = nullptr;
  HFONT small_font_ = nullptr;
  bool playing_ = false;
  bool timer_on_ = false;
  int frame_ = 0;
};

}  // namespace karvo
