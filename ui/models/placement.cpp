/*
 * Computes the work area and window corners in pixels, and converts between twips and pixels with
 * a fallback of 15 twips per pixel when a value is not positive.
 */
#include "ui/models/placement.h"

namespace karvo {

Rect WorkArea(const Rect& desktop, const std::optional<Rect>& taskbar) {
  Rect area = desktop;
  if (!taskbar) return area;
  const Rect& bar = *taskbar;
  // Example: a 1024x40 bar with its top at 728 takes 40 pixels off the bottom.
  if (bar.Width() > bar.Height()) {
    if (bar.top > 0)
      area.bottom -= bar.Height();
    else
      area.top += bar.Height();
  } else {
    if (bar.left > 0)
      area.right -= bar.Width();
    else
      area.left += bar.Width();
  }
  return area;
}

Point CentreIn(const Rect& area, int width, int height) {
  return {area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 2};
}

Point BottomRightIn(const Rect& area, int width, int height) {
  return {area.right - width, area.bottom - height};
}

int TwipsPerPixel(int dots_per_inch) {
  if (dots_per_inch <= 0) return 15;
  // 96 dpi gives 15 and 120 dpi gives 12. Above 1440 dpi the division gives 0, which becomes 1.
  int tpp = 1440 / dots_per_inch;
  return tpp > 0 ? tpp : 1;
}

int TwipsToPixels(int twips, int twips_per_pixel) {
  if (twips_per_pixel <= 0) twips_per_pixel = 15;
  // Rounded to the nearest pixel, halves away from zero.
  const int half = twips_per_pixel / 2;
  // At 15 twips per pixel (half = 7), 22 twips gives 29/15 = 1 pixel, and -22 gives -1.
  return twips >= 0 ? (twips + half) / twips_per_pixel : -((-twips + half) / twips_per_pixel);
}

int PixelsToTwips(int pixels, int twips_per_pixel) {
  return pixels * (twips_per_pixel > 0 ? twips_per_pixel : 15);
}

}  // namespace karvo
