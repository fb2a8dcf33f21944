#include "detect/heuristic_label.h"

#include <utility>

#include "core/checksum_text.h"
#include "detect/crc32.h"
#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"

namespace karvo {

std::string HeuristicLabel(const std::string& path, std::string& text,
                           const LabelSettings& settings) {
  if (settings.startup_check) {
    for (const StartupKeyRef& key : kLabelStartupKeys) settings.startup_check(key);
  }
  if (text.empty()) return std::string();
  std::string own = std::move(text);
  text.clear();
  DelimiterList slots = settings.level == ProtectionLevel::kBasic ? BasicDelimiterList(own)
                                                                   : FullDelimiterList(own);
  std::string label = FindEmbeddedPattern(path, own, slots);
  if (label.empty()) {
    clsCRC2 crc;
    if (std::optional<int32_t> value = crc.CalculateFile(path)) {
      label = ChecksumText(static_cast<uint32_t>(*value));
    }
  }
  if (label.empty()) label = "Suspected";
  return label;
}

std::string HeuristicLabelOfChunk(const std::string& path, std::string& current_chunk,
                                  const LabelSettings& settings) {
  return HeuristicLabel(path, current_chunk, settings);
}

}  // namespace karvo
