// The memory booster's window FrmMemFree ("KARVO MEMORY BOOSTER 3.0"),
// never shown: it holds the booster's 100 ms timer. What the booster does
// is shell/program/memory_booster.h.
#pragma once

#include <windows.h>

#include "ui/window.h"

namespace karvo {

class MemoryBooster;

class FrmMemFree : public ui::Window {
 public:
  explicit FrmMemFree(MemoryBooster& booster) : booster_(booster) {}
  ~FrmMemFree();

  // Creates the window and runs the booster's load (once).
  void Load();

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  MemoryBooster& booster_;
};

}  // namespace karvo
