#include "detect/crc_list_label.h"

#include <string_view>

#include "core/checksum_text.h"
#include "detect/content_scanner.h"
#include "detect/crc_list.h"
#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"

namespace karvo {

std::string CrcListLabelOf(const std::string& path, const FileContent& file,
                           ProtectionLevel level, const UniformSource& random) {
  const std::string sample = HeuristicSampleOf(file, level);
  if (sample.empty()) return CrcListLabel(true, {}, {});
  // Every slot of every pass searches the bytes held; a file too large to
  // be held matches no slot.
  std::string last_pass_name;
  const int passes = HeuristicPassCount(path, level);
  for (int pass = 1; pass <= passes; ++pass) {
    const std::string_view chunk = PassChunk(sample, pass, random);
    const DelimiterList slots =
        level == ProtectionLevel::kBasic ? BasicDelimiterList(chunk) : FullDelimiterList(chunk);
    last_pass_name = FindEmbeddedPatternIn(file, chunk, slots);
  }
  if (!last_pass_name.empty()) return CrcListLabel(false, last_pass_name, {});
  // The checksum of the whole file (also one too large to be held); none
  // for an empty file.
  std::string crc_text;
  if (file.crc32 && file.size > 0) crc_text = ChecksumText(*file.crc32);
  return CrcListLabel(false, {}, crc_text);
}

std::string CrcListLabelOfFile(const std::string& path, const LabelSettings& settings,
                               const UniformSource& random) {
  RunLabelStartupCheck(settings);
  const HeldFile file(path, HeldFile::Extent::kWhole);
  return CrcListLabelOf(path, file.content(), settings.level, random);
}

}  // namespace karvo
