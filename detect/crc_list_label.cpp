#include "detect/crc_list_label.h"

#include <optional>
#include <string_view>

#include "core/checksum_text.h"
#include "core/file_bytes.h"
#include "detect/crc32.h"
#include "detect/crc_list.h"
#include "detect/delimiter_lists.h"
#include "detect/embedded_pattern.h"

namespace karvo {

std::string CrcListLabelOfFile(const std::string& path, const LabelSettings& settings,
                               const UniformSource& random) {
  if (settings.startup_check) {
    for (const StartupKeyRef& key : kLabelStartupKeys) settings.startup_check(key);
  }
  const std::string sample = ReadHeuristicSample(path, settings.level);
  if (sample.empty()) return CrcListLabel(true, {}, {});
  // The file is searched by every slot of every pass: read it once. A file
  // too large for the search matches no slot.
  Bytes file;
  const bool searchable = ReadFileForPatternSearch(path, file);
  std::string last_pass_name;
  const int passes = HeuristicPassCount(path, settings.level);
  for (int pass = 1; pass <= passes; ++pass) {
    const std::string_view chunk = PassChunk(sample, pass, random);
    const DelimiterList slots = settings.level == ProtectionLevel::kBasic
                                    ? BasicDelimiterList(chunk)
                                    : FullDelimiterList(chunk);
    last_pass_name = searchable ? FindEmbeddedPatternIn(file, chunk, slots) : std::string();
  }
  if (!last_pass_name.empty()) return CrcListLabel(false, last_pass_name, {});
  // The checksum of the bytes in hand, or of the file read again when it was
  // too large to hold; none for an empty or unreadable file.
  std::string crc_text;
  if (searchable) {
    if (!file.empty()) crc_text = ChecksumText(Crc32Of(file));
  } else if (std::optional<int32_t> value = clsCRC2().CalculateFile(path)) {
    crc_text = ChecksumText(static_cast<uint32_t>(*value));
  }
  return CrcListLabel(false, {}, crc_text);
}

}  // namespace karvo
