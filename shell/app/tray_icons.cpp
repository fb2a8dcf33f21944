/*
 * Keeps the program's notification-area icons. Every successful add or change is recorded in a map
 * keyed by owner window and icon id, holding the icon and its tip, so the icons can be added again
 * after Explorer restarts and removed at the end. Each request is built by Record as a
 * first-version Unicode NOTIFYICONDATAW. The shield and quarantine icons are both owned by the
 * shield window's tray owner, and the shield icon's mouse messages are turned into actions here.
 */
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
#include "winapi/wide_text.h"

namespace karvo::tray {

namespace {

#ifndef _WIN64
// The size is checked only in 32-bit builds, where 152 bytes holds.
static_assert(NOTIFYICONDATAW_V1_SIZE == 152, "the first NOTIFYICONDATAW is 152 bytes");
#endif

struct IconKey {
  HWND owner;
  UINT id;
  bool operator<(const IconKey& o) const {
    // Orders keys by owner, then id, as std::map needs.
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

NOTIFYICONDATAW Record(HWND owner, UINT id, HICON icon, const std::string& tip) {
  NOTIFYICONDATAW data;
  std::memset(&data, 0, sizeof data);
  // The zeroed record also ends the tip: at most 63 units are copied, so the next unit stays 0.
  data.cbSize = NOTIFYICONDATAW_V1_SIZE;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = icon;
  const std::wstring wide = win::Wide(tip);
  constexpr size_t kRoom = 64 - 1;  // the first record's tip field, less its end mark
  // For example, a 70-unit tip gives n = 63. If unit 63 is the high half of a pair, n drops to 62,
  // so the whole pair is left out.
  size_t n = wide.size() < kRoom ? wide.size() : kRoom;
  // A character of two UTF-16 units is not cut in half.
  if (n < wide.size() && n > 0 && IS_HIGH_SURROGATE(wide[n - 1])) --n;
  std::memcpy(data.szTip, wide.data(), n * sizeof(wchar_t));
  return data;
}

}  // namespace

bool AddIcon(HWND owner, UINT id, HICON icon, const std::string& tip) {
  if (!owner) return false;
  NOTIFYICONDATAW data = Record(owner, id, icon, tip);
  bool ok = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  // Already there (added before): the same record refreshes it.
  if (!ok && Added().count({owner, id})) ok = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  if (ok) Added()[{owner, id}] = {icon, tip};
  return ok;
}

bool ModifyIcon(HWND owner, UINT id, HICON icon, const std::string& tip) {
  if (!owner) return false;
  NOTIFYICONDATAW data = Record(owner, id, icon, tip);
  const bool ok = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  if (ok) Added()[{owner, id}] = {icon, tip};
  return ok;
}

bool RemoveIcon(HWND owner, UINT id) {
  if (!owner) return false;
  NOTIFYICONDATAW data = Record(owner, id, nullptr, std::string());
  data.uFlags = 0;
  // The map entry goes even if the shell then refuses the delete.
  Added().erase({owner, id});
  return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

bool AddShieldIcon() {
  ModMain::EnsureShieldWindowLoaded();
  ShieldWindowPort& shield = ModMain::ShieldWindow();
  shield.Hide();
  ModMain::EnsureMainWindowLoaded();
  ModMain::MainWindow().Hide();
  // Falls back to the program icon when the shield window gives none.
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
  // Registered once; the same message id is returned for the rest of the process.
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

void AddAgainAfterTaskbarRestart() {
  for (const auto& [key, record] : Added()) {
    // Owners destroyed since are skipped, but their map entries stay.
    if (!IsWindow(key.owner)) continue;
    NOTIFYICONDATAW data = Record(key.owner, key.id, record.icon, record.tip);
    Shell_NotifyIconW(NIM_ADD, &data);
  }
}

void RemoveAllIcons() {
  // Iterates over a copy because RemoveIcon erases from the map.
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
  // Reached only for values outside the listed actions.
  return false;
}

}  // namespace karvo::tray
