// PesanKARVO ("Shield Status"): the status popup that rises from the
// screen's bottom-right edge, stays 20 seconds, takes the shield's current
// state into its texts and sinks out of view.
#pragma once

#include <windows.h>

#include <string>

#include "shell/models/status_popup_model.h"

namespace karvo::pesan_karvo {

inline constexpr char kClassName[] = "PesanKARVO";
inline constexpr int kHeadingId = 200;
inline constexpr int kLineIds[3] = {201, 202, 203};
inline constexpr int kDetailId = 204;
inline constexpr int kHideId = 205;

// Fills the texts for the shield's state (and the detail line under them)
// and shows the popup.
void Show(bool shield_active, const std::string& detail = {});
void Unload();
HWND Handle();
const StatusPopupModel& Model();

}  // namespace karvo::pesan_karvo
