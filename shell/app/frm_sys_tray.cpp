#include "shell/app/frm_sys_tray.h"

#include <map>
#include <memory>

#include "shell/app/frm_about.h"
#include "shell/app/mod_main.h"
#include "shell/app/shell_art.h"
#include "shell/app/tray_icons.h"
#include "shell/app/window_class.h"
#include "shell/models/program_state.h"

namespace karvo::sys_tray {

namespace {

constexpr UINT_PTR kFlashTimer = 1;

struct Host {
  TrayHostModel model;
  HWND hwnd = nullptr;
  HWND served = nullptr;
};

std::map<HWND, std::unique_ptr<Host>>& Hosts() {
  static std::map<HWND, std::unique_ptr<Host>> hosts;
  return hosts;
}

Host* Find(HWND hwnd) {
  auto it = Hosts().find(hwnd);
  return it == Hosts().end() ? nullptr : it->second.get();
}

void ShowMenu(HWND hwnd) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuA(menu, MF_STRING, kMenuOpen, kTrayMenuOpen);
  AppendMenuA(menu, MF_STRING, kMenuAbout, TrayMenuAboutCaption(kExecutableName).c_str());
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kMenuHide, kTrayMenuHide);
  AppendMenuA(menu, MF_STRING, kMenuExit, kTrayMenuExit);
  POINT pt;
  GetCursorPos(&pt);
  // The menu closes when the user clicks elsewhere only if its owner is
  // the foreground window.
  SetForegroundWindow(hwnd);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd, nullptr);
  PostMessageA(hwnd, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

void Restore(Host& host) {
  ShowWindow(host.hwnd, SW_HIDE);
  ModMain::ShowMainWindow();
  if (host.served && IsWindow(host.served)) SetForegroundWindow(host.served);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Host* host = Find(hwnd);
  if (!host) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case kTrayCallbackMessage:
      switch (host->model.Mouse(static_cast<unsigned>(LOWORD(lp)))) {
        case TrayHostAction::kRestoreServedWindow:
          Restore(*host);
          break;
        case TrayHostAction::kShowMenu:
          ShowMenu(hwnd);
          break;
        case TrayHostAction::kNone:
          break;
      }
      return 0;
    case WM_TIMER:
      if (wp == kFlashTimer) {
        host->model.Flash();
        // The icon follows the flash while the host shows one.
        if (host->model.icon_added)
          tray::ModifyIcon(hwnd, kMinimiseIconId, art::FlashIcon(host->model.picture),
                           host->model.tip);
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kMenuOpen:
          ModMain::ShowMainWindow();
          break;
        case kMenuAbout:
          frm_about::Show();
          break;
        case kMenuExit:
          ModMain::EndAtOnce(ModMain::kExitNormal);
        case kMenuHide:
          ShowWindow(hwnd, SW_HIDE);
          break;
        default:
          break;
      }
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kFlashTimer);
      if (host->model.icon_added) tray::RemoveIcon(hwnd, kMinimiseIconId);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool Register() {
  return RegisterWindowClassOnce(kClassName, WindowProc, art::ProgramIcon(false), nullptr);
}

}  // namespace

TrayGate& Gate() {
  static TrayGate gate;
  return gate;
}

HWND MinimizeToTray() {
  Gate().open = true;
  ProgramState().main_window_shown = false;
  MainWindowPort& main = ModMain::MainWindow();
  main.Hide();
  if (!Register()) return nullptr;

  auto host = std::make_unique<Host>();
  HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, kExecutableName, WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) return nullptr;
  host->hwnd = hwnd;
  Host& h = *host;
  Hosts()[hwnd] = std::move(host);

  // The host's load: hidden, flashing, the executable name as its tip, its
  // icon added through the gate.
  ShowWindow(hwnd, SW_HIDE);
  SetTimer(hwnd, kFlashTimer, kTrayFlashIntervalMs, nullptr);
  if (h.model.Load(Gate()))
    h.model.icon_added = tray::AddIcon(hwnd, kMinimiseIconId, art::FlashIcon(h.model.picture),
                                       h.model.tip);
  h.served = main.Handle();
  Gate().open = false;
  return hwnd;
}

void ServedWindowUnloaded() {
  std::map<HWND, std::unique_ptr<Host>> hosts = std::move(Hosts());
  Hosts().clear();
  for (auto& [hwnd, host] : hosts) {
    Hosts()[hwnd] = std::move(host);  // kept for WM_DESTROY's icon removal
    DestroyWindow(hwnd);
    Hosts().erase(hwnd);
  }
}

size_t HostCount() { return Hosts().size(); }

std::string LastEvent(HWND host) {
  Host* h = Find(host);
  return h ? h->model.last_event : std::string();
}

}  // namespace karvo::sys_tray
