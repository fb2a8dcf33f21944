// The picture the icon test draws on and the file it saves: 25 by 17
// pixels, white, with the icon drawn at its top-left corner the way the
// system draws icons, saved as a 24-bit bottom-up BMP.
//
// API:
//   IconPicture                       the picture (white when made)
//   DrawIconImage(image, side, pic)   draws an icon scaled to side x side
//   EncodeBmp(pic)                    the picture's BMP file bytes
//
// Drawing: an image with alpha is blended over the background by its alpha;
// any other image is drawn through its masks, background AND mask, then XOR
// colour (so a set mask bit over a black pixel leaves the background, over a
// coloured one inverts it). An image of another size than `side` is scaled
// by nearest neighbour, as the system stretches an icon it has no image of
// the asked size for. What falls outside the picture is cut off.
#pragma once

#include <cstdint>
#include <vector>

#include "detect/icon_image.h"

namespace karvo {

struct IconPicture {
  static constexpr int kWidth = 25;  // 375 by 255 twips at 15 twips a pixel
  static constexpr int kHeight = 17;

  // Red, green, blue per pixel, rows top to bottom.
  std::vector<uint8_t> rgb = std::vector<uint8_t>(kWidth * kHeight * 3, 0xFF);

  uint8_t* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * kWidth + x) * 3]; }
  const uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
  }
};

void DrawIconImage(const IconImage& image, int side, IconPicture& picture);

std::vector<uint8_t> EncodeBmp(const IconPicture& picture);

}  // namespace karvo
