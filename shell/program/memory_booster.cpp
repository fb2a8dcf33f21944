/*
 * Runs the memory booster's start/stop toggle and its allocation step. Load stores the window's
 * timer callbacks and presses Command1 once; with the initial "Start" caption, that flips it to
 * "Stop", starts the timer and runs one Tick. StartFreeMem and GetWTSProcesses_MEM first make sure
 * the timer window has been created.
 */
#include "shell/program/memory_booster.h"

#include <utility>

#include "remedy/file_utils.h"
#include "remedy/memory_booster.h"
#include "shell/program/program.h"
#include "shell/program/settings_store_win.h"

namespace karvo {
namespace {
constexpr char kStartCaption[] = "Start - Free Memory";
constexpr char kStopCaption[] = "Stop - Free Memory";
}  // namespace

void MemoryBooster::EnsureWindow() {
  // With no load function set, nothing is recorded, so a later SetWindow still gets its one call.
  if (window_asked_ || !load_window_) return;
  window_asked_ = true;
  load_window_();
}

void MemoryBooster::Load(std::function<bool()> start_timer, std::function<void()> stop_timer) {
  start_timer_ = std::move(start_timer);
  stop_timer_ = std::move(stop_timer);
  // The load handler: the timer stopped, the amount from TxtValByte, then
  // as if Command1 were pressed.
  StopTimer();
  amount_ = LeadingNumber(TxtValByte);
  Command1_Click();
}

void MemoryBooster::StopTimer() {
  if (stop_timer_) stop_timer_();
  timer_on_ = false;
}

void MemoryBooster::Command1_Click() {
  if (command_caption_ == kStartCaption) {
    command_caption_ = kStopCaption;
    // timer_on_ stays false when no start callback is set or the callback reports failure.
    timer_on_ = start_timer_ && start_timer_();
    Tick();
  } else {
    command_caption_ = kStartCaption;
    StopTimer();
  }
}

void MemoryBooster::Tick() {
  TxtValByte = std::to_string(last_free_);
  amount_ = LeadingNumber(TxtValByte);
  Malloc(amount_);
}

void MemoryBooster::StartFreeMem(bool options_changed) {
  EnsureWindow();
  Settings& options = program_.options();
  // Only the first character counts, so "1" followed by anything else also takes this branch.
  if (options.memboo.substr(0, 1) == "1") {
    if (!options_changed) return;
    RegistryOptionStore store;
    ReloadBoosterOffSettings(options, store);
    return;
  }
  last_free_ = MeasureAvailablePhysical();
  Malloc(BoosterAmount(last_free_, LeadingNumber(TxtMemVal)));
  StopTimer();
}

void MemoryBooster::GetWTSProcesses_MEM() {
  EnsureWindow();
  if (CountOpenableSessionProcesses() <= 0) return;
  program_.sweep().Timer1_Timer();
  DoEvents();
}

}  // namespace karvo
