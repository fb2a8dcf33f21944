// What a warning window of the shield shows, kept apart from the window:
// the file warning FrmWarning ("RTP File Threat Shield Warning") and the
// registry warning FrmWarningRTP ("RTP Register Threat Shield Warning")
// share this layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace karvo {

// Colours as the window draws them (COLORREF order, 0x00BBGGRR).
inline constexpr uint32_t kColorBlack = 0x000000;
inline constexpr uint32_t kColorBlue = 0xFF0000;

inline constexpr std::string_view kFileWarningCaption = "RTP File Threat Shield Warning";
inline constexpr std::string_view kRegistryWarningCaption = "RTP Register Threat Shield Warning";

// Headlines the openers write.
inline constexpr std::string_view kSuspectedHeadline = "Suspected File ! ";
inline constexpr std::string_view kVirusFoundHeadline = "Virus found!";
inline constexpr std::string_view kCleanAndQuarantineHeadline =
    " CLEAN VIRUS and QUARANTINE FILE ";
// The registry warning's "Clean Virus" once the value is gone.
inline constexpr std::string_view kVirusDeletedHeadline = "Virus Deleted !";
// The threat name the file warning's "Clean Virus" cleans under.
inline constexpr std::string_view kExploitVariantThreat = "Exploit variant virus!";

struct WarningModel {
  // Headline and result label (Label37, "Action") with its colour.
  std::string result_text;
  uint32_t result_color = kColorBlack;
  // lblProcRun "Infected File": a detail line; in the registry warning the
  // hive number as decimal text.
  std::string detail;
  // TxVirus "Threat name" (red): the threat; in the registry warning the
  // value name.
  std::string threat;
  // lblPathText "Location ": the file; in the registry warning the key.
  std::string location;
};

}  // namespace karvo
