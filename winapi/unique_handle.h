// RAII owners for Win32 handles, so every early return closes what it opened.
#pragma once

#include <windows.h>

#include <utility>

namespace karvo::win {

// Owns a kernel handle closed with CloseHandle. Both NULL and
// INVALID_HANDLE_VALUE count as "no handle" (APIs disagree on which they
// return for failure).
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.h_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return Valid(); }
  HANDLE Release() { return std::exchange(h_, nullptr); }
  void Reset(HANDLE h = nullptr) {
    if (Valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// Owns a FindFirstFile search handle.
class UniqueFind {
 public:
  explicit UniqueFind(HANDLE h) : h_(h) {}
  UniqueFind(const UniqueFind&) = delete;
  UniqueFind& operator=(const UniqueFind&) = delete;
  ~UniqueFind() {
    if (Valid()) FindClose(h_);
  }
  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

 private:
  HANDLE h_;
};

// Owns an open registry key.
class UniqueKey {
 public:
  UniqueKey() = default;
  explicit UniqueKey(HKEY k) : k_(k) {}
  UniqueKey(UniqueKey&& other) noexcept : k_(std::exchange(other.k_, nullptr)) {}
  UniqueKey(const UniqueKey&) = delete;
  UniqueKey& operator=(const UniqueKey&) = delete;
  ~UniqueKey() {
    if (k_ != nullptr) RegCloseKey(k_);
  }
  HKEY Get() const { return k_; }
  HKEY* Receive() { return &k_; }  // for Reg*Key out-parameters; must be empty
  bool Valid() const { return k_ != nullptr; }
  void Reset(HKEY k = nullptr) {
    if (k_ != nullptr) RegCloseKey(k_);
    k_ = k;
  }

 private:
  HKEY k_ = nullptr;
};

}  // namespace karvo::win
