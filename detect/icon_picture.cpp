/*
 * Draws a decoded icon onto an IconPicture canvas and encodes the canvas as a 24-bit BMP.
 * DrawIconImage samples by nearest neighbour, mapping `side` cells onto the image. It combines
 * each pixel with what `picture` already holds: by alpha blend, or by the AND mask then an XOR
 * with the colour. Cells from At are used as red, green, blue. EncodeBmp writes both headers, then
 * the rows bottom-up in blue-green-red order, each padded to whole 32-bit words.
 */
#include "detect/icon_picture.h"

#include <algorithm>

namespace karvo {
namespace {

uint8_t Blend(uint8_t source, uint8_t background, unsigned alpha) {
  // The +127 rounds to nearest. Example: source 200, background 100, alpha 128 gives 38427 / 255 =
  // 150. Alpha 255 yields the source, 0 the background.
  return static_cast<uint8_t>((source * alpha + background * (255 - alpha) + 127) / 255);
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

void DrawIconImage(const IconImage& image, int side, IconPicture& picture) {
  if (image.width < 1 || image.height < 1 || side < 1) return;
  // Only the top-left min(side, canvas) cells are drawn; the rest of the canvas is left as it was.
  const int w = std::min(side, IconPicture::kWidth);
  const int h = std::min(side, IconPicture::kHeight);
  for (int y = 0; y < h; ++y) {
    // Example: side 16 on a 32-pixel image reads every second row (y 5 reads 10); side 32 on a
    // 16-pixel image reads each row twice.
    const int sy = static_cast<int>(static_cast<int64_t>(y) * image.height / side);
    for (int x = 0; x < w; ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * image.width / side);
      const IconPixel& p = image.PixelAt(sx, sy);
      uint8_t* d = picture.At(x, y);
      if (image.has_alpha) {
        d[0] = Blend(p.r, d[0], p.a);
        d[1] = Blend(p.g, d[1], p.a);
        d[2] = Blend(p.b, d[2], p.a);
      } else {
        // A set mask bit keeps the background before the XOR. A clear bit zeroes it, so the colour
        // replaces it.
        const uint8_t keep = image.MaskAt(sx, sy) ? 0xFF : 0x00;
        d[0] = static_cast<uint8_t>((d[0] & keep) ^ p.r);
        d[1] = static_cast<uint8_t>((d[1] & keep) ^ p.g);
        d[2] = static_cast<uint8_t>((d[2] & keep) ^ p.b);
      }
    }
  }
}

std::vector<uint8_t> EncodeBmp(const IconPicture& picture) {
  constexpr uint32_t kHeaders = 14 + 40;
  constexpr uint32_t kStride = ((IconPicture::kWidth * 24 + 31) / 32) * 4;
  constexpr uint32_t kImageSize = kStride * IconPicture::kHeight;
  std::vector<uint8_t> out;
  out.reserve(kHeaders + kImageSize);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  // File size, two reserved words, then the offset of the pixel data right after both headers.
  Put32(out, kHeaders + kImageSize);
  Put32(out, 0);
  Put32(out, kHeaders);
  // BITMAPINFOHEADER: no resolution, no palette.
  Put32(out, 40);
  Put32(out, IconPicture::kWidth);
  // A positive height marks bottom-up rows, matching the loop below.
  Put32(out, IconPicture::kHeight);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, kImageSize);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = IconPicture::kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < IconPicture::kWidth; ++x) {
      const uint8_t* p = picture.At(x, y);
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
    // Pads each row from its 3 * kWidth colour bytes up to kStride.
    for (uint32_t pad = IconPicture::kWidth * 3; pad < kStride; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace karvo
