#include "shell/app/placeholder_windows.h"

#include "shell/app/mod_main.h"
#include "shell/app/shell_windows.h"
#include "shell/app/tray_icons.h"
#include "shell/models/program_state.h"
#include "shell/models/tray_model.h"
#include "ui/art.h"
#include "ui/text.h"
#include "ui/window.h"

namespace karvo {

namespace {

// ---- Shield window stand-in -----------------------------------------------

class ShieldWindowStandIn : public ShieldWindowPort, public ui::Window {
 public:
  ~ShieldWindowStandIn() override { Destroy(); }

  bool Loaded() const override { return loaded_; }

  void Load() override {
    static const ui::WindowClass cls =
        ui::ClassOf<ShieldWindowStandIn>(kShieldWindowStandInClass, art::ProgramIcon(false));
    if (loaded_) return;
    loaded_ = true;
    if (!Create(cls, {.caption = "KARVO RTP MONITOR",
                      .style = WS_POPUP | WS_CAPTION,
                      .ex_style = WS_EX_TOOLWINDOW,
                      .bounds = {0, 0, 320, 200}}))
      return;
    // The shield's tray icon (this loads the main window).
    tray::AddShieldIcon();
    ProgramState().shield_loaded = true;
    // HOOK (shield work): the rest of the shield's load — the booster
    // amount, the counters, the process watcher's baseline, starting the
    // protection (whose directory monitor loop then carries the message
    // loop) and the topmost state.
  }

  void Hide() override {
    if (hwnd()) ShowWindow(hwnd(), SW_HIDE);
  }
  HWND Handle() const override { return hwnd(); }
  HICON Icon() const override { return art::ProgramIcon(); }
  // The protection is not built yet: the state label would read
  // "Shield not active!".
  bool Active() const override { return false; }
  void StopMonitor() override {}  // HOOK (shield work): StopDirMon

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case kTrayCallbackMessage: {
        if (tray::HandleShieldTrayMessage(static_cast<UINT>(LOWORD(lp)))) ShowShieldMenu();
        return 0;
      }
      case WM_COMMAND: {
        switch (LOWORD(wp)) {
          case kShieldMenuShowScan:
            ModMain::ShowMainWindow();
            break;
          case kShieldMenuAbout:
            TheShellWindows().about.Show();
            break;
          case kShieldMenuExit:
            ModMain::EndProgram();
          default:
            break;
        }
        return 0;
      }
      case WM_CLOSE: {
        return 0;  // the shield window is only ever hidden
      }
      default:
        return Default(msg, wp, lp);
    }
  }

 private:
  void ShowShieldMenu() {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    ui::AppendMenuText(menu, kShieldMenuShowScan, "Show Scan Menu");
    ui::AppendMenuText(menu, kShieldMenuAbout, "About");
    // HOOK (shield work): the "Start RTP" / "Stop RTP" toggle goes here.
    ui::AppendMenuText(menu, kShieldMenuHide, "Hide");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ui::AppendMenuText(menu, kShieldMenuExit, "Exit Program");
    POINT pt;
    GetCursorPos(&pt);
    SetForegroundWindow(hwnd());
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd(), nullptr);
    PostMessageW(hwnd(), WM_NULL, 0, 0);
    DestroyMenu(menu);
  }

  bool loaded_ = false;
};

}  // namespace

std::unique_ptr<ShieldWindowPort> MakeShieldWindowStandIn() {
  return std::make_unique<ShieldWindowStandIn>();
}

}  // namespace karvo
