// The window base every window of the program is written on.
//
// A window is a class derived from ui::Window. It owns (or refers to) its
// model, creates its window with Create() and handles every message in one
// method:
//
//   class Splash : public ui::Window {
//    public:
//     bool Show() {
//       static const ui::WindowClass cls = ui::ClassOf<Splash>("Splash", icon);
//       return Create(cls, {.caption = "WELCOME TO KARVO", .style = WS_POPUP,
//                           .bounds = {0, 0, 480, 240}});
//     }
//     LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) {   // found by WindowProcedure<Splash>
//       switch (msg) {
//         case WM_TIMER: { ...; return 0; }
//         default: return Default(msg, wp, lp);
//       }
//     }
//   };
//
// The object is attached to its window at WM_NCCREATE and detached at
// WM_NCDESTROY; messages before and after go to DefWindowProc. Timers and
// child controls are made through the base. Handlers may run inside one
// another (every yield re-enters the message loop): a handler that calls out
// takes a Guard() first and asks it afterwards whether the window, or the
// object itself, is still there.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace karvo::ui {

// A window class of this module, registered as a Unicode class (its
// windows take and give UTF-16 texts; ui/text.h converts). Each name is
// registered once per process; later requests for the name, and a class
// another part of the process registered first, count as registered.
struct WindowClass {
  const char* name = nullptr;
  WNDPROC procedure = nullptr;
  HICON icon = nullptr;
  LPCSTR cursor = IDC_ARROW;  // a system cursor (an IDC_ number); null for none
  UINT style = 0;             // CS_ flags
};

bool RegisterWindowClass(const WindowClass& cls);

// Where and how a window is made. `bounds` is the outer rectangle, in
// screen coordinates for a top-level window and in the parent's client
// coordinates for a child.
struct WindowSpec {
  const char* caption = "";
  DWORD style = WS_POPUP;
  DWORD ex_style = 0;
  RECT bounds{};
  HWND parent = nullptr;  // owner of a top-level window, parent of a child
  int id = 0;             // control identifier of a child
};

class Window;

// Answers, after a call that may have run other handlers, whether the
// window object and its window are still there.
class WindowGuard {
 public:
  explicit WindowGuard(const Window& window);
  // The object has not been destroyed.
  bool ObjectAlive() const { return *object_ != nullptr; }
  // The object is there and its window too.
  bool WindowAlive() const;

 private:
  std::shared_ptr<Window*> object_;
};

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The object attached to a window of one of the program's classes; the
  // caller knows the class (check the class name first when unsure).
  static Window* FromHandle(HWND hwnd);

  WindowGuard Guard() const { return WindowGuard(*this); }

  // DestroyWindow, when the window still exists.
  void Destroy();

  // The child control with this identifier; null when there is none.
  HWND Child(int id) const { return hwnd_ ? GetDlgItem(hwnd_, id) : nullptr; }

 protected:
  Window();
  // Destroys a window that still exists. Its last messages no longer reach
  // the object (the derived parts are gone by then): a window whose
  // WM_DESTROY does work calls Destroy() in its own destructor.
  ~Window();

  // Creates this object's window; false when it cannot be made. The class
  // is registered first when needed.
  bool Create(const WindowClass& cls, const WindowSpec& spec);

  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) const {
    return DefWindowProcW(hwnd_, msg, wp, lp);
  }

  // WM_TIMER with `id` every `ms` milliseconds (a running timer restarts).
  bool StartTimer(UINT_PTR id, UINT ms);
  void StopTimer(UINT_PTR id);

  // A standard control (STATIC, BUTTON, EDIT, a common control) as a
  // visible child, with `font` when one is given; `text` is UTF-8.
  HWND AddControl(const char* cls, const std::string& text, DWORD style, const RECT& bounds, int id,
                  DWORD ex_style = 0, HFONT font = nullptr);

  // WM_PAINT and WM_PRINTCLIENT by `paint(dc)` (drawn whole: answer
  // WM_ERASEBKGND with 1). With `buffered`, the picture is made off screen
  // and copied in one piece, so it does not flicker. (A window with
  // PaintClient gets this from its window procedure.)
  template <class Paint>
  LRESULT PaintMessage(UINT msg, WPARAM wp, Paint&& paint, bool buffered = false);

 private:
  template <class W>
  friend LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  friend class WindowGuard;

  void Attach(HWND hwnd);
  void Detach();
  static void CopyBuffered(HDC target, const RECT& client, void (*paint)(void*, HDC),
                           void* context);

  HWND hwnd_ = nullptr;
  std::shared_ptr<Window*> self_;
};

// A window class that draws its whole client area itself has
//   void PaintClient(HDC dc);
// and, to have the picture made off screen and copied in one piece (no
// flicker), `static constexpr bool kBufferedPaint = true;`. Its window
// procedure answers WM_ERASEBKGND (nothing to erase), WM_PAINT and
// WM_PRINTCLIENT through it; OnMessage never sees them.
template <class W>
concept PaintsItsClient = requires(W& window, HDC dc) { window.PaintClient(dc); };

template <class W>
constexpr bool BufferedPaint() {
  if constexpr (requires { W::kBufferedPaint; }) {
    return W::kBufferedPaint;
  } else {
    return false;
  }
}

// The window procedure of the windows of class W (derived from Window,
// with `LRESULT OnMessage(UINT, WPARAM, LPARAM)`).
template <class W>
LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    if (auto* window = static_cast<Window*>(create->lpCreateParams)) window->Attach(hwnd);
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  Window* window = Window::FromHandle(hwnd);
  if (!window) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    window->Detach();
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  W* typed = static_cast<W*>(window);
  if constexpr (PaintsItsClient<W>) {
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT || msg == WM_PRINTCLIENT) {
      return window->PaintMessage(
          msg, wp, [typed](HDC dc) { typed->PaintClient(dc); }, BufferedPaint<W>());
    }
  }
  return typed->OnMessage(msg, wp, lp);
}

// The class description of W's windows.
template <class W>
WindowClass ClassOf(const char* name, HICON icon = nullptr, LPCSTR cursor = IDC_ARROW,
                    UINT style = 0) {
  return WindowClass{name, &WindowProcedure<W>, icon, cursor, style};
}

template <class Paint>
LRESULT Window::PaintMessage(UINT msg, WPARAM wp, Paint&& paint, bool buffered) {
  using PaintFunction = std::remove_reference_t<Paint>;
  PAINTSTRUCT ps{};
  HDC target = msg == WM_PAINT ? BeginPaint(hwnd_, &ps) : reinterpret_cast<HDC>(wp);
  if (buffered) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    CopyBuffered(
        target, client, [](void* p, HDC dc) { (*static_cast<PaintFunction*>(p))(dc); },
        const_cast<std::remove_const_t<PaintFunction>*>(&paint));
  } else {
    paint(target);
  }
  if (msg == WM_PAINT) EndPaint(hwnd_, &ps);
  return 0;
}

}  // namespace karvo::ui
