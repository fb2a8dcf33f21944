// KARVO_AV: the main program.
#include <windows.h>

#include "shell/app/launcher_length.h"
#include "shell/app/mod_main.h"
#include "winapi/wow64.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // On 64-bit Windows the 32-bit program's file calls reach the real
  // system folder.
  karvo::win::UseRealSystemFolder();
  karvo::ModMain::StartupConfig config;
  config.delivered_launcher_length = karvo::kDeliveredLauncherLength;
  return karvo::ModMain::Main(config);
}
