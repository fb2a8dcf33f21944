// The program's notification-area icons: every icon it adds, so they come
// back after Explorer restarts ("TaskbarCreated") and go before the process
// ends (no dead icon stays in the notification area).
//
// The records are the Unicode NOTIFYICONDATA in its first size (152 bytes
// in a 32-bit process), which every Windows from XP on takes, so a tip
// shows in any script; flags message, icon and tip; callback
// kTrayCallbackMessage. A tip longer than the record's 63 characters is
// cut there (never inside a character).
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace karvo {

inline constexpr UINT kShieldIconId = 100;
inline constexpr UINT kQuarantineIconId = 101;

class TrayIcons {
 public:
  TrayIcons() = default;
  TrayIcons(const TrayIcons&) = delete;
  TrayIcons& operator=(const TrayIcons&) = delete;

  // Adds, changes or removes one icon; true when the shell took the request.
  bool AddIcon(HWND owner, UINT id, HICON icon, const std::string& tip);
  bool ModifyIcon(HWND owner, UINT id, HICON icon, const std::string& tip);
  bool RemoveIcon(HWND owner, UINT id);

  // After Explorer restarts the icons are added again.
  static UINT TaskbarCreatedMessage();
  void AddAgainAfterTaskbarRestart();
  // Removes every icon added.
  void RemoveAllIcons();

 private:
  struct IconKey {
    HWND owner;
    UINT id;
    bool operator<(const IconKey& o) const {
      return owner != o.owner ? owner < o.owner : id < o.id;
    }
  };
  struct IconRecord {
    HICON icon;
    std::string tip;
  };
  // Icons the shell has taken.
  std::map<IconKey, IconRecord> added_;
};

}  // namespace karvo
