/*
 * Reports whether a registry key or a folder may have changed, by polling notification handles
 * with a zero timeout. KeyWatch keeps a manual-reset event that RegNotifyChangeKeyValue sets; each
 * report resets the event, reopens the key and arms the next notification. FolderWatch creates its
 * change handle lazily and rearms it with FindNextChangeNotification before reporting.
 * NoneSignalled lets a caller test every watch's handle in one wait and then pass `quiet`.
 */
#include "winapi/change_watch.h"

#include <utility>

#include "winapi/wide_text.h"

namespace karvo::win {

KeyWatch::KeyWatch(HKEY root, std::wstring path, REGSAM view)
    : root_(root),
      path_(std::move(path)),
      view_(view),
      event_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

bool KeyWatch::Changed(bool quiet) {
  // With no event there is nothing to wait on, so every call reports a change.
  if (!event_) return true;
  // The caller's combined wait already found this event unsignalled.
  if (quiet && key_.Valid()) return false;
  if (WaitForSingleObject(event_.Get(), 0) != WAIT_OBJECT_0) return false;
  // Reset before arming, so a notification that fires after this point is kept for the next call.
  ResetEvent(event_.Get());
  key_.Reset();
  // The key, or failing it the closest parent that opens.
  std::wstring path = path_;
  for (;;) {
    if (RegOpenKeyExW(root_, path.c_str(), 0, KEY_NOTIFY | view_, key_.Receive()) ==
        ERROR_SUCCESS)
      break;
    key_.Reset();
    // For example, "A\B\C" that fails is tried as "A\B", then "A"; with no backslash left the loop
    // ends and key_ stays invalid.
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) break;
    path.resize(slash);
  }
  // Asynchronous and over the whole subtree, so the call returns at once and the event fires
  // later.
  if (!key_.Valid() ||
      RegNotifyChangeKeyValue(key_.Get(), TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                              event_.Get(), TRUE) != ERROR_SUCCESS) {
    SetEvent(event_.Get());  // no notification: read again next time
  }
  return true;
}

void FolderWatch::ChangeHandle::Reset(HANDLE h) {
  // FindFirstChangeNotification fails with INVALID_HANDLE_VALUE, so both it and null mean that no
  // handle is open.
  if (h_ != INVALID_HANDLE_VALUE && h_ != nullptr) FindCloseChangeNotification(h_);
  h_ = h;
}

bool FolderWatch::Changed(const std::string& folder, bool quiet) {
  // The old folder's watch is dropped; the null handle then leads to a new watch and a report of
  // change.
  if (folder != folder_) {
    handle_.Reset();
    folder_ = folder;
  }
  HANDLE handle = handle_.Get();
  // The dirty report also consumes a pending signal by rearming; if rearming fails, the handle is
  // dropped and rebuilt on the next call.
  if (dirty_) {
    dirty_ = false;
    if (handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 &&
        !FindNextChangeNotification(handle))
      handle_.Reset();
    return true;
  }
  if (quiet && handle) return false;
  if (!handle) {
    // On failure INVALID_HANDLE_VALUE is stored, Get() gives null, and each later call tries again
    // and reports a change.
    handle_.Reset(FindFirstChangeNotificationW(
        WidePath(folder).c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
            FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE));
    return true;  // nothing seen before the watch began
  }
  if (WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) return false;
  if (!FindNextChangeNotification(handle)) handle_.Reset();
  return true;
}

bool NoneSignalled(const std::vector<HANDLE>& handles) {
  std::vector<HANDLE> waited;
  for (HANDLE h : handles)
    if (h) waited.push_back(h);
  // An empty list or one of more than MAXIMUM_WAIT_OBJECTS gives false, and so does WAIT_FAILED;
  // the caller then checks each watch itself.
  return !waited.empty() && waited.size() <= MAXIMUM_WAIT_OBJECTS &&
         WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, 0) ==
             WAIT_TIMEOUT;
}

}  // namespace karvo::win
