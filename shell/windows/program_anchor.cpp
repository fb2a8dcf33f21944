#include "shell/windows/program_anchor.h"

#include "shell/windows/tray_icons.h"

namespace karvo {

namespace {

constexpr wchar_t kMainWindowProperty[] = L"MainWindow";
constexpr wchar_t kShieldWindowProperty[] = L"ShieldWindow";

}  // namespace

bool ProgramAnchor::Create() {
  const ui::WindowClass cls = ui::ClassOf<ProgramAnchor>(kClassName, nullptr, nullptr);
  return Window::Create(cls, {.caption = "KARVO_AV", .style = WS_POPUP,
                              .ex_style = WS_EX_TOOLWINDOW});
}

void ProgramAnchor::NameWindows(HWND main_window, HWND shield_window) {
  if (!hwnd()) return;
  if (main_window) SetPropW(hwnd(), kMainWindowProperty, main_window);
  if (shield_window) SetPropW(hwnd(), kShieldWindowProperty, shield_window);
}

LRESULT ProgramAnchor::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE: {
      // Never the default: destroying the anchor would leave the program
      // running, unseen by whoever looks for it.
      if (end_) end_();
      return 0;
    }
    case WM_DESTROY: {
      RemovePropW(hwnd(), kMainWindowProperty);
      RemovePropW(hwnd(), kShieldWindowProperty);
      return 0;
    }
    default: {
      // A registered message: not a constant a case can name.
      if (msg != 0 && msg == TrayIcons::TaskbarCreatedMessage()) {
        if (taskbar_created_) taskbar_created_();
        return 0;
      }
      if (msg != 0 && msg == RegisterWindowMessageW(kSweepCountMessage)) {
        return sweep_count_ ? static_cast<LRESULT>(sweep_count_(wp)) : 0;
      }
      return Default(msg, wp, lp);
    }
  }
}

}  // namespace karvo
