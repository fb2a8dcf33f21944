// Scoped GDI objects: an owning handle that deletes its object, a
// selection that puts the previous object back, a device context of a
// window or the screen, and an off-screen picture copied in one piece.
#pragma once

#include <windows.h>

#include <utility>

namespace karvo::ui {

// Owns a pen, brush, font, bitmap or region; DeleteObject when it goes.
template <class Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { Reset(); }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset(Handle handle = nullptr) {
    if (handle_) DeleteObject(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

using Pen = GdiObject<HPEN>;
using Brush = GdiObject<HBRUSH>;
using Font = GdiObject<HFONT>;
using Bitmap = GdiObject<HBITMAP>;
using Region = GdiObject<HRGN>;

inline Pen SolidPen(COLORREF color, int width = 1) {
  return Pen(CreatePen(PS_SOLID, width, color));
}
inline Brush SolidBrush(COLORREF color) { return Brush(CreateSolidBrush(color)); }

// Selects an object into a device context and selects the previous one back
// at the end of the scope. Stock objects need no owner.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
  template <class Handle>
  Selection(HDC dc, const GdiObject<Handle>& object) : Selection(dc, object.Get()) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() {
    if (previous_) SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// GetDC / ReleaseDC of a window (the screen for null).
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// A memory device context compatible with another; DeleteDC at the end.
class MemoryDc {
 public:
  explicit MemoryDc(HDC compatible_with) : dc_(CreateCompatibleDC(compatible_with)) {}
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  ~MemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// A picture of `width` x `height` compatible with `target`, drawn through
// dc() and copied to the target's top-left corner by CopyTo().
class OffscreenDc {
 public:
  OffscreenDc(HDC target, int width, int height)
      : memory_(target),
        bitmap_(CreateCompatibleBitmap(target, width, height)),
        selection_(memory_.Get(), bitmap_),
        width_(width),
        height_(height) {}

  HDC dc() const { return memory_.Get(); }
  bool Valid() const { return memory_.Get() && bitmap_; }
  void CopyTo(HDC target) const {
    BitBlt(target, 0, 0, width_, height_, memory_.Get(), 0, 0, SRCCOPY);
  }

 private:
  // Destroyed in reverse: the bitmap is selected out, deleted, then the DC.
  MemoryDc memory_;
  Bitmap bitmap_;
  Selection selection_;
  int width_, height_;
};

}  // namespace karvo::ui
