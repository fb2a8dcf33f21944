/*
 * Implements the polled signals: the folder signal uses a find-change-notification handle, and the
 * registry signal uses an auto-reset event set by RegNotifyChangeKeyValue. Changed waits with a
 * zero timeout. On a signalled handle it re-arms before returning true; while disarmed it returns
 * true every time.
 */
#include "winapi/change_signal.h"

#include "winapi/wide_text.h"

namespace karvo::win {

namespace {

constexpr DWORD kFolderChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                 FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                                 FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr DWORD kKeyChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;

}  // namespace

FolderChangeSignal::FolderChangeSignal(const std::string& folder, bool subtree) {
  // An empty name leaves the handle invalid, the same state a failed FindFirstChangeNotificationW
  // returns, so Changed always answers true.
  if (folder.empty()) return;
  handle_ = FindFirstChangeNotificationW(Wide(folder).c_str(), subtree ? TRUE : FALSE, kFolderChanges);
}

FolderChangeSignal::~FolderChangeSignal() {
  if (Armed()) FindCloseChangeNotification(handle_);
}

bool FolderChangeSignal::Changed() {
  if (!Armed()) return true;
  if (WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0) return false;
  if (!FindNextChangeNotification(handle_)) {
    // The folder went away (a drive removed): look every time from now on.
    FindCloseChangeNotification(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  return true;
}

RegistryChangeSignal::RegistryChangeSignal(HKEY root, const std::string& key, bool subtree)
    : subtree_(subtree), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  if (!event_ ||
      RegOpenKeyExW(root, Wide(key).c_str(), 0, KEY_NOTIFY, &key_) != ERROR_SUCCESS) {
    // A failed event or open leaves key_ null and armed_ false, so Changed answers true every
    // time.
    key_ = nullptr;
    return;
  }
  armed_ = Arm();
}

RegistryChangeSignal::~RegistryChangeSignal() {
  if (key_) RegCloseKey(key_);
}

bool RegistryChangeSignal::Arm() {
  // The final TRUE makes the call return at once and signal event_ later. Each request fires only
  // once, so Changed calls Arm again after every change.
  return RegNotifyChangeKeyValue(key_, subtree_ ? TRUE : FALSE, kKeyChanges, event_.Get(), TRUE) ==
         ERROR_SUCCESS;
}

bool RegistryChangeSignal::Changed() {
  if (!armed_) return true;
  if (WaitForSingleObject(event_.Get(), 0) != WAIT_OBJECT_0) return false;
  armed_ = Arm();
  return true;
}

}  // namespace karvo::win
