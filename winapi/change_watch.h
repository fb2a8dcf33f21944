// Watches that tell a periodic step whether what it looks at may have
// changed since it last looked, and give the handle that signals the
// change, so one wait can cover many of them:
//   KeyWatch     a registry key (its values and sub-keys); a key that does
//                not exist is watched through its nearest existing parent
//                (its creation is a change there)
//   FolderWatch  a folder's own entries (names, attributes, sizes, write
//                times)
// Changed() is true once after each change, and every time while no watch
// can be set up (the caller then simply looks each time). The next
// notification is armed before Changed() returns true, so a change made
// while the caller reads is seen at the next call.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "winapi/unique_handle.h"

namespace karvo::win {

class KeyWatch {
 public:
  // `view`: KEY_WOW64_64KEY or KEY_WOW64_32KEY for a key of that registry
  // view, 0 for the process's own.
  KeyWatch(HKEY root, std::wstring path, REGSAM view = 0);
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;

  // True when the key may have changed since the last call. `quiet`: the
  // caller saw no watched handle signalled (asked of all at once), so an
  // armed watch needs no look of its own.
  bool Changed(bool quiet = false);
  // The handle that signals a change (null while none can be waited on).
  HANDLE Handle() const { return key_.Get() ? event_.Get() : nullptr; }

 private:
  HKEY root_;
  std::wstring path_;
  REGSAM view_;
  UniqueKey key_;
  UniqueHandle event_;
};

class FolderWatch {
 public:
  FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // True when `folder` may have changed since the last call (always the
  // first time, and when the folder asked for is another than before).
  bool Changed(const std::string& folder, bool quiet = false);
  // The next call says changed: work that failed is tried again.
  void MarkDirty() { dirty_ = true; }
  HANDLE Handle() const { return handle_.Get(); }

 private:
  class ChangeHandle {
   public:
    ChangeHandle() = default;
    ChangeHandle(const ChangeHandle&) = delete;
    ChangeHandle& operator=(const ChangeHandle&) = delete;
    ~ChangeHandle() { Reset(); }
    HANDLE Get() const { return h_ == INVALID_HANDLE_VALUE ? nullptr : h_; }
    void Reset(HANDLE h = INVALID_HANDLE_VALUE);

   private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
  };

  std::string folder_;
  ChangeHandle handle_;
  bool dirty_ = false;
};

// True when none of the handles (nulls skipped) is signalled: one wait for
// all, instead of one for each. False when there are none, or too many for
// one wait.
bool NoneSignalled(const std::vector<HANDLE>& handles);

}  // namespace karvo::win
