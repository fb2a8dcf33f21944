/*
 * Implements the hidden tray hosts that TrayHosts creates and owns. MinimizeToTray hides the main
 * window, opens the gate, loads a new FrmSysTray and then closes the gate. Load adds the host's
 * icon only when its model accepts the gate, and starts the flash timer. Tray callbacks go through
 * the model, which decides on restore, menu or nothing. Menu commands arrive as WM_COMMAND.
 * ServedWindowUnloaded destroys every host, and each one removes its icon in WM_DESTROY.
 */
#include "shell/app/frm_sys_tray.h"

#include "shell/app/mod_main.h"
#include "shell/app/shell_windows.h"
#include "shell/app/tray_icons.h"
#include "shell/models/program_state.h"
#include "ui/art.h"
#include "ui/text.h"

namespace karvo {

namespace {

constexpr UINT_PTR kFlashTimer = 1;

}  // namespace

bool FrmSysTray::Load(TrayGate& gate, HWND served) {
  static const ui::WindowClass cls =
      ui::ClassOf<FrmSysTray>(kClassName, art::ProgramIcon(false), nullptr);
  // The window stays hidden; its only job is to receive tray callbacks and timer ticks.
  if (!Create(cls, {.caption = kExecutableName, .style = WS_POPUP, .ex_style = WS_EX_TOOLWINDOW}))
    return false;
  ShowWindow(hwnd(), SW_HIDE);
  // The timer flashes the model even when no icon was added; the icon is only updated when
  // icon_added is set.
  StartTimer(kFlashTimer, kTrayFlashIntervalMs);
  if (model_.Load(gate))
    model_.icon_added =
        tray::AddIcon(hwnd(), kMinimiseIconId, art::FlashIcon(model_.picture), model_.tip);
  // served_ is set last, so a host that fails to create never keeps a served window.
  served_ = served;
  return true;
}

void FrmSysTray::ShowMenu() {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  ui::AppendMenuText(menu, kMenuOpen, kTrayMenuOpen);
  ui::AppendMenuText(menu, kMenuAbout, TrayMenuAboutCaption(kExecutableName));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ui::AppendMenuText(menu, kMenuHide, kTrayMenuHide);
  ui::AppendMenuText(menu, kMenuExit, kTrayMenuExit);
  POINT pt;
  GetCursorPos(&pt);
  // The menu closes when the user clicks elsewhere only if its owner is
  // the foreground window.
  SetForegroundWindow(hwnd());
  // With no return flag, the chosen item is sent to this window as WM_COMMAND.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd(), nullptr);
  // This posted no-op message makes the menu behave correctly the next time it is opened from the
  // tray.
  PostMessageW(hwnd(), WM_NULL, 0, 0);
  DestroyMenu(menu);
}

void FrmSysTray::Restore() {
  ShowWindow(hwnd(), SW_HIDE);
  // ShowMainWindow can run code that destroys this host, so the guard is checked before served_ is
  // read.
  const ui::WindowGuard guard = Guard();
  ModMain::ShowMainWindow();
  if (guard.ObjectAlive() && served_ && IsWindow(served_)) SetForegroundWindow(served_);
}

LRESULT FrmSysTray::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kTrayCallbackMessage: {
      // The low word of lp carries the mouse message the shell reports for the icon.
      switch (model_.Mouse(static_cast<unsigned>(LOWORD(lp)))) {
        case TrayHostAction::kRestoreServedWindow:
          Restore();
          break;
        case TrayHostAction::kShowMenu:
          ShowMenu();
          break;
        case TrayHostAction::kNone:
          break;
      }
      return 0;
    }
    case WM_TIMER: {
      if (wp == kFlashTimer) {
        model_.Flash();
        // The icon follows the flash while the host shows one.
        if (model_.icon_added)
          tray::ModifyIcon(hwnd(), kMinimiseIconId, art::FlashIcon(model_.picture), model_.tip);
      }
      return 0;
    }
    case WM_COMMAND: {
      switch (LOWORD(wp)) {
        case kMenuOpen:
          ModMain::ShowMainWindow();
          break;
        case kMenuAbout:
          TheShellWindows().about.Show();
          break;
        case kMenuExit:
          ModMain::EndAtOnce(ModMain::kExitNormal);
        case kMenuHide:
          ShowWindow(hwnd(), SW_HIDE);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_DESTROY: {
      StopTimer(kFlashTimer);
      // Removes the icon only if this host added one, and then clears the flag so it is not
      // removed a second time.
      if (model_.icon_added) tray::RemoveIcon(hwnd(), kMinimiseIconId);
      model_.icon_added = false;
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

HWND TrayHosts::MinimizeToTray(MainWindowPort& main) {
  // The gate is open only while the new host loads, so an icon can be added only during Load.
  gate_.open = true;
  ProgramState().main_window_shown = false;
  main.Hide();
  auto host = std::make_unique<FrmSysTray>();
  const bool loaded = host->Load(gate_, main.Handle());
  gate_.open = false;
  // When Load fails, the host is freed as host goes out of scope; its destructor calls Destroy.
  if (!loaded) return nullptr;
  HWND hwnd = host->hwnd();
  hosts_.push_back(std::move(host));
  return hwnd;
}

void TrayHosts::ServedWindowUnloaded() {
  // Taken out first: a host's unload may come back here.
  std::vector<std::unique_ptr<FrmSysTray>> hosts = std::move(hosts_);
  // Leaves hosts_ in a known empty state even if the move did not empty it.
  hosts_.clear();
  for (auto& host : hosts) host->Destroy();
}

std::string TrayHosts::LastEvent(HWND host) const {
  for (const auto& h : hosts_)
    if (h->hwnd() == host) return h->model().last_event;
  // Returns an empty string when no host has that window.
  return std::string();
}

}  // namespace karvo
