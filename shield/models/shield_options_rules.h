// The option controls of the shield window and what a click on each does:
// the value it writes at once (with its in-memory copy) and how it keeps its
// partner boxes consistent.
//
// A handler that changes a partner box runs that box's handler in turn, as
// a click would (the pairs converge after one nested call); a box set to
// the state it already has runs nothing. Copying the option copies into the
// boxes (the sweep's mirror, MirrorSettings) is not a click and runs no
// handler at all: it only replaces `checked`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shield/models/shield_options_model.h"

namespace karvo {

enum class OptionControl {
  kSoundWarning,       // ChkSoundWarning
  kAutoScan,           // ChkAutoScan
  kTaskMgr,            // ChkTaskMgr
  kEndProcess,         // OptEndProcess
  kEndProcessTree,     // OptEndProcessT
  kAutoDelTemp,        // ChkAutoDelTemp
  kAutoDelTempInt,     // ChkAutoDelTempInt
  kFileTypeAll,        // OptFileTypeAll
  kFileTypeExe,        // OptFileTypeExe
  kMemBooster,         // ChkMemBooster
  kBasicProtection,    // OptionBasicProtection
  kTotalProtection,    // OptionTotalProtection
  kExpertProtection,   // OptionExpertProtection
  kMessageWarning,     // ChkMessageWarning
  kAutoQuaWarning,     // ChkAutoQuaWarning
  kAutoQua1,           // ChkAutoQua1 "All Process"
  kAutoQua2,           // ChkAutoQua2 "System Process"
};
inline constexpr int kOptionControlCount = 17;

// The caption of a control, as the window shows it.
std::string_view OptionCaption(OptionControl control);

// Which boxes the user can change; the rest of the boxes are always
// enabled. "All Process" and "System Process" start disabled.
struct ShieldOptionsEnabled {
  bool end_process = true;
  bool end_process_tree = true;
  bool all_temp_files = true;
  bool exe_temp_files = true;
  bool auto_quarantine = true;
  bool all_process = false;
  bool system_process = false;
  bool operator==(const ShieldOptionsEnabled&) const = default;
};

struct ShieldOptionBoxes {
  ShieldOptionsModel checked;
  ShieldOptionsEnabled enabled;
  std::string booster_text = "16";  // TxtMemVal "Speed Up in Bytes"
};

bool IsChecked(const ShieldOptionBoxes& boxes, OptionControl control);
bool IsEnabled(const ShieldOptionBoxes& boxes, OptionControl control);

// One change of an option: its in-memory copy becomes `copy`; `stored`,
// when set, is written to the registry value `name` (for "memboo" the
// flag followed by the number box's text, while the copy keeps the flag).
struct OptionChange {
  std::string name;  // the registry value name: "warmess", "opend", ...
  std::string copy;
  std::optional<std::string> stored;
  bool operator==(const OptionChange&) const = default;
};

// The booster's amount (kept with "memboo"), which the booster box and the
// number box change.
struct OptionClickResult {
  std::vector<OptionChange> changes;
  std::optional<int32_t> booster_amount;  // set when it changed
};

// The user set `control` to `checked` (an option button is only ever
// selected). The boxes take the new states; the result lists the changes
// in the order the handlers make them. `booster_amount` is the current
// amount (the number box shows it when the booster is switched back on).
OptionClickResult ClickOption(ShieldOptionBoxes& boxes, OptionControl control, bool checked,
                              int32_t booster_amount);

// The user changed the number box's text.
OptionClickResult ChangeBoosterText(ShieldOptionBoxes& boxes, const std::string& text,
                                    int32_t booster_amount);

}  // namespace karvo
