// KARVO_AV: the main program.
#include <windows.h>

#include "shell/app/launcher_length.h"
#include "shell/app/mod_main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  karvo::ModMain::StartupConfig config;
  config.delivered_launcher_length = karvo::kDeliveredLauncherLength;
  return karvo::ModMain::Main(config);
}
