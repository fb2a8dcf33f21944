/*
 * Keeps a hidden tool window that exists only to carry the memory booster's 100 ms timer. Load
 * makes the window once and gives the booster closures to start and stop that timer. Each WM_TIMER
 * for it calls the booster's Tick.
 */
#include "shell/windows/memory_booster_window.h"

#include "shell/program/memory_booster.h"
#include "ui/art.h"

namespace karvo {
namespace {
constexpr UINT_PTR kBoosterTimer = 1;
constexpr UINT kBoosterIntervalMs = 100;
}  // namespace

FrmMemFree::~FrmMemFree() { Destroy(); }

void FrmMemFree::Load() {
  // An existing window means the booster's load has already run.
  if (hwnd()) return;
  const ui::WindowClass cls = ui::ClassOf<FrmMemFree>("KARVO_FrmMemFree", art::ProgramIcon(false));
  if (!Create(cls, {.caption = "KARVO MEMORY BOOSTER 3.0",
                    .style = WS_POPUP,
                    .ex_style = WS_EX_TOOLWINDOW,
                    .bounds = {0, 0, 10, 10}}))
    return;
  // The booster decides when the timer runs, and StartTimer's result is returned to it.
  booster_.Load([this] { return StartTimer(kBoosterTimer, kBoosterIntervalMs); },
                [this] { StopTimer(kBoosterTimer); });
}

LRESULT FrmMemFree::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER: {
      if (wp == kBoosterTimer) booster_.Tick();
      return 0;
    }
    case WM_CLOSE: {
      return 0;  // never shown, never closed by the user
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace karvo
