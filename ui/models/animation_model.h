// A decorative animation of a window: the program only plays, stops,
// rewinds, shows and hides it; the window draws the frames.
#pragma once

namespace karvo {

struct AnimationModel {
  bool visible = false;
  bool playing = false;
  int rewinds = 0;  // grows at every rewind; the view restarts its frames

  void Play() { playing = true; }
  void Stop() { playing = false; }
  void Rewind() { ++rewinds; }
  void Show() { visible = true; }
  void Hide() { visible = false; }
};

}  // namespace karvo
