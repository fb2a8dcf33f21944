// Window placement in the work area: the desktop less the taskbar.
#pragma once

#include <optional>

namespace karvo {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The desktop's client rectangle less the taskbar: a taskbar wider than
// high takes its height off the bottom (when its top is above 0) or off the
// top; otherwise its width off the right (when its left is above 0) or off
// the left. No taskbar: the whole desktop.
Rect WorkArea(const Rect& desktop, const std::optional<Rect>& taskbar);

// Top-left corner that centres a window of the given size in the area.
Point CentreIn(const Rect& area, int width, int height);

// Top-left corner that puts the window in the area's bottom-right corner.
Point BottomRightIn(const Rect& area, int width, int height);

// Twips and pixels: 1440 twips to the inch; 15 twips per pixel at 96 dpi.
int TwipsPerPixel(int dots_per_inch);
int TwipsToPixels(int twips, int twips_per_pixel);
int PixelsToTwips(int pixels, int twips_per_pixel);

}  // namespace karvo
