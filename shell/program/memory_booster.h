// The memory booster FrmMemFree ("KARVO MEMORY BOOSTER 3.0") as the program
// runs it: StartFreeMem, the session process pass GetWTSProcesses_MEM and
// the allocation step of its timer. The window that is never shown, and
// holds the 100 ms timer, is shell/windows/memory_booster_window.h; it calls
// Tick and reads command_caption.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace karvo {

class Program;

class MemoryBooster {
 public:
  explicit MemoryBooster(Program& program) : program_(program) {}

  // The window that holds the timer, made at the booster's first use
  // (`load` creates it, and its load calls Load below).
  void SetWindow(std::function<void()> load) { load_window_ = std::move(load); }
  // The window's load: the amount from TxtValByte, then as if Command1
  // were pressed. `start_timer` / `stop_timer` run the window's timer.
  void Load(std::function<bool()> start_timer, std::function<void()> stop_timer);
  // Command1: "Start - Free Memory" starts the timer (and runs one tick),
  // "Stop - Free Memory" stops it.
  void Command1_Click();
  // One step of the timer: the last measured free memory, allocated and
  // released (Malloc).
  void Tick();
  // With the booster off (memboo "1"): tsmg, detemp and detempi read again
  // (a missing value takes its default) and nothing more; `options_changed`
  // false says their key is unchanged since the last call, and the read
  // would find the same values. Otherwise the free memory is measured, a
  // block of it (or of 4096 times the shield's number box) is committed and
  // released, and the timer stops.
  void StartFreeMem(bool options_changed = true);
  // The session's process list (W form); when at least one process can be
  // opened, the periodic sweep runs once. (Once per call, not once per
  // process: sixty sweeps back to back held the user-interface thread.)
  void GetWTSProcesses_MEM();

  const std::string& command_caption() const { return command_caption_; }
  bool timer_on() const { return timer_on_; }
  int32_t last_free() const { return last_free_; }
  // The shield's "Speed Up in Bytes" box (TxtMemVal); the sweep sets it.
  std::string TxtMemVal = "16";

 private:
  void StopTimer();
  void EnsureWindow();

  Program& program_;
  std::function<void()> load_window_;
  bool window_asked_ = false;
  std::function<bool()> start_timer_;
  std::function<void()> stop_timer_;
  std::string command_caption_ = "Start - Free Memory";
  std::string TxtValByte = "4096";
  int32_t amount_ = 4096;
  int32_t last_free_ = 0;
  bool timer_on_ = false;
};

}  // namespace karvo
