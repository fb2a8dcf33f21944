/*
 * Runs hidden tray hosts, each a tool popup with one flashing notification icon, and TrayHosts,
 * which owns them. MinimizeToTray opens the shared gate only around a host's Load, so
 * TrayHostModel::Load sees it open, keeps the host on success and returns its window. Tray
 * callbacks go through TrayHostModel::Mouse, which chooses restoring the served window, the menu
 * or nothing; menu commands call the TrayHostActions held by TrayHosts. On destroy a host stops
 * its flash and removes its icon.
 */
#include "shell/windows/tray_host.h"

#include "ui/art.h"
#include "ui/text.h"

namespace karvo {

namespace {

constexpr UINT_PTR kFlashTimer = 1;

}  // namespace

bool FrmSysTray::Load(TrayGate& gate, HWND served) {
  const ui::WindowClass cls =
      ui::ClassOf<FrmSysTray>(kClassName, art::ProgramIcon(false), nullptr);
  // Created with no bounds and hidden at once; the host is never shown.
  if (!Create(cls, {.caption = kExecutableName, .style = WS_POPUP, .ex_style = WS_EX_TOOLWINDOW}))
    return false;
  ShowWindow(hwnd(), SW_HIDE);
  // The flash starts whether or not an icon is added; the timer touches the icon only while
  // icon_added is set.
  StartTimer(kFlashTimer, kTrayFlashIntervalMs);
  // The model decides through the gate whether this host adds an icon, and icon_added keeps
  // whether the shell took it.
  if (model_.Load(gate))
    model_.icon_added =
        icons_.AddIcon(hwnd(), kMinimiseIconId, art::FlashIcon(model_.picture), model_.tip);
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
  // Without TPM_RETURNCMD the chosen item arrives later as WM_COMMAND to this window.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd(), nullptr);
  // The empty message posted after the menu closes is the known step that lets the next tray menu
  // open and close properly.
  PostMessageW(hwnd(), WM_NULL, 0, 0);
  DestroyMenu(menu);
}

void FrmSysTray::Restore() {
  ShowWindow(hwnd(), SW_HIDE);
  const ui::WindowGuard guard = Guard();
  if (actions_.open_main_window) actions_.open_main_window();
  // Opening the main window can unload it and with it every host, this one included, so the
  // foreground call waits on the guard and on the served window still existing.
  if (guard.ObjectAlive() && served_ && IsWindow(served_)) SetForegroundWindow(served_);
}

LRESULT FrmSysTray::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kTrayCallbackMessage: {
      // LOWORD of lParam carries the mouse message the icon received.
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
          icons_.ModifyIcon(hwnd(), kMinimiseIconId, art::FlashIcon(model_.picture), model_.tip);
      }
      return 0;
    }
    case WM_COMMAND: {
      switch (LOWORD(wp)) {
        case kMenuOpen:
          if (actions_.open_main_window) actions_.open_main_window();
          break;
        case kMenuAbout:
          if (actions_.show_about) actions_.show_about();
          break;
        case kMenuExit:
          if (actions_.exit_at_once) actions_.exit_at_once();
          break;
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
      // Only an icon the shell took is removed, and the flag is cleared so no later message tries
      // again.
      if (model_.icon_added) icons_.RemoveIcon(hwnd(), kMinimiseIconId);
      model_.icon_added = false;
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

HWND TrayHosts::MinimizeToTray(HWND main_window) {
  gate_.open = true;
  // The host keeps references to this object's icons and actions, so TrayHosts must outlive every
  // host it makes.
  auto host = std::make_unique<FrmSysTray>(icons_, actions_);
  const bool loaded = host->Load(gate_, main_window);
  // The gate closes again whether Load worked or not; a failed host is destroyed with its
  // unique_ptr here.
  gate_.open = false;
  if (!loaded) return nullptr;
  HWND hwnd = host->hwnd();
  hosts_.push_back(std::move(host));
  return hwnd;
}

void TrayHosts::ServedWindowUnloaded() {
  // Taken out first: a host's unload may come back here.
  std::vector<std::unique_ptr<FrmSysTray>> hosts = std::move(hosts_);
  // The clear makes the moved-from list certainly empty before any host's unload can look at it.
  hosts_.clear();
  // Each host's destruction removes its icon; the hosts themselves are freed when the local list
  // goes at the end.
  for (auto& host : hosts) host->Destroy();
}

std::string TrayHosts::LastEvent(HWND host) const {
  // A window that is not one of the hosts gives an empty string.
  for (const auto& h : hosts_)
    if (h->hwnd() == host) return h->model().last_event;
  return std::string();
}

}  // namespace karvo
