// Icon images as stored in RT_ICON resources (and .ico files): a DIB whose
// height counts the colour (XOR) image and the 1-bit AND mask together.
//
// API:
//   DecodeIconImage(bytes)   the image's pixels and mask, or nothing
//   IsPngIconImage(bytes)    the image is PNG-compressed
//
// Decoded: BI_RGB images of 1, 4 and 8 bits with a palette, 16 bits (5-5-5),
// 24 and 32 bits (32 bits with alpha when any alpha byte is non-zero), up to
// 256 by 256 pixels. Not decoded (nothing is returned): PNG-compressed images
// (the systems this program targets cannot draw them either), BI_BITFIELDS
// and other compressions, OS/2 core headers, top-down images, and images
// whose colour data is cut short. A mask cut short counts its missing bits
// as 0 (opaque). Palette indices beyond the palette give black.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace karvo {

struct IconPixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct IconImage {
  int width = 0;
  int height = 0;
  bool has_alpha = false;         // draw by alpha instead of by mask
  std::vector<IconPixel> pixels;  // rows top to bottom
  std::vector<uint8_t> mask;      // 1 = transparent (AND bit set), top to bottom

  const IconPixel& PixelAt(int x, int y) const { return pixels[Index(x, y)]; }
  bool MaskAt(int x, int y) const { return mask[Index(x, y)] != 0; }

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
};

inline constexpr int kMaxIconSide = 256;

bool IsPngIconImage(std::span<const uint8_t> bytes);
std::optional<IconImage> DecodeIconImage(std::span<const uint8_t> bytes);

}  // namespace karvo
