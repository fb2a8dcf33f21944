/*
 * Drives a hidden booster window through a repeating 100 ms timer. Load creates the window once
 * and presses Command1, whose initial caption starts the timer and runs one Tick. Each Tick turns
 * last_free_ into TxtValByte and passes its leading number to Malloc. StartFreeMem measures free
 * memory, which the next ticks then use, and stops the timer, unless the memboo option turns the
 * booster off.
 */
#include "shell/app/frm_mem_free.h"

#include "remedy/file_utils.h"
#include "remedy/memory_booster.h"
#include "shell/app/mod_main.h"
#include "shell/settings_store_win.h"
#include "ui/art.h"

namespace karvo {
namespace {
constexpr UINT_PTR kBoosterTimer = 1;
constexpr UINT kBoosterIntervalMs = 100;
constexpr char kStartCaption[] = "Start - Free Memory";
constexpr char kStopCaption[] = "Stop - Free Memory";
}  // namespace

FrmMemFree::~FrmMemFree() { Destroy(); }

FrmMemFree& TheMemFree() {
  static FrmMemFree window;
  window.Load();
  return window;
}

void FrmMemFree::Load() {
  // Load is called from every TheMemFree call, so this guard makes all calls after the first do
  // nothing.
  if (hwnd()) return;
  static const ui::WindowClass cls = ui::ClassOf<FrmMemFree>("KARVO_FrmMemFree", art::ProgramIcon(false));
  if (!Create(cls, {.caption = "KARVO MEMORY BOOSTER 3.0",
                    .style = WS_POPUP,
                    .ex_style = WS_EX_TOOLWINDOW,
                    .bounds = {0, 0, 10, 10}}))
    return;
  // The load handler: the timer stopped, the amount from TxtValByte, then
  // as if Command1 were pressed.
  StopTimer(kBoosterTimer);
  // The flag is cleared before Command1_Click reads the caption, which at this point is still the
  // start text, so the timer is switched on.
  timer_on_ = false;
  amount_ = LeadingNumber(TxtValByte);
  Command1_Click();
}

void FrmMemFree::Command1_Click() {
  if (command_caption_ == kStartCaption) {
    command_caption_ = kStopCaption;
    // timer_on_ records whether StartTimer succeeded, not just that starting was asked for.
    timer_on_ = StartTimer(kBoosterTimer, kBoosterIntervalMs);
    Tick();
  } else {
    command_caption_ = kStartCaption;
    StopTimer(kBoosterTimer);
    timer_on_ = false;
  }
}

void FrmMemFree::Tick() {
  // amount_ comes from last_free_ through its text form, so it is 0-based until StartFreeMem has
  // measured memory.
  TxtValByte = std::to_string(last_free_);
  amount_ = LeadingNumber(TxtValByte);
  Malloc(amount_);
}

void FrmMemFree::StartFreeMem(bool options_changed) {
  Settings& options = ModMain::Options();
  if (options.memboo.substr(0, 1) == "1") {
    // With the booster off, settings are read again only when asked; nothing is measured.
    if (!options_changed) return;
    RegistryOptionStore store;
    ReloadBoosterOffSettings(options, store);
    return;
  }
  last_free_ = MeasureAvailablePhysical();
  Malloc(BoosterAmount(last_free_, LeadingNumber(TxtMemVal)));
  StopTimer(kBoosterTimer);
  timer_on_ = false;
}

void FrmMemFree::GetWTSProcesses_MEM() {
  if (CountOpenableSessionProcesses() <= 0) return;
  // The sweep runs only when the program has set it.
  if (sweep) sweep();
  DoEvents();
}

LRESULT FrmMemFree::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER: {
      if (wp == kBoosterTimer) Tick();
      return 0;
    }
    case WM_CLOSE: {
      // Swallowing WM_CLOSE keeps the default handling from destroying the window.
      return 0;  // never shown, never closed by the user
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace karvo
