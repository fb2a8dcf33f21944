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

#include "shell/app/shell_ports.h"
#include "shell/models/tray_model.h"
#include "ui/window.h"

namespace karvo {

class FrmSysTray : public ui::Window {
 public:
  static constexpr char kClassName[] = "FrmSysTray";
  static constexpr int kMenuOpen = 401;
  static constexpr int kMenuAbout = 402;
  static constexpr int kMenuExit = 403;
  static constexpr int kMenuHide = 404;

  ~FrmSysTray() { Destroy(); }

  // The host's load: hidden, flashing, the executable name as its tip, its
  // icon added through the gate; it serves `served`.
  bool Load(TrayGate& gate, HWND served);

  const TrayHostModel& model() const { return model_; }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  void ShowMenu();
  void Restore();

  TrayHostModel model_;
  HWND served_ = nullptr;
};

// The tray hosts of the program and their add gate.
class TrayHosts {
 public:
  TrayGate& gate() { return gate_; }

  // The main window's "MIN": hides the main window and creates a new host,
  // which adds its icon. Returns the host's window.
  HWND MinimizeToTray(MainWindowPort& main);

  // The served window unloads: every host removes its icon and unloads.
  void ServedWindowUnloaded();

  size_t count() const { return hosts_.size(); }
  // The last tray event a host raised ("LBUTTONDBLCLK", "OTHER....: 600").
  std::string LastEvent(HWND host) const;

 private:
  TrayGate gate_;
  std::vector<std::unique_ptr<FrmSysTray>> hosts_;
};

}  // namespace karvo
