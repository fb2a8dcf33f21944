/*
 * Replays the shield window's option check box handlers on a ShieldOptionBoxes model instead of on
 * controls. ClickOption and ChangeBoosterText first put the new state into the model, as the
 * window would show it, and then run the handler. A handler that ticks or unticks another box goes
 * through Set, which runs that box's handler only when its state changes, so partner pairs settle
 * after one round trip. Every option write is appended to the result in call order as a copy value
 * and, for Write and Store, a stored value.
 */
#include "shield/models/shield_options_rules.h"

#include <charconv>
#include <limits>

namespace karvo {
namespace {

const char* Flag(bool checked) { return checked ? "1" : "0"; }

// Level buttons and any unlisted control get a function-static dummy that is reset to false on
// each such call, so they read as unticked and writes to them are lost.
bool& CheckedRef(ShieldOptionsModel& m, OptionControl c) {
  static bool none = false;
  switch (c) {
    case OptionControl::kSoundWarning: return m.sound_off;
    case OptionControl::kAutoScan: return m.auto_scan_off;
    case OptionControl::kTaskMgr: return m.task_manager_off;
    case OptionControl::kEndProcess: return m.end_process;
    case OptionControl::kEndProcessTree: return m.end_process_tree;
    case OptionControl::kAutoDelTemp: return m.temp_delete_off;
    case OptionControl::kAutoDelTempInt: return m.temp_internet_delete_off;
    case OptionControl::kFileTypeAll: return m.all_temp_files;
    case OptionControl::kFileTypeExe: return m.exe_temp_files;
    case OptionControl::kMemBooster: return m.booster_off;
    case OptionControl::kMessageWarning: return m.message_warning;
    case OptionControl::kAutoQuaWarning: return m.auto_quarantine;
    case OptionControl::kAutoQua1: return m.all_process;
    case OptionControl::kAutoQua2: return m.system_process;
    default: break;
  }
  none = false;
  return none;
}

// Any control other than the basic and expert buttons maps to kTotal, so callers check
// IsLevelButton first.
ProtectionLevel LevelOf(OptionControl c) {
  if (c == OptionControl::kBasicProtection) return ProtectionLevel::kBasic;
  if (c == OptionControl::kExpertProtection) return ProtectionLevel::kExpert;
  return ProtectionLevel::kTotal;
}

bool IsLevelButton(OptionControl c) {
  return c == OptionControl::kBasicProtection || c == OptionControl::kTotalProtection ||
         c == OptionControl::kExpertProtection;
}

// The number box's text as a whole non-negative number; nothing when it is
// not one.
std::optional<int32_t> NumberOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Spaces are trimmed first, so " 42 " gives 42. "4x" stops before the end, "-3" is negative, and
  // a value beyond int32_t fails from_chars; all three give nothing.
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

// The handlers, run as the window would run them: a handler that changes
// another box from code runs that box's handler in turn.
class Handlers {
 public:
  // `amount_` is the booster amount the caller last knew; unticking "Turn Off Memory Booster"
  // restores the text from it.
  Handlers(ShieldOptionBoxes& boxes, int32_t amount) : b_(boxes), amount_(amount) {}

  void Click(OptionControl c) {
    switch (c) {
      case OptionControl::kSoundWarning: Write("sndmess", Flag(On(c))); break;
      case OptionControl::kAutoScan: Write("asca", Flag(On(c))); break;
      case OptionControl::kTaskMgr: TaskMgr(); break;
      case OptionControl::kEndProcess:
      case OptionControl::kEndProcessTree: EndMode(c); break;
      case OptionControl::kAutoDelTemp:
        Write("detemp", Flag(On(c)));
        TempTypeRule();
        break;
      case OptionControl::kAutoDelTempInt:
        Write("detempi", Flag(On(c)));
        TempTypeRule();
        break;
      case OptionControl::kFileTypeAll:
      case OptionControl::kFileTypeExe: FileType(c); break;
      case OptionControl::kMemBooster: Booster(); break;
      // The protection buttons write their level as "0", "1" or "2"; ClickOption has already set
      // the model's level.
      case OptionControl::kBasicProtection: Write("protype", "0"); break;
      case OptionControl::kTotalProtection: Write("protype", "1"); break;
      case OptionControl::kExpertProtection: Write("protype", "2"); break;
      case OptionControl::kMessageWarning: MessageWarning(); break;
      case OptionControl::kAutoQuaWarning:
        Write("autoqua", Flag(On(c)));
        ProcessScopeRule();
        break;
      case OptionControl::kAutoQua1:
      case OptionControl::kAutoQua2: ProcessScope(c); break;
    }
  }

  void BoosterText(const std::string& text) {
    // With "Turn Off Memory Booster" ticked, the text is forced to "0" and the amount to 0.
    // SetBoosterText re-enters here once when the text was something else, so "25" leaves two
    // memboo entries, both stored as "10".
    if (On(OptionControl::kMemBooster)) {
      Copy("memboo", "1");
      SetBoosterText("0");
      SetAmount(0);
      Store("memboo", "1", "1" + b_.booster_text);
    } else {
      Copy("memboo", "0");
      // Text that is not a whole non-negative number keeps the previous amount but is still stored
      // after the flag, e.g. "0abc".
      if (std::optional<int32_t> n = NumberOf(text)) SetAmount(*n);
      Store("memboo", "0", "0" + text);
    }
  }

  OptionClickResult result;

 private:
  bool On(OptionControl c) { return CheckedRef(b_.checked, c); }

  // A box changed from code: its handler runs when its state changes.
  void Set(OptionControl c, bool checked) {
    // The depth counter lets at most seven handlers nest; a deeper change still updates the box,
    // but its handler does not run.
    bool& state = CheckedRef(b_.checked, c);
    if (state == checked) return;
    state = checked;
    if (++depth_ < 8) Click(c);
    --depth_;
  }

  void SetBoosterText(const std::string& text) {
    // This is the same guard as in Set: only a different text runs BoosterText, which keeps
    // Booster and BoosterText from calling each other in a loop.
    if (b_.booster_text == text) return;
    b_.booster_text = text;
    if (++depth_ < 8) BoosterText(text);
    --depth_;
  }

  void SetAmount(int32_t amount) {
    amount_ = amount;
    result.booster_amount = amount;
  }

  // Write keeps the copy and the stored value equal; Copy leaves the stored value as nullopt, so
  // only the option copy changes.
  void Write(const std::string& name, const std::string& text) { Store(name, text, text); }
  void Copy(const std::string& name, const std::string& text) {
    result.changes.push_back({name, text, std::nullopt});
  }
  void Store(const std::string& name, const std::string& copy, const std::string& stored) {
    result.changes.push_back({name, copy, stored});
  }

  // A pair of partner boxes shut by another option: both unticked and
  // disabled, and their value cleared; opened again, both enabled as they are.
  void LockPair(bool locked, const char* value, OptionControl first, bool& first_enabled,
                OptionControl second, bool& second_enabled) {
    // While the lock holds, the partner handlers return early (TaskMgr ticked, or both temp boxes
    // ticked). Unticking them therefore writes nothing, and the value ends up cleared in both copy
    // and store.
    if (locked) {
      Copy(value, "");
      Set(first, false);
      first_enabled = false;
      Set(second, false);
      second_enabled = false;
      Write(value, "");
    } else {
      first_enabled = true;
      second_enabled = true;
    }
  }

  void TaskMgr() {
    const bool on = On(OptionControl::kTaskMgr);
    Write("tsmg", Flag(on));
    LockPair(on, "opend", OptionControl::kEndProcess, b_.enabled.end_process,
             OptionControl::kEndProcessTree, b_.enabled.end_process_tree);
  }

  void EndMode(OptionControl c) {
    if (On(OptionControl::kTaskMgr)) return;
    const bool on = On(c);
    // "End Process" ticked is "1"; "End Procress Tree" ticked is "0".
    if (c == OptionControl::kEndProcess) {
      Write("opend", Flag(on));
      // Unticking End Process ticks the tree box. Its handler writes "0" again and finds End
      // Process already unticked, so the pair stops there.
      Set(OptionControl::kEndProcessTree, !on);
    } else {
      Write("opend", Flag(!on));
      Set(OptionControl::kEndProcess, !on);
    }
  }

  void TempTypeRule() {
    LockPair(On(OptionControl::kAutoDelTemp) && On(OptionControl::kAutoDelTempInt), "optemp",
             OptionControl::kFileTypeAll, b_.enabled.all_temp_files, OptionControl::kFileTypeExe,
             b_.enabled.exe_temp_files);
  }

  void FileType(OptionControl c) {
    if (On(OptionControl::kAutoDelTemp) && On(OptionControl::kAutoDelTempInt)) return;
    const OptionControl other =
        c == OptionControl::kFileTypeAll ? OptionControl::kFileTypeExe : OptionControl::kFileTypeAll;
    // "All Temp File" is "1", "Exe Temp File" is "0".
    const char* mine = c == OptionControl::kFileTypeAll ? "1" : "0";
    const char* theirs = c == OptionControl::kFileTypeAll ? "0" : "1";
    // Unticking a box ticks its partner first, so the partner's handler writes its own value
    // before this branch writes the same one.
    if (On(c)) {
      Write("optemp", mine);
      Set(other, false);
    } else {
      Set(other, true);
      Write("optemp", theirs);
    }
  }

  void Booster() {
    if (On(OptionControl::kMemBooster)) {
      Copy("memboo", "1");
      SetBoosterText("0");
      SetAmount(0);
      Store("memboo", "1", "1" + b_.booster_text);
    } else {
      Copy("memboo", "0");
      // The text is restored from `amount_`, e.g. 30 gives "30" and a stored "030"; the nested
      // BoosterText parses it back into the amount.
      SetBoosterText(std::to_string(amount_));
      Store("memboo", "0", "0" + b_.booster_text);
    }
  }

  void MessageWarning() {
    if (On(OptionControl::kMessageWarning)) {
      Write("warmess", "1");
      // Unticking auto quarantine runs its handler, which writes autoqua "0". The later Copy also
      // sets the copy when the box was already unticked.
      Set(OptionControl::kAutoQuaWarning, false);
      b_.enabled.auto_quarantine = false;
      Copy("autoqua", "0");
    } else {
      Write("warmess", "0");
      b_.enabled.auto_quarantine = true;
    }
    ProcessScopeRule();
  }

  void ProcessScopeRule() {
    // The scope boxes are usable only while the message warning or auto quarantine is ticked.
    // Otherwise both are unticked and disabled, and aqua is stored empty.
    if (!On(OptionControl::kMessageWarning) && !On(OptionControl::kAutoQuaWarning)) {
      Set(OptionControl::kAutoQua1, false);
      b_.enabled.all_process = false;
      Set(OptionControl::kAutoQua2, false);
      b_.enabled.system_process = false;
      Write("aqua", "");
    } else {
      b_.enabled.all_process = true;
      b_.enabled.system_process = true;
    }
  }

  void ProcessScope(OptionControl c) {
    if (!On(OptionControl::kAutoQuaWarning) && !On(OptionControl::kMessageWarning)) return;
    const bool on = On(c);
    // "All Process" ticked is "1", "System Process" ticked is "0".
    if (c == OptionControl::kAutoQua1) {
      Write("aqua", Flag(on));
      Set(OptionControl::kAutoQua2, !on);
    } else {
      Write("aqua", Flag(!on));
      Set(OptionControl::kAutoQua1, !on);
    }
  }

  ShieldOptionBoxes& b_;
  int32_t amount_;
  int depth_ = 0;
};

}  // namespace

// A value outside the listed controls gets an empty caption.
std::string_view OptionCaption(OptionControl control) {
  switch (control) {
    case OptionControl::kSoundWarning: return "Turn Off Warning Sound";
    case OptionControl::kAutoScan: return "Turn Off Auto Scan External Drive";
    case OptionControl::kTaskMgr: return "Turn Off Auto-End Task Manager ";
    case OptionControl::kEndProcess: return "End Process";
    case OptionControl::kEndProcessTree: return "End Procress Tree";
    case OptionControl::kAutoDelTemp: return "Turn Off Autodelete temp file";
    case OptionControl::kAutoDelTempInt: return "Turn Off Autodelete temp Internet file";
    case OptionControl::kFileTypeAll: return "All Temp File";
    case OptionControl::kFileTypeExe: return "Exe Temp File";
    case OptionControl::kMemBooster: return "Turn Off Memory Booster";
    case OptionControl::kBasicProtection: return "Basic Protection (KARVO 3.0)";
    case OptionControl::kTotalProtection: return "Total Protection (KARVO 3.5)";
    case OptionControl::kExpertProtection: return "Expert Protection (KARVO 4.0 LIGHT)";
    case OptionControl::kMessageWarning: return "Show Message Warning on running";
    case OptionControl::kAutoQuaWarning: return "Auto Quarantine on running";
    case OptionControl::kAutoQua1: return "All Process";
    case OptionControl::kAutoQua2: return "System Process";
  }
  return "";
}

bool IsChecked(const ShieldOptionBoxes& boxes, OptionControl control) {
  if (IsLevelButton(control)) return boxes.checked.protection == LevelOf(control);
  // The const_cast only lets CheckedRef be reused; nothing in `boxes` is written here.
  return CheckedRef(const_cast<ShieldOptionsModel&>(boxes.checked), control);
}

// Only these seven boxes can be disabled; every other control, the level buttons included, reads
// as enabled.
bool IsEnabled(const ShieldOptionBoxes& boxes, OptionControl control) {
  const ShieldOptionsEnabled& e = boxes.enabled;
  switch (control) {
    case OptionControl::kEndProcess: return e.end_process;
    case OptionControl::kEndProcessTree: return e.end_process_tree;
    case OptionControl::kFileTypeAll: return e.all_temp_files;
    case OptionControl::kFileTypeExe: return e.exe_temp_files;
    case OptionControl::kAutoQuaWarning: return e.auto_quarantine;
    case OptionControl::kAutoQua1: return e.all_process;
    case OptionControl::kAutoQua2: return e.system_process;
    default: return true;
  }
}

OptionClickResult ClickOption(ShieldOptionBoxes& boxes, OptionControl control, bool checked,
                              int32_t booster_amount) {
  Handlers handlers(boxes, booster_amount);
  // `checked` is applied before the handler runs, as the window shows the new tick when its click
  // handler fires; for level buttons it is ignored.
  if (IsLevelButton(control)) {
    // An option button is only ever selected by a click.
    boxes.checked.protection = LevelOf(control);
  } else {
    CheckedRef(boxes.checked, control) = checked;
  }
  handlers.Click(control);
  return std::move(handlers.result);
}

OptionClickResult ChangeBoosterText(ShieldOptionBoxes& boxes, const std::string& text,
                                    int32_t booster_amount) {
  Handlers handlers(boxes, booster_amount);
  // The text is stored first, so the handler's own SetBoosterText compares against the new text.
  boxes.booster_text = text;
  handlers.BoosterText(text);
  return std::move(handlers.result);
}

}  // namespace karvo
