/*
 * Decodes an icon resource's DIB into top-down pixel and mask arrays. The DIB is a
 * BITMAPINFOHEADER, an optional palette, the colour rows, then the 1-bit AND mask. DecodeIconImage
 * checks the header size, dimensions, compression, bit depth and palette count. It also checks
 * that the palette and colour rows fit in the bytes before reading any pixel. Mask bytes are
 * tested one at a time. Le32 and Le16 read little-endian fields, and Stride rounds rows up to
 * 4-byte words.
 */
#include "detect/icon_image.h"

#include <array>
#include <cstddef>

namespace karvo {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kMaxPaletteEntries = 256;

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Row length of a DIB: whole 32-bit words.
size_t Stride(int width, int bits) {
  // Example: width 3 at 24 bits is 72 bits, rounded up to 3 words, so 12 bytes (9 of colour, 3 of
  // padding). Width 16 at 4 bits gives 8 bytes.
  return ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
}

// Widens 5 bits to 8 by repeating the top bits: 31 gives 255, 16 gives 132, 0 gives 0.
uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

}  // namespace

bool IsPngIconImage(std::span<const uint8_t> bytes) {
  static constexpr std::array<uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() < kPng.size()) return false;
  for (size_t i = 0; i < kPng.size(); ++i) {
    if (bytes[i] != kPng[i]) return false;
  }
  return true;
}

std::optional<IconImage> DecodeIconImage(std::span<const uint8_t> bytes) {
  if (bytes.size() < kInfoHeaderSize || IsPngIconImage(bytes)) return std::nullopt;
  const uint32_t header_size = Le32(bytes, 0);
  // A header longer than 40 bytes is accepted; the palette simply starts after it.
  if (header_size < kInfoHeaderSize || header_size > bytes.size()) return std::nullopt;
  const auto width = static_cast<int32_t>(Le32(bytes, 4));
  const auto both_heights = static_cast<int32_t>(Le32(bytes, 8));
  const uint16_t bits = Le16(bytes, 14);
  const uint32_t compression = Le32(bytes, 16);
  const uint32_t colours_used = Le32(bytes, 32);
  // The height covers the colour image and the mask; a negative height
  // (top-down) is not an icon layout.
  const int32_t height = both_heights / 2;
  if (width < 1 || width > kMaxIconSide || height < 1 || height > kMaxIconSide) {
    return std::nullopt;
  }
  if (compression != kBiRgb) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return std::nullopt;
  }
  if (colours_used > kMaxPaletteEntries) return std::nullopt;
  uint32_t palette_entries = colours_used;
  // With colours_used 0, 4 bits gets 16 entries. At 16, 24 or 32 bits a non-zero colours_used is
  // still skipped over as palette.
  if (bits <= 8 && palette_entries == 0) palette_entries = 1u << bits;

  const size_t palette_at = header_size;
  const size_t pixels_at = palette_at + size_t{palette_entries} * 4;
  const size_t stride = Stride(width, bits);
  const size_t colour_size = stride * static_cast<size_t>(height);
  // The size is compared against the bytes left rather than adding, so large values cannot wrap.
  // Example: 32 by 32 at 4 bits puts pixels at 104, colour 512 bytes, and the mask at 616.
  if (pixels_at > bytes.size() || colour_size > bytes.size() - pixels_at) return std::nullopt;
  const size_t mask_at = pixels_at + colour_size;
  const size_t mask_stride = Stride(width, 1);

  IconImage image;
  image.width = width;
  image.height = height;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  image.pixels.resize(count);
  image.mask.resize(count);

  // Indices beyond the palette keep the default pixel: black with alpha 0.
  auto palette = [&](unsigned index) {
    IconPixel p;
    if (index < palette_entries) {
      const size_t at = palette_at + size_t{index} * 4;
      p.b = bytes[at];
      p.g = bytes[at + 1];
      p.r = bytes[at + 2];
    }
    return p;
  };

  for (int y = 0; y < height; ++y) {
    // DIB rows are stored bottom-up.
    const size_t row = static_cast<size_t>(height - 1 - y);
    const size_t line = pixels_at + row * stride;
    const size_t mask_line = mask_at + row * mask_stride;
    for (int x = 0; x < width; ++x) {
      const auto ux = static_cast<size_t>(x);
      IconPixel p;
      switch (bits) {
        case 1:
          // The most significant bit is the leftmost pixel: x = 9 reads byte 1, shift 6.
          p = palette((bytes[line + ux / 8] >> (7 - ux % 8)) & 1);
          break;
        case 4:
          // The high nibble holds the even, left pixel.
          p = palette((bytes[line + ux / 2] >> (ux % 2 == 0 ? 4 : 0)) & 0xF);
          break;
        case 8:
          p = palette(bytes[line + ux]);
          break;
        case 16: {
          // 5-5-5 layout; bit 15 is ignored.
          const unsigned v = Le16(bytes, line + ux * 2);
          p.r = Expand5((v >> 10) & 31);
          p.g = Expand5((v >> 5) & 31);
          p.b = Expand5(v & 31);
          break;
        }
        case 24:
          p.b = bytes[line + ux * 3];
          p.g = bytes[line + ux * 3 + 1];
          p.r = bytes[line + ux * 3 + 2];
          break;
        default:  // 32
          p.b = bytes[line + ux * 4];
          p.g = bytes[line + ux * 4 + 1];
          p.r = bytes[line + ux * 4 + 2];
          p.a = bytes[line + ux * 4 + 3];
          // A 32-bit image whose alpha bytes are all zero keeps has_alpha false and is drawn by
          // its mask instead.
          if (p.a != 0) image.has_alpha = true;
          break;
      }
      const size_t index = static_cast<size_t>(y) * static_cast<size_t>(width) + ux;
      image.pixels[index] = p;
      const size_t mask_byte = mask_line + ux / 8;
      // Mask bits past the end keep the 0 from resize, meaning opaque.
      if (mask_byte < bytes.size()) {
        image.mask[index] = static_cast<uint8_t>((bytes[mask_byte] >> (7 - ux % 8)) & 1);
      }
    }
  }
  return image;
}

}  // namespace karvo
