// The splash window's content and its loading timer, without the window.
#pragma once

#include <string>

#include "shell/models/program_state.h"

namespace karvo {

inline constexpr char kSplashCaption[] = "WELCOME TO KARVO";
inline constexpr char kSplashHeading[] = "Your PC is Protected by KARVO Guard";
inline constexpr char kSplashSubheading[] = "Powerful Monitoring";
inline constexpr char kSplashInitialLoadLine[] =
    "Please wait.. KARVO Guard is configuring your pc environment...";
inline constexpr unsigned kSplashIntervalMs = 100;
inline constexpr int kSplashStep = 5;
inline constexpr int kSplashBarMax = 100;

struct SplashModel {
  int bar = 0;  // progress bar, 0 to 100
  std::string load_line = kSplashInitialLoadLine;
  std::string process_line;
  bool closed = false;
};

struct SplashTickResult {
  bool close = false;       // unload the splash window now
  bool show_popup = false;  // start the popup's animation and show it
};

// One timer step: the bar rises by 5, the load line shows the value, the
// process line changes at 10, 50 and 85; at 100 the splash closes, start-up
// is done and the popup is shown unless it already was. A closed splash
// does nothing more.
SplashTickResult SplashTick(SplashModel& splash, ProgramStateModel& state);

// The process line set when the bar reaches `bar` exactly; nullptr when it
// does not change there.
const char* SplashProcessLineAt(int bar);

}  // namespace karvo
