// Change notifications polled without waiting, so a timer can skip work
// over things that did not change: a folder (names, sizes, attributes,
// write times of what it holds) or a registry key (its values and
// subkeys).
//
// Changed() is true once after each change, and every time when the
// notification could not be set up (then the caller simply looks each
// time, as it would without the signal). The signal is armed again before
// Changed() returns true, so a change made while the caller reads is seen
// at the next call.
#pragma once

#include <windows.h>

#include <string>

#include "winapi/unique_handle.h"

namespace karvo::win {

class FolderChangeSignal {
 public:
  FolderChangeSignal(const std::string& folder, bool subtree);
  ~FolderChangeSignal();
  FolderChangeSignal(const FolderChangeSignal&) = delete;
  FolderChangeSignal& operator=(const FolderChangeSignal&) = delete;

  bool Changed();
  bool Armed() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

class RegistryChangeSignal {
 public:
  RegistryChangeSignal(HKEY root, const std::string& key, bool subtree);
  ~RegistryChangeSignal();
  RegistryChangeSignal(const RegistryChangeSignal&) = delete;
  RegistryChangeSignal& operator=(const RegistryChangeSignal&) = delete;

  bool Changed();
  bool Armed() const { return armed_; }

 private:
  bool Arm();

  HKEY key_ = nullptr;
  bool subtree_ = false;
  UniqueHandle event_;
  bool armed_ = false;
};

}  // namespace karvo::win
