// FrmSysTray: the hidden tray host that "MIN" creates. Each host adds its
// own minimise icon (through the add gate), flashes it every second, opens
// the main window on a left double click and shows its menu on a right
// click. Hosts live until the main window unloads.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <functional>

#include "shell/models/tray_model.h"
#include "shell/windows/tray_icons.h"
#include "ui/window.h"

namespace karvo {

// What a tray host's menu and double click do in the program.
struct TrayHostActions {
  std::function<void()> open_main_window;  // "Open" and the double click
  std::function<void()> show_about;
  std::function<void()> exit_at_once;  // "&Exit"
};

class FrmSysTray : public ui::Window {
 public:
  static constexpr char kClassName[] = "FrmSysTray";
  static constexpr int kMenuOpen = 401;
  static constexpr int kMenuAbout = 402;
  static constexpr int kMenuExit = 403;
  static constexpr int kMenuHide = 404;

  FrmSysTray(TrayIcons& icons, const TrayHostActions& actions) : icons_(icons), actions_(actions) {}
  ~FrmSysTray() { Destroy(); }

  // The host's load: hidden, flashing, the executable name as its tip, its
  // icon added through the gate; it serves `served`.
  bool Load(TrayGate& gate, HWND served);

  const TrayHostModel& model() const { return model_; }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  void ShowMenu();
  void Restore();

  TrayIcons& icons_;
  const TrayHostActions& actions_;
  TrayHostModel model_;
  HWND served_ = nullptr;
};

// The tray hosts of the program and their add gate.
class TrayHosts {
 public:
  TrayHosts(TrayIcons& icons, TrayHostActions actions)
      : icons_(icons), actions_(std::move(actions)) {}

  TrayGate& gate() { return gate_; }

  // The main window's "MIN" (the main window already hidden): a new host,
  // serving `main_window`, adds its icon. Returns the host's window.
  HWND MinimizeToTray(HWND main_window);

  // The served window unloads: every host removes its icon and unloads.
  void ServedWindowUnloaded();

  size_t count() const { return hosts_.size(); }
  // The last tray event a host raised ("LBUTTONDBLCLK", "OTHER....: 600").
  std::string LastEvent(HWND host) const;

 private:
  TrayIcons& icons_;
  TrayHostActions actions_;
  TrayGate gate_;
  std::vector<std::unique_ptr<FrmSysTray>> hosts_;
};

}  // namespace karvo
