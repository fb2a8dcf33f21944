/*
 * Turns the twelve option strings of an OptionStore into the in-memory Settings, into the shield's
 * box model, and back again. LoadSettings runs its numbered steps in order, filling defaults,
 * writing first-start values back and deriving end_tree, system_process and booster_factor.
 * RereadSettings and ReloadBoosterOffSettings later refresh only some of the copies. WriteOption
 * and WriteBoosterOption store a value and set its copy together. Copy maps each Option to its
 * string field, so the loops can treat options alike.
 */
#include "shell/models/settings.h"

#include <climits>

namespace karvo {
namespace {

// "End Procress Tree" and "System Process" are the inverse of their partner
// box; any other text leaves the derived flag as it was.
void DeriveInverse(const std::string& source, std::string& derived) {
  // An empty source empties the derived value, and "0" gives "1"; any other text such as "2"
  // leaves derived as it was.
  if (source.empty()) {
    derived.clear();
  } else if (source == "0") {
    derived = "1";
  } else if (source == "1") {
    derived = "0";
  }
}

void DeriveSystemProcess(Settings& s) {
  // An empty or other aqua leaves system_process untouched, so the value set in step 4 or cleared
  // in step 7 survives.
  if (s.aqua == "0") s.system_process = "1";
  if (s.aqua == "1") s.system_process = "0";
}

// A box is ticked when its text's numeric value is 1.
bool Ticked(std::string_view text) { return LeadingNumber(text) == 1; }

}  // namespace

std::string_view OptionValueName(Option option) {
  switch (option) {
    case Option::kWarmess: return "warmess";
    case Option::kAutoqua: return "autoqua";
    case Option::kAqua: return "aqua";
    case Option::kSndmess: return "sndmess";
    case Option::kTsmg: return "tsmg";
    case Option::kOpend: return "opend";
    case Option::kDetemp: return "detemp";
    case Option::kDetempi: return "detempi";
    case Option::kOptemp: return "optemp";
    case Option::kProtype: return "protype";
    case Option::kMemboo: return "memboo";
    case Option::kAsca: return "asca";
  }
  // Reached only for a value outside the enum, which gets an empty name.
  return "";
}

std::string& Settings::Copy(Option option) {
  return const_cast<std::string&>(static_cast<const Settings&>(*this).Copy(option));
}

const std::string& Settings::Copy(Option option) const {
  switch (option) {
    case Option::kWarmess: return warmess;
    case Option::kAutoqua: return autoqua;
    case Option::kAqua: return aqua;
    case Option::kSndmess: return sndmess;
    case Option::kTsmg: return tsmg;
    case Option::kOpend: return opend;
    case Option::kDetemp: return detemp;
    case Option::kDetempi: return detempi;
    case Option::kOptemp: return optemp;
    case Option::kProtype: return protype;
    case Option::kMemboo: return memboo;
    case Option::kAsca: return asca;
  }
  // A value outside the enum falls back to warmess.
  return warmess;
}

Settings LoadSettings(OptionStore& store) {
  Settings s;
  // 1. Every value but aqua, whose copy starts empty.
  for (Option o : {Option::kWarmess, Option::kSndmess, Option::kTsmg, Option::kOpend,
                   Option::kDetemp, Option::kDetempi, Option::kOptemp, Option::kProtype,
                   Option::kMemboo, Option::kAsca, Option::kAutoqua})
    s.Copy(o) = store.Read(o);

  // 2. Sound, end mode; an unset task-manager option also unsets the end mode.
  if (s.sndmess.empty()) s.sndmess = "0";
  // Derived before the tsmg check so that a blank tsmg can clear it just below.
  DeriveInverse(s.opend, s.end_tree);
  if (s.tsmg.empty()) {
    s.tsmg = "1";
    s.opend.clear();
    s.end_tree.clear();
  }

  // 3. Temporary-file cleaning: off until the user switches it on.
  for (Option o : {Option::kDetemp, Option::kDetempi}) {
    if (s.Copy(o).empty()) {
      // The default goes to the store as well, so a later ReloadBoosterOffSettings reads "1" back.
      store.Write(o, "1");
      s.Copy(o) = "1";
    }
  }
  if (s.optemp.empty()) s.optemp = "0";

  // 4. First start: warnings on, no automatic quarantine, system processes.
  if (s.warmess.empty()) {
    // Only the store gets autoqua and aqua here; the aqua copy stays empty, so step 8 keeps
    // system_process at "1".
    store.Write(Option::kWarmess, "1");
    store.Write(Option::kAutoqua, "0");
    store.Write(Option::kAqua, "0");
    s.warmess = "1";
    s.system_process = "1";
  }

  // 5. Protection level, booster, external drives.
  if (s.protype.empty()) s.protype = "1";
  if (s.memboo.empty()) {
    s.memboo = "1";
    s.booster_factor = 0;
  } else {
    // The first character is the flag and the rest is the number: "07" gives factor 7 and memboo
    // "0", while "1" alone gives 0.
    int32_t factor = LeadingNumber(std::string_view(s.memboo).substr(1));
    // The factor sizes a memory block: a negative one has no meaning.
    s.booster_factor = factor < 0 ? 0 : factor;
    // The copy keeps only the flag, which is what MirrorSettings and WriteBoosterOption expect.
    s.memboo.resize(1);
  }
  if (s.asca.empty()) s.asca = "0";

  // 6. Warnings shown: the shield asks instead of quarantining.
  if (s.warmess == "1") s.autoqua = "0";

  // 7. Neither warning nor quarantine: no process scope.
  if (s.warmess == "0" && s.autoqua.empty()) {
    // Step 6 already set autoqua to "0" when warnings are on, so this is reached only with warmess
    // "0" and no stored autoqua.
    s.aqua.clear();
    s.system_process.clear();
  }

  // 8. The system-process flag follows the process scope.
  DeriveSystemProcess(s);
  return s;
}

void RereadSettings(Settings& s, OptionStore& store) {
  s.autoqua = store.Read(Option::kAutoqua);
  if (s.autoqua.empty()) s.autoqua = "0";

  // With autoqua "0" and warmess "0" or blank, the process scope is cleared; any other pair
  // re-reads aqua, e.g. warmess "1".
  if (s.autoqua == "0" && (s.warmess == "0" || s.warmess.empty())) {
    s.aqua.clear();
    s.system_process.clear();
  } else {
    s.aqua = store.Read(Option::kAqua);
    DeriveSystemProcess(s);
  }

  s.asca = store.Read(Option::kAsca);
  if (s.asca.empty()) s.asca = "0";
}

void ReloadBoosterOffSettings(Settings& s, OptionStore& store) {
  s.tsmg = store.Read(Option::kTsmg);
  if (s.tsmg.empty()) {
    s.tsmg = "1";
    s.opend.clear();
    s.end_tree.clear();
  }
  for (Option o : {Option::kDetemp, Option::kDetempi}) {
    s.Copy(o) = store.Read(o);
    // Missing values take "1" in the copy only; unlike LoadSettings, nothing is written back.
    if (s.Copy(o).empty()) s.Copy(o) = "1";
  }
}

bool WriteOption(Settings& settings, OptionStore& store, Option option,
                 const std::string& text) {
  bool stored = store.Write(option, text);
  // The copy is set whatever the store reports.
  settings.Copy(option) = text;
  return stored;
}

bool WriteBoosterOption(Settings& settings, OptionStore& store, char flag,
                        const std::string& number_text) {
  // Flag '1' with text "20" stores "120"; booster_factor is not updated here.
  bool stored = store.Write(Option::kMemboo, std::string(1, flag) + number_text);
  settings.memboo.assign(1, flag);
  return stored;
}

ShieldOptionsModel MirrorSettings(const Settings& s) {
  ShieldOptionsModel m;
  m.message_warning = Ticked(s.warmess);
  m.auto_quarantine = Ticked(s.autoqua);
  m.sound_off = Ticked(s.sndmess);
  m.task_manager_off = Ticked(s.tsmg);
  // Only the flag character counts, so "120" reads as ticked.
  m.booster_off = Ticked(std::string_view(s.memboo).substr(0, 1));
  m.auto_scan_off = Ticked(s.asca);
  m.temp_delete_off = Ticked(s.detemp);
  m.temp_internet_delete_off = Ticked(s.detempi);
  m.end_process = Ticked(s.opend);
  m.end_process_tree = Ticked(s.end_tree);
  m.all_process = Ticked(s.aqua);
  m.system_process = Ticked(s.system_process);
  // An optemp other than "1" or "0" leaves both temp boxes unticked.
  m.all_temp_files = s.optemp == "1";
  m.exe_temp_files = s.optemp == "0";
  if (s.protype == "2") {
    m.protection = ProtectionLevel::kExpert;
  } else if (s.protype == "0") {
    m.protection = ProtectionLevel::kBasic;
  } else {
    // Any protype other than "0" or "2", the empty text included, gives Total.
    m.protection = ProtectionLevel::kTotal;
  }
  return m;
}

int32_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign is consumed either way; only '-' makes the value negative.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at INT32_MAX + 1 while accumulating stops a long digit run from overflowing int64,
    // and lets "-2147483648" negate to exactly INT32_MIN.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  // E.g. "99999999999" clamps to INT32_MAX, and "-99999999999" to INT32_MIN.
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string TrimSpaces(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  // A text of spaces alone gives an empty string.
  return std::string(text.substr(begin, end - begin));
}

}  // namespace karvo
