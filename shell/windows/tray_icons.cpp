/*
 * Builds first-size NOTIFYICONDATAW records and passes them to Shell_NotifyIconW, keeping in
 * added_ the icon and tip of every (owner, id) the shell took. AddIcon and ModifyIcon record on
 * success, while RemoveIcon forgets an entry before asking the shell. The map lets
 * AddAgainAfterTaskbarRestart add every icon again and RemoveAllIcons take them all away.
 */
#include "shell/windows/tray_icons.h"

#include <shellapi.h>

#include <cstring>
#include <map>
#include <utility>

#include "shell/models/tray_model.h"
#include "winapi/wide_text.h"

namespace karvo {

namespace {

#ifndef _WIN64
// Checked only in 32-bit builds.
static_assert(NOTIFYICONDATAW_V1_SIZE == 152, "the first NOTIFYICONDATAW is 152 bytes");
#endif

NOTIFYICONDATAW Record(HWND owner, UINT id, HICON icon, const std::string& tip) {
  NOTIFYICONDATAW data;
  // Zeroing the whole record leaves the tip's end mark in place after any shorter copy.
  std::memset(&data, 0, sizeof data);
  data.cbSize = NOTIFYICONDATAW_V1_SIZE;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = icon;
  const std::wstring wide = win::Wide(tip);
  constexpr size_t kRoom = 64 - 1;  // the first record's tip field, less its end mark
  // A 70-unit tip is cut to 63; if unit 62 is a high surrogate the cut moves to 62 so the pair is
  // left out whole.
  size_t n = wide.size() < kRoom ? wide.size() : kRoom;
  // A character of two UTF-16 units is not cut in half.
  if (n < wide.size() && n > 0 && IS_HIGH_SURROGATE(wide[n - 1])) --n;
  std::memcpy(data.szTip, wide.data(), n * sizeof(wchar_t));
  return data;
}

}  // namespace

bool TrayIcons::AddIcon(HWND owner, UINT id, HICON icon, const std::string& tip) {
  if (!owner) return false;
  NOTIFYICONDATAW data = Record(owner, id, icon, tip);
  bool ok = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  // Already there (added before): the same record refreshes it.
  if (!ok && added_.count({owner, id})) ok = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  // The map changes only when the shell took the record.
  if (ok) added_[{owner, id}] = {icon, tip};
  return ok;
}

bool TrayIcons::ModifyIcon(HWND owner, UINT id, HICON icon, const std::string& tip) {
  if (!owner) return false;
  NOTIFYICONDATAW data = Record(owner, id, icon, tip);
  const bool ok = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  if (ok) added_[{owner, id}] = {icon, tip};
  return ok;
}

bool TrayIcons::RemoveIcon(HWND owner, UINT id) {
  if (!owner) return false;
  NOTIFYICONDATAW data = Record(owner, id, nullptr, std::string());
  // No flags: the owner and the identifier alone name the icon to delete.
  data.uFlags = 0;
  // The entry goes even when the shell refuses the deletion.
  added_.erase({owner, id});
  return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

UINT TrayIcons::TaskbarCreatedMessage() { return RegisterWindowMessageW(L"TaskbarCreated"); }

void TrayIcons::AddAgainAfterTaskbarRestart() {
  for (const auto& [key, record] : added_) {
    // Owners that no longer exist are skipped; the shell's answers are not checked.
    if (!IsWindow(key.owner)) continue;
    NOTIFYICONDATAW data = Record(key.owner, key.id, record.icon, record.tip);
    Shell_NotifyIconW(NIM_ADD, &data);
  }
}

void TrayIcons::RemoveAllIcons() {
  // A copy is walked because RemoveIcon erases from added_ during the loop.
  const std::map<IconKey, IconRecord> added = added_;
  for (const auto& entry : added) RemoveIcon(entry.first.owner, entry.first.id);
}

}  // namespace karvo
