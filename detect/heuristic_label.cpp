/*
 * Builds a heuristic suspect's label in two steps. RunLabelStartupCheck first hands each entry of
 * kLabelStartupKeys, in array order, to the injected check. LabelOfText then takes the embedded
 * name found for the text, else the file's CRC-32 text, else "Suspected". Both HeuristicLabel
 * overloads run the two steps and use up the caller's text. HeuristicLabelOfChunk only forwards to
 * the path overload.
 */
#include "detect/heuristic_label.h"

#include <utility>

#include "core/checksum_text.h"
#include "detect/content_scanner.h"
#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"

namespace karvo {

void RunLabelStartupCheck(const LabelSettings& settings) {
  if (!settings.startup_check) return;
  for (const StartupKeyRef& key : kLabelStartupKeys) settings.startup_check(key);
}

std::string LabelOfText(const FileContent& file, std::string_view text, ProtectionLevel level) {
  if (text.empty()) return std::string();
  // kBasic picks the Basic list; kTotal and kExpert both pick the Full list.
  const DelimiterList slots =
      level == ProtectionLevel::kBasic ? BasicDelimiterList(text) : FullDelimiterList(text);
  std::string label = FindEmbeddedPatternIn(file, text, slots);
  // The checksum of a file that could be read and is not empty.
  if (label.empty() && file.readable && file.size > 0 && file.crc32) {
    label = ChecksumText(*file.crc32);
  }
  if (label.empty()) label = "Suspected";
  return label;
}

std::string HeuristicLabel(const FileContent& file, std::string& text,
                           const LabelSettings& settings) {
  // The start-up check runs before the empty test, so an empty text still triggers it and then
  // gets the empty label.
  RunLabelStartupCheck(settings);
  if (text.empty()) return std::string();
  // A moved-from string is only valid-but-unspecified, so the explicit clear is what guarantees
  // the caller sees an empty text afterwards.
  const std::string own = std::move(text);
  text.clear();
  return LabelOfText(file, own, settings.level);
}

std::string HeuristicLabel(const std::string& path, std::string& text,
                           const LabelSettings& settings) {
  RunLabelStartupCheck(settings);
  if (text.empty()) return std::string();
  const std::string own = std::move(text);
  text.clear();
  // The file is opened only after the empty test, so an empty text costs no read. It is held with
  // Extent::kWhole rather than just its head.
  const HeldFile file(path, HeldFile::Extent::kWhole);
  return LabelOfText(file.content(), own, settings.level);
}

std::string HeuristicLabelOfChunk(const std::string& path, std::string& current_chunk,
                                  const LabelSettings& settings) {
  return HeuristicLabel(path, current_chunk, settings);
}

}  // namespace karvo
