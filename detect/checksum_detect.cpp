#include "detect/checksum_detect.h"

#include <string_view>

#include "detect/icon_checksum.h"
#include "detect/pe_icon.h"
#include "detect/sample_key.h"

namespace karvo {
namespace {

bool Occurs(const std::string& text, const std::string& key) {
  return text.find(key) != std::string::npos;
}

bool ContainsUpper(const std::string& text, std::string_view upper_part) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper.find(upper_part) != std::string::npos;
}

std::string BySamples(const ChecksumTables& tables, const std::string& path) {
  // The substring tests only spare reading the later samples; the exact
  // comparison decides.
  const std::string a = SampleSquareSum(path, kSampleLastIndex, kSamplePositionA);
  if (!Occurs(tables.sample_text_a, a)) return {};
  const std::string b = SampleSquareSum(path, kSampleLastIndex, kSamplePositionB);
  if (!Occurs(tables.sample_text_b, b)) return {};
  const std::string c = SampleSquareSum(path, kSampleLastIndex, kSamplePositionC);
  if (!Occurs(tables.sample_text_c, c)) return {};
  std::optional<size_t> row = FindSampleSignature(tables, a, b, c);
  return row ? tables.virus_names[*row] : std::string();
}

std::string ByIcon(const ChecksumTables& tables, const std::string& path,
                   const ChecksumDetectOptions& options) {
  const std::string key = options.icon_checksum ? options.icon_checksum(path)
                                                : IconChecksum(path, options.work_folder);
  if (!Occurs(tables.icon_text, key)) return {};
  std::optional<size_t> row = FindIconChecksum(tables, key);
  if (!row) return {};
  std::string result = tables.icon_families[*row] + kVariantSuffix;
  const int icons = options.count_icons ? options.count_icons(path) : CountIcons(path);
  if (icons > 1 && !ContainsUpper(result, "APEL") && !ContainsUpper(result, "CYRAX")) {
    return {};
  }
  return result;
}

}  // namespace

std::string DetectByChecksum(const ChecksumTables& tables, const std::string& path,
                             const ChecksumDetectOptions& options) {
  if (!HasMzHeader(path)) return {};
  std::string name = BySamples(tables, path);
  if (!name.empty()) return name;
  return ByIcon(tables, path, options);
}

std::string DetectByChecksum(const std::string& path, const std::string& work_folder) {
  ChecksumDetectOptions options;
  options.work_folder = work_folder;
  return DetectByChecksum(LoadedChecksumTables(), path, options);
}

}  // namespace karvo
