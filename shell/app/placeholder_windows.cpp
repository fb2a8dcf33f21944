#include "shell/app/placeholder_windows.h"

#include "shell/app/frm_about.h"
#include "shell/app/mod_main.h"
#include "shell/app/shell_art.h"
#include "shell/app/tray_icons.h"
#include "shell/app/window_class.h"
#include "shell/models/program_state.h"
#include "shell/models/tray_model.h"

namespace karvo {

namespace {

// ---- Shield window stand-in -----------------------------------------------

class ShieldWindowStandIn : public ShieldWindowPort {
 public:
  bool Loaded() const override { return loaded_; }

  void Load() override {
    if (loaded_ ||
        !RegisterWindowClassOnce(kShieldWindowStandInClass, WindowProc, art::ProgramIcon(false)))
      return;
    loaded_ = true;
    hwnd_ = CreateWindowExA(WS_EX_TOOLWINDOW, kShieldWindowStandInClass, "KARVO RTP MONITOR",
                            WS_POPUP | WS_CAPTION, 0, 0, 320, 200, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    // Load, step 1: the shield's tray icon (this loads the main window).
    tray::AddShieldIcon();
    // Step 2.
    ProgramState().shield_loaded = true;
    // HOOK (shield work): steps 3 to 10 of the shield's load — the booster
    // amount, the counters, the process watcher's baseline, starting the
    // protection (whose directory monitor loop then carries the message
    // loop) and the topmost state.
  }

  void Hide() override {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
  }
  HWND Handle() const override { return hwnd_; }
  HICON Icon() const override { return art::ProgramIcon(); }
  // The protection is not built yet: the state label would read
  // "Shield not active!".
  bool Active() const override { return false; }
  void StopMonitor() override {}  // HOOK (shield work): StopDirMon

 private:
  static void ShowShieldMenu(HWND hwnd) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuA(menu, MF_STRING, kShieldMenuShowScan, "Show Scan Menu");
    AppendMenuA(menu, MF_STRING, kShieldMenuAbout, "About");
    // HOOK (shield work): the "Start RTP" / "Stop RTP" toggle goes here.
    AppendMenuA(menu, MF_STRING, kShieldMenuHide, "Hide");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kShieldMenuExit, "Exit Program");
    POINT pt;
    GetCursorPos(&pt);
    SetForegroundWindow(hwnd);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd, nullptr);
    PostMessageA(hwnd, WM_NULL, 0, 0);
    DestroyMenu(menu);
  }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case kTrayCallbackMessage:
        if (tray::HandleShieldTrayMessage(static_cast<UINT>(LOWORD(lp)))) ShowShieldMenu(hwnd);
        return 0;
      case WM_COMMAND:
        switch (LOWORD(wp)) {
          case kShieldMenuShowScan:
            ModMain::ShowMainWindow();
            break;
          case kShieldMenuAbout:
            frm_about::Show();
            break;
          case kShieldMenuExit:
            ModMain::EndProgram();
          default:
            break;
        }
        return 0;
      case WM_CLOSE:
        return 0;  // the shield window is only ever hidden
      default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }

  bool loaded_ = false;
  HWND hwnd_ = nullptr;
};

}  // namespace

std::unique_ptr<ShieldWindowPort> MakeShieldWindowStandIn() {
  return std::make_unique<ShieldWindowStandIn>();
}

}  // namespace karvo
