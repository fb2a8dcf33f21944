// The user's options: twelve short string values kept in the registry, and
// the in-memory copies every reader uses.
//
// The rules here (defaults at start-up, the re-read of every sweep tick,
// the write-back of the option handlers, the mirror into the shield's
// boxes) are plain code over an OptionStore; the registry side is
// RegistryOptionStore (settings_store_win.h).
//
// Values hold "1", "0" or "" (several options are phrased "Turn Off ...",
// so "1" switches the feature off). A value that is missing or unreadable
// reads as "".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shield/models/shield_options_model.h"

namespace karvo {

// Where the values live, under HKEY_CURRENT_USER.
inline constexpr char kOptionsKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

enum class Option {
  kWarmess,  // "Show Message Warning on running"
  kAutoqua,  // "Auto Quarantine on running"
  kAqua,     // "All Process" ("1") / "System Process" ("0")
  kSndmess,  // "Turn Off Warning Sound"
  kTsmg,     // "Turn Off Auto-End Task Manager "
  kOpend,    // "End Process": "1" the process alone, "0" with its children
  kDetemp,   // "Turn Off Autodelete temp file"
  kDetempi,  // "Turn Off Autodelete temp Internet file"
  kOptemp,   // "All Temp File" ("1") / "Exe Temp File" ("0")
  kProtype,  // protection level "0" Basic, "1" Total, "2" Expert
  kMemboo,   // booster flag character followed by the booster amount
  kAsca,     // "Turn Off Auto Scan External Drive"
};

// The registry value name of an option ("warmess", ...).
std::string_view OptionValueName(Option option);

// Reads and writes option values. Read returns the value trimmed of spaces,
// "" when it is missing or unreadable; Write reports whether it was stored.
class OptionStore {
 public:
  virtual ~OptionStore() = default;
  virtual std::string Read(Option option) = 0;
  virtual bool Write(Option option, const std::string& text) = 0;
};

struct Settings {
  std::string warmess, autoqua, aqua, sndmess, tsmg, opend;
  std::string detemp, detempi, optemp, protype, memboo, asca;

  // Derived, never stored.
  std::string end_tree;        // "End Procress Tree": "1" when opend is "0"
  std::string system_process;  // "System Process": "1" when aqua is "0"
  int32_t booster_factor = 0;  // the number part of memboo

  std::string& Copy(Option option);
  const std::string& Copy(Option option) const;
};

// Start-up: reads the values, fills in the defaults and the derived values,
// and writes the first-start values (detemp, detempi; warmess, autoqua and
// aqua when warmess is empty).
Settings LoadSettings(OptionStore& store);

// Every sweep tick: re-reads autoqua, aqua and asca.
void RereadSettings(Settings& settings, OptionStore& store);

// The booster's reload while it is switched off: tsmg, detemp and detempi
// read again. A value found missing takes its start-up default ("1" each:
// the process sweep and the temporary-file cleaning stay off; a missing
// tsmg also unsets the end mode, as at start-up), never a blank that no
// rule expects.
void ReloadBoosterOffSettings(Settings& settings, OptionStore& store);

// An option handler's write: stores the text and sets the copy at once. The
// copy changes even when the store refuses the write, so the option holds
// for this run. For kMemboo use WriteBoosterOption.
bool WriteOption(Settings& settings, OptionStore& store, Option option,
                 const std::string& text);

// The booster's write: the store gets the flag followed by the number box's
// text, the copy keeps the flag alone.
bool WriteBoosterOption(Settings& settings, OptionStore& store, char flag,
                        const std::string& number_text);

// The shield's option boxes as the sweep sets them from the copies.
ShieldOptionsModel MirrorSettings(const Settings& settings);

// The leading decimal number of a text (spaces before it skipped, an
// optional sign, digits up to the first other character), as a 32-bit
// integer: 0 when there is none, saturated at the int32 range.
int32_t LeadingNumber(std::string_view text);

// Trims leading and trailing spaces.
std::string TrimSpaces(std::string_view text);

}  // namespace karvo
