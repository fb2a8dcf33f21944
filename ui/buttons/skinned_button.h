// The skinned push button every window of the program uses: an owner-drawn
// child window with a caption, a tool tip, an enabled state, a font and a
// fore colour, normal / hover / pressed / disabled looks, and click and
// mouse-over events.
//
// A click (mouse, Space or Enter, BM_CLICK) notifies the parent with
// WM_COMMAND / BN_CLICKED like a standard button and then runs on_click.
// Plain Win32 and GDI; nothing newer than Windows XP (TrackMouseEvent,
// comctl32 tool tips in their version 5 size).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/window.h"

namespace karvo::ui {

struct ButtonSkin {
  COLORREF face_top;        // face gradient, top and bottom
  COLORREF face_bottom;
  COLORREF hover_top;       // face while the mouse is over it
  COLORREF hover_bottom;
  COLORREF pressed_top;     // face while held down
  COLORREF pressed_bottom;
  COLORREF border;
  COLORREF disabled_face;
  COLORREF disabled_border;
  COLORREF disabled_text;
  COLORREF text;            // the fore colour
  COLORREF backdrop;        // what shows at the rounded corners if the parent draws nothing
  int radius;               // corner radius in pixels
};

// The program's button skins.
ButtonSkin SkinAccent();   // the main action of a window (START SCAN)
ButtonSkin SkinNeutral();  // ordinary commands
ButtonSkin SkinDanger();   // commands that remove things
ButtonSkin SkinOnDark();   // buttons on a dark title band

enum class ButtonLook { kNormal, kHover, kPressed, kDisabled };

class SkinnedButton : public Window {
 public:
  static constexpr char kClassName[] = "KarvoSkinnedButton";

  // Registers the window class (once per process; later calls do nothing).
  static bool Register();

  // A visible child of `parent` with control identifier `id`; nullptr when
  // the window cannot be made.
  static std::unique_ptr<SkinnedButton> Create(HWND parent, int id, const std::string& caption,
                                               const RECT& bounds,
                                               const ButtonSkin& skin = SkinNeutral());

  // The button object of a skinned button window; nullptr for any other.
  static SkinnedButton* FromWindow(HWND hwnd);

  HWND tooltip() const { return tooltip_; }  // null until a tip is set
  int id() const { return id_; }

  void SetCaption(const std::string& caption);
  std::string Caption() const;
  void SetTip(const std::string& tip);
  const std::string& Tip() const { return tip_; }
  void SetEnabled(bool enabled);
  bool Enabled() const;
  void SetVisible(bool visible);  // its own state; it shows once its parent does
  void SetFont(HFONT font);  // not owned; the default GUI font when null
  void SetForeColor(COLORREF color);
  COLORREF ForeColor() const { return skin_.text; }
  void SetSkin(const ButtonSkin& skin);
  const ButtonSkin& Skin() const { return skin_; }

  ButtonLook Look() const;
  bool Hovering() const { return hover_; }

  // Runs the click as if the user had pressed the button (when enabled).
  void Click();

  std::function<void()> on_click;
  std::function<void()> on_mouse_over;   // the mouse came onto the button
  std::function<void()> on_mouse_leave;  // and left it again

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  static constexpr bool kBufferedPaint = true;
  // Draws the whole client area (the window base routes the paint
  // messages here, drawn off screen first).
  void PaintClient(HDC dc);

 private:
  SkinnedButton(int id, const ButtonSkin& skin);
  static const WindowClass& Class();
  void Redraw();
  void SetHover(bool hover);
  void UpdateTip();

  HWND tooltip_ = nullptr;
  int id_;
  ButtonSkin skin_;
  std::string tip_;
  HFONT font_ = nullptr;
  bool hover_ = false;
  bool pressed_ = false;   // drawn pressed
  bool capture_ = false;   // the mouse button went down on it
  bool key_down_ = false;  // Space held
  bool tip_added_ = false;
};

}  // namespace karvo::ui
