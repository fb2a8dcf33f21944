/*
 * Registers window classes once per name and ties Window objects to their handles through
 * GWLP_USERDATA. Create passes the object as the creation parameter, WindowProcedure attaches it
 * at WM_NCCREATE and detaches it at WM_NCDESTROY, and FromHandle reads it back. Each object shares
 * a cell that names itself; the destructor empties it, so a WindowGuard taken earlier can tell
 * that the object is gone.
 */
#include "ui/window.h"

#include <set>

#include "ui/gdi.h"
#include "winapi/wide_text.h"

namespace karvo::ui {

namespace {

HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

}  // namespace

bool RegisterWindowClass(const WindowClass& cls) {
  // One user-interface thread: the set needs no lock.
  static std::set<std::string> registered;
  // A class needs both a name and a procedure. A name already in the set returns true without
  // asking the system again.
  if (!cls.name || !cls.procedure) return false;
  if (registered.count(cls.name) != 0) return true;
  const std::wstring name = win::Wide(cls.name);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = cls.style;
  wc.lpfnWndProc = cls.procedure;
  wc.hInstance = ModuleInstance();
  wc.hIcon = cls.icon;
  // A system cursor's number, as the W function takes it.
  wc.hCursor = cls.cursor ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(cls.cursor)) : nullptr;
  wc.lpszClassName = name.c_str();
  // A class of the same name registered elsewhere in the process counts as success and is recorded
  // too.
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered.insert(cls.name);
  return true;
}

WindowGuard::WindowGuard(const Window& window) : object_(window.self_) {}

// The destructor empties the cell and WM_NCDESTROY nulls hwnd(), so the window is alive only when
// both checks pass.
bool WindowGuard::WindowAlive() const { return *object_ != nullptr && (*object_)->hwnd() != nullptr; }

Window::Window() : self_(std::make_shared<Window*>(this)) {}

Window::~Window() {
  *self_ = nullptr;
  if (hwnd_) {
    HWND hwnd = hwnd_;
    Detach();
    DestroyWindow(hwnd);
  }
}

Window* Window::FromHandle(HWND hwnd) {
  return hwnd ? reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

void Window::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Window::Detach() {
  if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
}

void Window::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Window::Create(const WindowClass& cls, const WindowSpec& spec) {
  if (hwnd_) return true;
  if (!RegisterWindowClass(cls)) return false;
  const RECT& r = spec.bounds;
  // For a child, the menu argument carries its control identifier; a top-level window gets no
  // menu.
  HMENU menu = (spec.style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id))
                                       : nullptr;
  // The window procedure attaches this object at WM_NCCREATE.
  HWND hwnd = CreateWindowExW(spec.ex_style, win::Wide(cls.name).c_str(),
                              win::Wide(spec.caption ? spec.caption : "").c_str(), spec.style,
                              r.left, r.top, r.right - r.left, r.bottom - r.top, spec.parent,
                              menu, ModuleInstance(), static_cast<Window*>(this));
  // Success needs the handle and also the attachment made at WM_NCCREATE, so that hwnd_ equals it.
  return hwnd != nullptr && hwnd_ == hwnd;
}

bool Window::StartTimer(UINT_PTR id, UINT ms) {
  return hwnd_ && SetTimer(hwnd_, id, ms, nullptr) != 0;
}

void Window::StopTimer(UINT_PTR id) {
  if (hwnd_) KillTimer(hwnd_, id);
}

HWND Window::AddControl(const char* cls, const std::string& text, DWORD style, const RECT& bounds,
                        int id, DWORD ex_style, HFONT font) {
  if (!hwnd_) return nullptr;
  HWND control = CreateWindowExW(ex_style, win::Wide(cls).c_str(), win::Wide(text).c_str(),
                                 WS_CHILD | WS_VISIBLE | style,
                                 bounds.left, bounds.top, bounds.right - bounds.left,
                                 bounds.bottom - bounds.top, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 ModuleInstance(), nullptr);
  if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void Window::CopyBuffered(HDC target, const RECT& client, void (*paint)(void*, HDC),
                          void* context) {
  // An empty client area paints nothing. When the off-screen buffer cannot be made, the picture is
  // drawn straight to the target.
  if (client.right <= 0 || client.bottom <= 0) return;
  OffscreenDc buffer(target, client.right, client.bottom);
  if (!buffer.Valid()) {
    paint(context, target);
    return;
  }
  paint(context, buffer.dc());
  buffer.CopyTo(target);
}

}  // namespace karvo::ui
