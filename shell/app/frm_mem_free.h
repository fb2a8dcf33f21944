// The memory booster FrmMemFree ("KARVO MEMORY BOOSTER 3.0"), a window that
// is never shown: it holds the booster's timer, StartFreeMem and the
// session process pass GetWTSProcesses_MEM.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/window.h"

namespace karvo {

class FrmMemFree : public ui::Window {
 public:
  ~FrmMemFree();

  // The window is loaded by the first call of any operation.
  void Load();
  // Command1: "Start - Free Memory" starts the timer (and runs one tick),
  // "Stop - Free Memory" stops it.
  void Command1_Click();
  // With the booster off (memboo "1"): tsmg, detemp and detempi read again
  // (a missing value takes its default) and nothing more; `options_changed`
  // false says their key is unchanged since the last call, and the read
  // would find the same values. Otherwise the free memory is measured, a
  // block of it (or of 4096 times the shield's number box) is committed and
  // released, and the timer stops.
  void StartFreeMem(bool options_changed = true);
  // The session's process list (W form); when at least one process can be
  // opened, the main window's sweep runs once. (Once per call, not once per
  // process: sixty sweeps back to back held the user-interface thread.)
  void GetWTSProcesses_MEM();

  const std::string& command_caption() const { return command_caption_; }
  bool timer_on() const { return timer_on_; }
  int32_t last_free() const { return last_free_; }
  // The shield's "Speed Up in Bytes" box (TxtMemVal); the shield sets it.
  std::string TxtMemVal = "16";
  // The main window's sweep; set by the program.
  std::function<void()> sweep;

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

 private:
  void Tick();
  std::string command_caption_ = "Start - Free Memory";
  std::string TxtValByte = "4096";
  int32_t amount_ = 4096;
  int32_t last_free_ = 0;
  bool timer_on_ = false;
};

FrmMemFree& TheMemFree();

}  // namespace karvo
