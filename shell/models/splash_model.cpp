/*
 * Advances the splash screen's content one timer tick at a time. SplashTick raises the bar,
 * rewrites the load line and swaps the process line at the values SplashProcessLineAt names. At
 * the maximum it closes the splash, marks start-up done in the shared ProgramStateModel and asks
 * for the popup at most once.
 */
#include "shell/models/splash_model.h"

namespace karvo {

const char* SplashProcessLineAt(int bar) {
  switch (bar) {
    case 10: return "Initializing KARVO Guard System....";
    case 50: return " Accesing Windows Registry....";
    case 85: return "Completing KARVO Guard Registry System...";
    default: return nullptr;
  }
}

SplashTickResult SplashTick(SplashModel& splash, ProgramStateModel& state) {
  SplashTickResult result;
  if (splash.closed) return result;
  // The bar's range ends at 100; the step that reaches it closes the splash.
  splash.bar = splash.bar + kSplashStep > kSplashBarMax ? kSplashBarMax : splash.bar + kSplashStep;
  splash.load_line = "Loading KARVO Guard : " + std::to_string(splash.bar) + "% of 100%";
  if (const char* line = SplashProcessLineAt(splash.bar)) splash.process_line = line;
  if (splash.bar >= kSplashBarMax) {
    splash.closed = true;
    result.close = true;
    state.startup_done = true;
    // popup_shown lives in the shared state, so the popup is requested only the first time any
    // splash finishes.
    if (!state.popup_shown) {
      state.popup_shown = true;
      result.show_popup = true;
    }
  }
  return result;
}

}  // namespace karvo
