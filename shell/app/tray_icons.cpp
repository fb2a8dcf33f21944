#include "shell/app/tray_icons.h"

#include <shellapi.h>

#include <cstring>
#include <map>
#include <utility>

#include "shell/app/mod_main.h"
#include "shell/app/shell_windows.h"
#include "shell/models/program_state.h"
#include "shell/models/tray_model.h"
#include "ui/art.h"

namespace karvo::tray {

namespace {

#ifndef _WIN64
static_assert(NOTIFYICONDATAA_V1_SIZE == 88, "the first NOTIFYICONDATAA is 88 bytes");
#endif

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

// Icons the shell has taken, to add them again after Explorer restarts and
// to remove them at the end.
std::map<IconKey, IconRecord>& Added() {
  static std::map<IconKey, IconRecord> added;
  return added;
}

NOTIFYICONDATAA Record(HWND owner, UINT id, HICON icon, const std::string& tip) {
  NOTIFYICONDATAA data;
  std::memset(&data, 0, sizeof data);
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = icon;
  const size_t n = tip.size() < sizeof data.szTip - 1 ? tip.size() : sizeof data.szTip - 1;
  std::memcpy(data.szTip, tip.data(), n);
  return data;
}

}  // namespace

bool AddIcon(HWND owner, UINT id, HICON icon, const std::string& tip) {
  if (!owner) return false;
  NOTIFYICONDATAA data = Record(owner, id, icon, tip);
  bool ok = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
  // Already there (added before): the same record refreshes it.
  if (!ok && Added().count({owner, id})) ok = Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
  if (ok) Added()[{owner, id}] = {icon, tip};
  return ok;
}

bool ModifyIcon(HWND owner, UINT id, HICON icon, const std::string& tip) {
  if (!owner) return false;
  NOTIFYICONDATAA data = Record(owner, id, icon, tip);
  const bool ok = Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
  if (ok) Added()[{owner, id}] = {icon, tip};
  return ok;
}

bool RemoveIcon(HWND owner, UINT id) {
  if (!owner) return false;
  NOTIFYICONDATAA data = Record(owner, id, nullptr, std::string());
  data.uFlags = 0;
  Added().erase({owner, id});
  return Shell_NotifyIconA(NIM_DELETE, &data) != FALSE;
}

bool AddShieldIcon() {
  ModMain::EnsureShieldWindowLoaded();
  ShieldWindowPort& shield = ModMain::ShieldWindow();
  shield.Hide();
  ModMain::EnsureMainWindowLoaded();
  ModMain::MainWindow().Hide();
  return AddIcon(shield.TrayOwner(), kShieldIconId,
                 shield.Icon() ? shield.Icon() : art::ProgramIcon(), kShieldIconTip);
}

bool RemoveShieldIcon() { return RemoveIcon(ModMain::ShieldWindow().TrayOwner(), kShieldIconId); }

bool AddQuarantineIcon(HWND quarantine_window) {
  if (quarantine_window) ShowWindow(quarantine_window, SW_HIDE);
  return AddIcon(ModMain::ShieldWindow().TrayOwner(), kQuarantineIconId, art::QuarantineIcon(),
                 kQuarantineIconTip);
}

bool RemoveQuarantineIcon() {
  return RemoveIcon(ModMain::ShieldWindow().TrayOwner(), kQuarantineIconId);
}

UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageA("TaskbarCreated");
  return message;
}

void AddAgainAfterTaskbarRestart() {
  for (const auto& [key, record] : Added()) {
    if (!IsWindow(key.owner)) continue;
    NOTIFYICONDATAA data = Record(key.owner, key.id, record.icon, record.tip);
    Shell_NotifyIconA(NIM_ADD, &data);
  }
}

void RemoveAllIcons() {
  const std::map<IconKey, IconRecord> added = Added();
  for (const auto& entry : added) RemoveIcon(entry.first.owner, entry.first.id);
}

bool HandleShieldTrayMessage(UINT mouse_message) {
  // Every message, mouse movement included, brings the animated popup up
  // again with its animation restarted.
  if (ProgramState().shield_loaded) TheShellWindows().progress.Show(/*restart=*/true);
  switch (ShieldTrayActionFor(mouse_message)) {
    case ShieldTrayAction::kShowMainWindow:
      ModMain::ShowMainWindow();
      return false;
    case ShieldTrayAction::kShowMenu:
      return true;
    case ShieldTrayAction::kNone:
      return false;
  }
  return false;
}

}  // namespace karvo::tray
